#include "sys/idle_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace velbrin::sys {

namespace {

bool isFontFile(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::string_view, 6> kFontExtensions{"ttf", "ttc", "otf", "otc", "pfb", "pfa"};
    return std::find(kFontExtensions.begin(), kFontExtensions.end(), ext) != kFontExtensions.end();
}

std::string_view nextField(std::string_view& line) {
    const auto begin = line.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(begin);
    const auto end = std::min(line.find(' '), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

bool parseHex(std::string_view text, std::uintptr_t& out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// "Rss:    1234 kB" -> 1234; anything unreadable counts as not zero.
long kibOf(std::string_view rest) {
    std::string_view line = rest;
    const std::string_view number = nextField(line);
    long value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    return ec == std::errc() && ptr == number.data() + number.size() ? value : 1;
}

struct Mapping {
    MappedRange range;
    bool candidate = false;  // a read-only private mapping of a font file
    long rss = 0;
    long anonymous = 0;
};

}  // namespace

std::vector<MappedRange> droppableFontMappings(std::string_view smaps) {
    std::vector<MappedRange> out;
    Mapping current;
    bool open = false;
    auto close = [&] {
        if (open && current.candidate && current.rss > 0 && current.anonymous == 0) out.push_back(current.range);
        open = false;
    };
    while (!smaps.empty()) {
        const auto eol = std::min(smaps.find('\n'), smaps.size());
        std::string_view line = smaps.substr(0, eol);
        smaps.remove_prefix(std::min(eol + 1, smaps.size()));

        const auto colon = line.find(':');
        const auto dash = line.find('-');
        const bool header = dash != std::string_view::npos && (colon == std::string_view::npos || dash < colon) &&
                            dash > 0 && std::isxdigit(static_cast<unsigned char>(line.front()));
        if (header) {
            close();
            std::string_view rest = line;
            const std::string_view span = nextField(rest);
            const std::string_view perms = nextField(rest);
            nextField(rest);  // offset
            nextField(rest);  // device
            nextField(rest);  // inode
            const auto pathStart = rest.find_first_not_of(' ');
            const std::string_view path =
                pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
            current = Mapping{};
            open = true;
            const auto sep = span.find('-');
            const bool spanRead = sep != std::string_view::npos && parseHex(span.substr(0, sep), current.range.start) &&
                                  parseHex(span.substr(sep + 1), current.range.end) &&
                                  current.range.end > current.range.start;
            current.candidate = spanRead && perms == "r--p" && !path.empty() && path.front() == '/' &&
                                path.find(" (deleted)") == std::string_view::npos && isFontFile(path);
            continue;
        }
        if (!open || colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, colon);
        if (key == "Rss") current.rss = kibOf(line.substr(colon + 1));
        if (key == "Anonymous") current.anonymous = kibOf(line.substr(colon + 1));
    }
    close();
    return out;
}

void useOneMallocArena() {
    ::mallopt(M_ARENA_MAX, 1);
}

std::size_t releaseIdleMemory() {
    ::malloc_trim(0);
    std::ifstream file("/proc/self/smaps");
    if (!file) return 0;
    const std::string smaps((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t released = 0;
    for (const MappedRange& r : droppableFontMappings(smaps)) {
        // A read-only private file mapping without copied pages: dropping its
        // pages loses nothing, the next read faults them in from the file.
        if (::madvise(reinterpret_cast<void*>(r.start), r.end - r.start, MADV_DONTNEED) == 0) {
            released += (r.end - r.start) / 1024;
        }
    }
    return released;
}

}  // namespace velbrin::sys

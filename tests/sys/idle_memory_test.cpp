/*
 * Checks two things: that sys::droppableFontMappings picks from smaps-style text exactly the
 * address ranges of read-only private font file mappings that have resident pages and no copied
 * pages, and that sys::releaseIdleMemory really evicts such a mapping's pages in a live process.
 * The first test feeds hand-built records made by mapping(). The second maps a real file and reads
 * the kernel's own /proc/self/smaps through residentKiB() before and after the release.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sys/idle_memory.h"

namespace velbrin {
namespace {

namespace fs = std::filesystem;
using sys::MappedRange;

// Builds one smaps record: the given header line, then Rss and Private_Clean both set to rss, so
// every resident page counts as clean and private, and an Anonymous count that stands for pages
// copied on write.
std::string mapping(const std::string& header, int rss, int anonymous) {
    std::ostringstream out;
    out << header << "\n"
        << "Size:              19032 kB\n"
        << "Rss:               " << rss << " kB\n"
        << "Private_Clean:     " << rss << " kB\n"
        << "Anonymous:         " << anonymous << " kB\n"
        << "VmFlags: rd mr mw me sd\n";
    return out.str();
}

TEST(IdleMemoryTest, OnlyReadOnlyPrivateFontMappingsWithoutCopiedPagesAreDropped) {
    struct Case {
        const char* what;
        std::string header;
        int rss;
        int anonymous;
        bool dropped;
    };
    const Case cases[] = {
        {"a CJK collection",
         "7f0000000000-7f0001000000 r--p 00000000 fd:01 42 /usr/share/fonts/NotoSansCJK-Regular.ttc", 1304, 0, true},
        {"a TrueType file, upper-case suffix", "7f0002000000-7f0002010000 r--p 00000000 fd:01 43 /f/DejaVuSans.TTF", 36,
         0, true},
        {"a name with spaces", "7f0003000000-7f0003010000 r--p 00000000 fd:01 44 /f/My Font Bold.otf", 8, 0, true},
        {"nothing resident", "7f0004000000-7f0004010000 r--p 00000000 fd:01 45 /f/a.ttf", 0, 0, false},
        {"a copied page", "7f0005000000-7f0005010000 r--p 00000000 fd:01 46 /f/a.ttf", 8, 4, false},
        {"writable", "7f0006000000-7f0006010000 rw-p 00000000 fd:01 47 /f/a.ttf", 8, 0, false},
        {"shared", "7f0007000000-7f0007010000 r--s 00000000 fd:01 48 /f/a.ttf", 8, 0, false},
        {"code", "7f0008000000-7f0008010000 r-xp 00000000 fd:01 49 /usr/lib/libfreetype.so.6", 8, 0, false},
        {"not a font", "7f0009000000-7f0009010000 r--p 00000000 fd:01 50 /var/cache/fontconfig/x.cache-8", 8, 0, false},
        {"a deleted file", "7f000a000000-7f000a010000 r--p 00000000 fd:01 51 /f/a.ttf (deleted)", 8, 0, false},
        {"anonymous", "7f000b000000-7f000b010000 rw-p 00000000 00:00 0 ", 8, 0, false},
    };
    for (const Case& c : cases) {
        // Each case is fed alone, so a single record yields either its one range or nothing.
        const auto got = sys::droppableFontMappings(mapping(c.header, c.rss, c.anonymous));
        EXPECT_EQ(got.size(), c.dropped ? 1U : 0U) << c.what;
    }
    // Three records in a row: the middle one has 4 kB of copied pages and is skipped, and the
    // other two come back in input order as start/end pairs read from their headers.
    const std::string two =
        mapping(cases[0].header, 1304, 0) + mapping(cases[4].header, 8, 4) + mapping(cases[1].header, 36, 0);
    EXPECT_EQ(sys::droppableFontMappings(two),
              (std::vector<MappedRange>{{0x7f0000000000, 0x7f0001000000}, {0x7f0002000000, 0x7f0002010000}}));
    EXPECT_TRUE(sys::droppableFontMappings("").empty());
    // A field line with no header before it belongs to no mapping and yields nothing.
    EXPECT_TRUE(sys::droppableFontMappings("garbage\nRss: 12 kB\n").empty());
}

// Returns the Rss in kB of the mapping that starts at start in this process, or -1 if no such
// mapping is listed.
long residentKiB(std::uintptr_t start) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        const auto dash = line.find('-');
        // A header starts with a hex address, has a dash after its first character, and its first
        // colon (in the device field) comes after that dash. Field lines such as "Anonymous:" also
        // start with a hex letter, but they fail the dash test.
        if (dash != std::string::npos && dash > 0 && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find(':') > dash) {
            inside = std::stoull(line.substr(0, dash), nullptr, 16) == start;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            // stol skips the spaces after "Rss:" and stops at " kB".
            return std::stol(line.substr(4));
        }
    }
    return -1;
}

TEST(IdleMemoryTest, ReleasingDropsAFontFilesPagesAndLaterReadsSeeTheSameBytes) {
    // The process id in the directory name keeps concurrent runs apart.
    const fs::path dir = fs::temp_directory_path() / ("velbrin-idle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path font = dir / "face.ttf";
    std::string bytes(256 * 1024, '\0');
    // The pattern differs from page to page, so a wrong page read back after the release would not
    // compare equal.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(font, std::ios::binary) << bytes;

    const int fd = ::open(font.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Closing the descriptor right after mmap is fine because the mapping keeps the file open.
    void* map = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(map, MAP_FAILED);
    const auto* data = static_cast<const unsigned char*>(map);
    unsigned sum = 0;
    // Touching one byte in every 4096 faults the pages in; sum goes into the assertion message so
    // the reads have a use.
    for (std::size_t i = 0; i < bytes.size(); i += 4096) sum += data[i];
    const auto start = reinterpret_cast<std::uintptr_t>(map);
    ASSERT_GT(residentKiB(start), 0) << sum;

    // The return value is compared with the file size in KiB, 256 here.
    EXPECT_GE(sys::releaseIdleMemory(), bytes.size() / 1024);
    EXPECT_EQ(residentKiB(start), 0);
    // After eviction the private read-only pages refill from the file, so the content is
    // unchanged.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), bytes.size()), bytes);

    ::munmap(map, bytes.size());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velbrin

/*
 * Takes one sample of host load from Linux proc files and statvfs, or, when neither proc file can
 * be read, from the output of the Mac tools vm_stat and sysctl, and finds the computer name.
 * readHostLoad chooses the source, and the parsers are free functions over text, so tests can feed
 * them fixture text. They share number(), trimming and colonTable. Every file read here is capped
 * at kMaxProcBytes, and a larger file counts as unreadable.
 */
#include "sys/host_load.h"

#include <sys/statvfs.h>

#include <charconv>
#include <map>
#include <vector>

#include "sys/env.h"
#include "sys/files.h"
#include "sys/text_lines.h"
#include "sys/utf8.h"

namespace velbrin::sys {

namespace {

// One MiB: far more than these small proc and etc files need.
constexpr std::size_t kMaxProcBytes = 1u << 20;

std::optional<std::uint64_t> number(std::string_view s) {
    s = trimmed(s);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first non-digit, so "123kB" gives 123; a sign, empty text or a value
    // beyond 64 bits gives none.
    if (ec != std::errc() || end == s.data()) return std::nullopt;
    return v;
}

// "Key:   value unit" lines into key → first number.
std::map<std::string, std::uint64_t, std::less<>> colonTable(std::string_view text) {
    std::map<std::string, std::uint64_t, std::less<>> out;
    for (auto line : splitLines(text)) {
        // Splitting at the last colon puts vm_stat's header "…Statistics: (page size of 16384
        // bytes)" at "(page", which is no number, so the line is skipped.
        auto colon = line.rfind(':');
        if (colon == std::string_view::npos) continue;
        auto value = trimmed(line.substr(colon + 1));
        auto space = value.find(' ');
        if (space != std::string_view::npos) value = value.substr(0, space);
        // vm_stat ends counts with a period: "Pages free:   12345." gives 12345.
        if (!value.empty() && value.back() == '.') value.remove_suffix(1);
        // emplace keeps the first of two lines with the same key.
        if (auto v = number(value)) out.emplace(std::string(trimmed(line.substr(0, colon))), *v);
    }
    return out;
}

std::optional<std::string> readSmall(const std::filesystem::path& path) {
    return Files::read(path, kMaxProcBytes);
}

}  // namespace

std::optional<CpuTicks> parseProcStat(std::string_view text) {
    for (auto line : splitLines(text)) {
        // Only the aggregate line: "cpu0" fails because its fourth character is not a space.
        if (line.size() < 4 || line.substr(0, 4) != "cpu ") continue;
        std::vector<std::uint64_t> f;
        line.remove_prefix(4);
        while (!line.empty()) {
            line = trimmed(line);
            auto space = line.find(' ');
            auto v = number(line.substr(0, space));
            // Fields are read until one is not a number; the rest of the line is ignored.
            if (!v) break;
            f.push_back(*v);
            if (space == std::string_view::npos) break;
            line.remove_prefix(space);
        }
        // Fields the kernel does not print count as 0, but fewer than four means the line is not
        // usable.
        if (f.size() < 4) return std::nullopt;
        auto at = [&](std::size_t i) -> std::uint64_t { return i < f.size() ? f[i] : 0; };
        // user nice system idle iowait irq softirq steal (guest time is already in user).
        const std::uint64_t busy = at(0) + at(1) + at(2) + at(5) + at(6) + at(7);
        const std::uint64_t idle = at(3) + at(4);
        return CpuTicks{busy, busy + idle};
    }
    return std::nullopt;
}

MemoryFacts parseMeminfo(std::string_view text) {
    auto t = colonTable(text);
    auto kb = [&](std::string_view key) -> std::optional<std::uint64_t> {
        auto it = t.find(key);
        if (it == t.end()) return std::nullopt;
        // meminfo counts in kB: "MemTotal: 16000 kB" gives 16384000 bytes.
        return it->second * 1024;
    };
    MemoryFacts m;
    m.total = kb("MemTotal");
    // Without MemTotal both fields stay unset, since used alone would mean nothing.
    if (!m.total) return m;
    if (auto avail = kb("MemAvailable")) {
        // Clamped at 0 should the available figure exceed the total.
        m.used = *m.total > *avail ? *m.total - *avail : 0;
    } else if (auto free = kb("MemFree")) {
        const std::uint64_t spare =
            *free + kb("Buffers").value_or(0) + kb("Cached").value_or(0) + kb("SReclaimable").value_or(0);
        m.used = *m.total > spare ? *m.total - spare : 0;
    }
    return m;
}

std::optional<std::uint64_t> parseVmStatUsedBytes(std::string_view text) {
    auto all = splitLines(text);
    if (all.empty()) return std::nullopt;
    // "Mach Virtual Memory Statistics: (page size of 16384 bytes)"
    const auto head = all.front();
    const auto at = head.find("page size of ");
    if (at == std::string_view::npos) return std::nullopt;
    // 13 is the length of "page size of ", so rest starts at the size's digits.
    auto rest = head.substr(at + 13);
    auto pageSize = number(rest.substr(0, rest.find(' ')));
    // A zero page size is rejected, as it would turn every count into 0 bytes.
    if (!pageSize || *pageSize == 0) return std::nullopt;

    auto t = colonTable(text);
    auto pages = [&](std::string_view key) -> std::optional<std::uint64_t> {
        auto it = t.find(key);
        if (it == t.end()) return std::nullopt;
        return it->second;
    };
    auto anonymous = pages("Anonymous pages");
    auto purgeable = pages("Pages purgeable");
    auto wired = pages("Pages wired down");
    auto compressor = pages("Pages occupied by compressor");
    if (!anonymous || !purgeable || !wired || !compressor) return std::nullopt;
    const std::uint64_t internal = *anonymous > *purgeable ? *anonymous - *purgeable : 0;
    // Anonymous 1000, purgeable 200, wired 300, compressor 100, page 16384: (800 + 300 + 100) ×
    // 16384 = 19660800.
    return (internal + *wired + *compressor) * *pageSize;
}

std::optional<std::uint64_t> parseSysctlNumber(std::string_view text) {
    text = trimmed(text);
    // "hw.memsize: 17179869184" keeps the part after the colon; the -n form has no colon and is
    // read whole.
    if (auto colon = text.rfind(':'); colon != std::string_view::npos) text = text.substr(colon + 1);
    return number(text);
}

std::optional<DiskSpace> readDiskSpace(const std::filesystem::path& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    // Block counts are in fragment-size units; f_bsize stands in when a file system reports
    // f_frsize as 0.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    const std::uint64_t total = static_cast<std::uint64_t>(st.f_blocks) * unit;
    // What an ordinary process may still write: the root reserve is not ours to use.
    const std::uint64_t available = static_cast<std::uint64_t>(st.f_bavail) * unit;
    // Blocks 1000, available 300, unit 4096: used 2867200, total 4096000; the root reserve counts
    // as used.
    return DiskSpace{total > available ? total - available : 0, total};
}

HostLoad readHostLoad(const Env& env) {
    HostLoad load;
    const auto& root = env.config.hostRoot;
    const auto stat = readSmall(root / "proc" / "stat");
    const auto meminfo = readSmall(root / "proc" / "meminfo");
    // Either proc file readable means Linux, and the tools are not run even if the other file is
    // missing.
    if (stat || meminfo) {
        if (stat) load.cpu = parseProcStat(*stat);
        if (meminfo) load.memory = parseMeminfo(*meminfo);
    } else if (env.tools) {
        // No proc: a Mac. Tick counters have no tool that prints them, so the
        // CPU share stays unmeasured here.
        if (auto out = env.tools->run("/usr/bin/vm_stat", {})) load.memory.used = parseVmStatUsedBytes(*out);
        if (auto out = env.tools->run("/usr/sbin/sysctl", {"-n", "hw.memsize"})) {
            load.memory.total = parseSysctlNumber(*out);
        }
    }
    // Disk space comes from statvfs of the host root on both paths.
    load.disk = readDiskSpace(root);
    return load;
}

std::string parseMachineInfoPrettyName(std::string_view text) {
    for (auto line : splitLines(text)) {
        line = trimmed(line);
        constexpr std::string_view key = "PRETTY_HOSTNAME=";
        // The first PRETTY_HOSTNAME line wins; later ones are not read.
        if (line.substr(0, key.size()) != key) continue;
        auto value = line.substr(key.size());
        std::string out;
        char quote = 0;
        // Shell-style: inside double quotes a backslash takes the next character literally, inside
        // single quotes nothing is special, and outside quotes a backslash escapes one character;
        // a lone trailing backslash is kept.
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (quote) {
                if (c == quote) {
                    quote = 0;
                } else if (c == '\\' && quote == '"' && i + 1 < value.size()) {
                    // "Lab \"A\" box" becomes Lab "A" box.
                    out += value[++i];
                } else {
                    out += c;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '\\' && i + 1 < value.size()) {
                out += value[++i];
            } else {
                out += c;
            }
        }
        // A value that is empty after trimming returns "", and computerName then tries the
        // host-name files.
        return repairUtf8(trimmed(out));
    }
    return {};
}

std::string computerName(const std::filesystem::path& hostRoot) {
    if (auto info = readSmall(hostRoot / "etc" / "machine-info")) {
        if (auto name = parseMachineInfoPrettyName(*info); !name.empty()) return name;
    }
    // The first file whose trimmed content is not empty wins, cut at its first newline.
    for (const auto& file : {hostRoot / "etc" / "hostname", hostRoot / "proc" / "sys" / "kernel" / "hostname"}) {
        if (auto text = readSmall(file)) {
            auto name = trimmed(*text);
            if (!name.empty()) return repairUtf8(name.substr(0, name.find('\n')));
        }
    }
    // None of the three sources gave a name.
    return {};
}

}  // namespace velbrin::sys

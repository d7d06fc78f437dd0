/*
 * Gathers macOS hardware and system facts from system_profiler, sw_vers and sysctl, run through a
 * ProcessRunner, and volume sizes from statvfs. Each tool reader runs a fixed command and passes
 * its text to a parser that only reads the text, so recorded output can be fed to the parsers
 * directly. A reader gives none or an empty string when the tool gives no output or the text has
 * another shape. decimal is the strict number reader shared by the processor-count and version
 * parsers.
 */
#include "sys/machine_facts.h"

#include <sys/statvfs.h>

#include <charconv>
#include <limits>
#include <vector>

#include "sys/files.h"
#include "sys/json_read.h"
#include "sys/text_lines.h"

namespace velbrin::sys {

namespace {

// A whole text read as a decimal integer with an optional sign, as a strict
// integer conversion reads it ("08" is 8; "8a", "" and overflow are not numbers).
std::optional<int> decimal(std::string_view s) {
    // One leading plus is stripped here because from_chars refuses it; a second one is then
    // refused, so "++8" is not a number.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "8a" stops at "a" and fails, and a value past int's range
    // gives result_out_of_range.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

bool isMacLikeHost(const std::filesystem::path& hostRoot) {
    // The absolute tool path is re-rooted under hostRoot, e.g. root /fixture checks
    // /fixture/usr/sbin/system_profiler.
    return Files::exists(hostRoot / std::filesystem::path(kSystemProfiler).relative_path());
}

std::optional<HardwareOverview> parseSystemProfiler(std::string_view text) {
    auto doc = json::parseObject(text);
    if (!doc) return std::nullopt;
    auto list = doc->find("SPHardwareDataType");
    if (list == doc->end() || !list->is_array() || list->empty() || !list->front().is_object()) return std::nullopt;
    const json::Json& item = list->front();

    HardwareOverview hw;
    hw.machineName = json::stringIf(item, "machine_name");
    hw.modelId = json::stringIf(item, "machine_model").value_or("");
    hw.chip = json::stringIf(item, "chip_type").value_or("");
    hw.memory = json::stringIf(item, "physical_memory").value_or("");
    hw.serial = json::stringIf(item, "serial_number").value_or("");
    // Compares the optional with a string, so a missing member gives false.
    hw.activationLock = json::stringIf(item, "activation_lock_status") == "activation_lock_enabled";
    if (auto procs = json::stringIf(item, "number_processors")) hw.cpuCores = parseProcessorCount(*procs);
    return hw;
}

int parseProcessorCount(std::string_view text) {
    // The last space-separated word; its part before the first ":".
    std::string_view last;
    std::size_t i = 0;
    // Runs of spaces produce empty words, which are skipped, so "proc 10:4:6 " keeps "10:4:6" and
    // then gives 10.
    while (i < text.size()) {
        const std::size_t space = text.find(' ', i);
        const std::size_t end = space == std::string_view::npos ? text.size() : space;
        if (end > i) last = text.substr(i, end - i);
        i = end + 1;
    }
    if (last.empty()) return 0;
    return decimal(last.substr(0, last.find(':'))).value_or(0);
}

std::optional<VersionTriple> parseVersionTriple(std::string_view text) {
    text = trimmed(text);
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (parts.size() < 3) {
        const std::size_t dot = text.find('.', i);
        parts.push_back(text.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i));
        if (dot == std::string_view::npos) break;
        i = dot + 1;
    }
    VersionTriple v;
    int* fields[] = {&v.major, &v.minor, &v.patch};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        auto n = decimal(parts[k]);
        // Only the first part must be a number; a later bad or negative part keeps what came
        // before it and leaves the rest 0.
        if (!n || *n < 0) {
            if (k == 0) return std::nullopt;
            break;  // "22.04-lts" keeps 22.0: what came before the odd part
        }
        *fields[k] = *n;
    }
    return v;
}

std::string formatVersionTriple(const VersionTriple& v) {
    std::string out = std::to_string(v.major) + "." + std::to_string(v.minor);
    // The patch is dropped when it is 0, so {1, 2, 0} formats as "1.2".
    if (v.patch != 0) out += "." + std::to_string(v.patch);
    return out;
}

std::optional<HardwareOverview> macHardware(ProcessRunner& tools) {
    auto out = tools.run(kSystemProfiler, {"SPHardwareDataType", "-json"});
    if (!out) return std::nullopt;
    return parseSystemProfiler(*out);
}

std::string macOsVersion(ProcessRunner& tools) {
    auto out = tools.run(kSwVers, {"-productVersion"});
    if (!out) return {};
    auto v = parseVersionTriple(*out);
    return v ? formatVersionTriple(*v) : std::string();
}

std::string macOsBuild(ProcessRunner& tools) {
    auto out = tools.run(kSysctl, {"-n", "kern.osversion"});
    if (!out) return {};
    return std::string(trimmed(*out));
}

VolumeCapacity volumeCapacity(const std::filesystem::path& path) {
    struct statvfs st {};
    // A failed statvfs gives zero total and zero available.
    if (::statvfs(path.c_str(), &st) != 0) return {};
    const auto bytes = [&](unsigned long long blocks) -> std::int64_t {
        // f_blocks and f_bavail count in units of f_frsize; f_bsize is used when f_frsize is 0.
        const unsigned long long unit = st.f_frsize ? st.f_frsize : st.f_bsize;
        // Caps the result at INT64_MAX instead of letting blocks times unit overflow.
        if (unit != 0 && blocks > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) / unit) {
            return std::numeric_limits<std::int64_t>::max();
        }
        return static_cast<std::int64_t>(blocks * unit);
    };
    return {bytes(st.f_blocks), bytes(st.f_bavail)};
}

}  // namespace velbrin::sys

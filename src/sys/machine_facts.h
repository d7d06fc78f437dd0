#pragma once

// Where the machine probe gets its facts: the macOS tools (through a
// ProcessRunner, so recorded output can stand in for them) and the Linux
// kernel's own files (read under a root folder, so a fixture tree can stand in
// for /sys, /proc and /etc). Every reader gives a negative answer (empty,
// zero, none) when its source is missing or unreadable; none of them throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sys/process.h"

namespace velbrin::sys {

// The hardware overview: what system_profiler's hardware section says, or what
// DMI and /proc say on Linux.
struct HardwareOverview {
    std::optional<std::string> machineName;  // none keeps the caller's default
    std::string modelId;
    std::string chip;
    int cpuCores = 0;
    std::string memory;  // as the source writes it, e.g. "16 GB"
    std::string serial;
    bool activationLock = false;

    bool operator==(const HardwareOverview&) const = default;
};

struct VersionTriple {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

struct VolumeCapacity {
    std::int64_t total = 0;
    std::int64_t available = 0;
};

inline constexpr const char* kSystemProfiler = "/usr/sbin/system_profiler";
inline constexpr const char* kSwVers = "/usr/bin/sw_vers";
inline constexpr const char* kSysctl = "/usr/sbin/sysctl";

// A macOS-like host is one whose system_profiler exists; there the macOS tools
// are the sources, elsewhere the Linux files.
[[nodiscard]] bool isMacLikeHost(const std::filesystem::path& hostRoot);

// `system_profiler SPHardwareDataType -json`: the first entry of the
// "SPHardwareDataType" array; none when the document has another shape.
[[nodiscard]] std::optional<HardwareOverview> parseSystemProfiler(std::string_view json);

// "proc 10:4:6" -> 10, "8" -> 8; 0 when the last word does not start with a
// decimal number.
[[nodiscard]] int parseProcessorCount(std::string_view text);

// "14.6.1" -> {14, 6, 1}; missing parts are 0. None unless the first part is a number.
[[nodiscard]] std::optional<VersionTriple> parseVersionTriple(std::string_view text);
// "15.0" when patch is 0, else "14.6.1".
[[nodiscard]] std::string formatVersionTriple(const VersionTriple& v);

// The macOS sources, through the tools.
[[nodiscard]] std::optional<HardwareOverview> macHardware(ProcessRunner& tools);
[[nodiscard]] std::string macOsVersion(ProcessRunner& tools);  // sw_vers -productVersion, formatted
[[nodiscard]] std::string macOsBuild(ProcessRunner& tools);    // sysctl -n kern.osversion

// The Linux sources, under hostRoot.
[[nodiscard]] HardwareOverview linuxHardware(const std::filesystem::path& hostRoot);
[[nodiscard]] std::string linuxOsVersion(const std::filesystem::path& hostRoot);  // os-release VERSION_ID
[[nodiscard]] std::string linuxOsBuild(const std::filesystem::path& hostRoot);    // kernel release

// Sizes of the file system holding `path`; zeros when it cannot be asked.
[[nodiscard]] VolumeCapacity volumeCapacity(const std::filesystem::path& path);

}  // namespace velbrin::sys

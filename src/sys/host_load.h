#pragma once

// How busy this host is: CPU tick counters, memory in use, space on the
// start-up volume; and the computer name shown beside them.
//
// Linux sources are read under a host root ("/" for the program, a fixture
// tree in tests): proc/stat, proc/meminfo, statvfs of the root itself. Where
// proc is missing (a Mac), memory comes from the output of vm_stat and
// sysctl, whose parsers are here too.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velbrin {
struct Env;
}

namespace velbrin::sys {

// Ticks summed over all processors. busy counts user, nice and system time
// (and on Linux the interrupt and stolen time the kernel lists apart);
// total = busy + idle (on Linux idle includes waiting for I/O).
struct CpuTicks {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
    bool operator==(const CpuTicks&) const = default;
};

struct MemoryFacts {
    std::optional<std::uint64_t> used;   // bytes in use
    std::optional<std::uint64_t> total;  // physical memory, bytes
};

struct DiskSpace {
    std::uint64_t used = 0;   // total minus what ordinary work may still use
    std::uint64_t total = 0;  // capacity
};

struct HostLoad {
    std::optional<CpuTicks> cpu;
    MemoryFacts memory;
    std::optional<DiskSpace> disk;
};

// One sample from the sources this host has (see above).
[[nodiscard]] HostLoad readHostLoad(const Env& env);

// The first "cpu" line of /proc/stat.
[[nodiscard]] std::optional<CpuTicks> parseProcStat(std::string_view text);
// /proc/meminfo. In use is MemTotal − MemAvailable, the kernel's own estimate
// of what could be handed out without swapping (older kernels without
// MemAvailable: MemTotal − MemFree − Buffers − Cached − SReclaimable).
[[nodiscard]] MemoryFacts parseMeminfo(std::string_view text);
// vm_stat output: (anonymous − purgeable + wired + compressor pages) × the
// page size printed in its first line.
[[nodiscard]] std::optional<std::uint64_t> parseVmStatUsedBytes(std::string_view text);
// One numeric sysctl value, printed with -n ("17179869184") or without
// ("hw.memsize: 17179869184").
[[nodiscard]] std::optional<std::uint64_t> parseSysctlNumber(std::string_view text);
// statvfs of the volume holding `path`.
[[nodiscard]] std::optional<DiskSpace> readDiskSpace(const std::filesystem::path& path);

// This machine's computer name: the pretty host name of etc/machine-info,
// else etc/hostname, else proc/sys/kernel/hostname, all under `hostRoot`;
// "" when none is set. Always valid UTF-8: the name is shown and sent.
[[nodiscard]] std::string computerName(const std::filesystem::path& hostRoot);
// PRETTY_HOSTNAME of a machine-info file (shell-style quoting) as valid UTF-8
// (ill-formed bytes become U+FFFD), or "".
[[nodiscard]] std::string parseMachineInfoPrettyName(std::string_view text);

}  // namespace velbrin::sys

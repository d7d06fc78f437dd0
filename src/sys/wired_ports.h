#pragma once

// The wired network port and device-management enrolment: parsers of the
// macOS tools' output (networksetup, ifconfig, profiles) and the Linux
// sources (/sys/class/net and the interface addresses).

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velbrin::sys {

inline constexpr const char* kNetworkSetup = "/usr/sbin/networksetup";
inline constexpr const char* kIfconfig = "/sbin/ifconfig";
inline constexpr const char* kProfiles = "/usr/bin/profiles";

struct WiredPort {
    bool hasPort = false;
    bool active = false;
    bool operator==(const WiredPort&) const = default;
};

struct Enrollment {
    bool enrolled = false;
    std::string server;
    bool operator==(const Enrollment&) const = default;
};

// `networksetup -listallhardwareports`: the devices of the ports named exactly
// "Ethernet", in the order listed.
[[nodiscard]] std::vector<std::string> parseEthernetDevices(std::string_view text);

// `ifconfig <device>`: whether the link is up with an IPv4 address.
[[nodiscard]] bool ifconfigShowsActiveLink(std::string_view text);

// `profiles status -type enrollment`: later lines override earlier ones.
[[nodiscard]] Enrollment parseEnrollment(std::string_view text);

// Linux: a wired port is a physical, non-wireless Ethernet interface under
// hostRoot/sys/class/net; it is active when it has carrier and its name is in
// `ipv4Interfaces`.
[[nodiscard]] WiredPort linuxWiredPort(const std::filesystem::path& hostRoot,
                                       const std::set<std::string>& ipv4Interfaces);

// Names of the live system's interfaces that hold an IPv4 address.
[[nodiscard]] std::set<std::string> interfacesWithIPv4();

}  // namespace velbrin::sys

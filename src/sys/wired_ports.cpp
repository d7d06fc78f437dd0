/*
 * Turns macOS tool output and Linux system state into the wired-port and enrolment records. The
 * text parsers scan non-empty lines for fixed prefixes. linuxWiredPort walks the interface
 * directories under a given root, and interfacesWithIPv4 supplies the live set of interface names
 * that hold an IPv4 address for the caller to pass in. Because the root and the address set are
 * arguments, the Linux check can run against a prepared directory tree.
 */
#include "sys/wired_ports.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "sys/files.h"
#include "sys/text_lines.h"

namespace velbrin::sys {

namespace fs = std::filesystem;

namespace {

// Non-empty lines, in order.
std::vector<std::string_view> lines(std::string_view text) {
    auto out = splitLines(text);
    // A CRLF line keeps its trailing CR, because splitLines cuts only at LF.
    std::erase_if(out, [](std::string_view line) { return line.empty(); });
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string readTrimmed(const fs::path& path) {
    auto text = Files::read(path, 4096);
    // An unreadable file gives an empty string, which fails both "1" tests below.
    if (!text) return {};
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
    return *text;
}

}  // namespace

std::vector<std::string> parseEthernetDevices(std::string_view text) {
    static constexpr std::string_view kPort = "Hardware Port: ";
    static constexpr std::string_view kDevice = "Device: ";
    std::vector<std::string> devices;
    std::string_view port;
    for (auto line : lines(text)) {
        if (startsWith(line, kPort)) {
            // The latest Hardware Port line decides for the Device lines that follow it. A Device
            // line that comes before any port line is ignored, because `port` is still empty.
            port = line.substr(kPort.size());
        } else if (startsWith(line, kDevice) && port == "Ethernet") {
            devices.emplace_back(line.substr(kDevice.size()));
        }
    }
    return devices;
}

bool ifconfigShowsActiveLink(std::string_view text) {
    // Both substrings may appear anywhere in the text. The space in "inet " keeps "inet6" from
    // matching.
    return text.find("status: active") != std::string_view::npos && text.find("inet ") != std::string_view::npos;
}

Enrollment parseEnrollment(std::string_view text) {
    static constexpr std::string_view kEnrolled = "MDM enrollment: ";
    static constexpr std::string_view kServer = "MDM server: ";
    Enrollment e;
    for (auto line : lines(text)) {
        if (startsWith(line, kEnrolled)) {
            // "Yes" anywhere after the prefix counts, for example "Yes (User Approved)". A later
            // enrollment line replaces the value.
            e.enrolled = line.find("Yes") != std::string_view::npos;
        } else if (startsWith(line, kServer)) {
            e.server = std::string(line.substr(kServer.size()));
        }
    }
    return e;
}

WiredPort linuxWiredPort(const fs::path& hostRoot, const std::set<std::string>& ipv4Interfaces) {
    WiredPort port;
    const fs::path net = hostRoot / "sys/class/net";
    std::error_code ec;
    std::set<std::string> names;  // sorted, so the answer does not depend on directory order
    // A missing or unreadable directory sets ec and ends the loop, and the result is then no port.
    for (fs::directory_iterator it(net, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    for (const auto& name : names) {
        const fs::path dir = net / name;
        // Bridges, tunnels, veths and loopback have no backing device; Wi-Fi
        // shows a "wireless" or "phy80211" entry; type 1 is Ethernet framing.
        const bool physical = Files::exists(dir / "device");
        const bool wireless = Files::exists(dir / "wireless") || Files::exists(dir / "phy80211");
        if (!physical || wireless || readTrimmed(dir / "type") != "1") continue;
        // hasPort is set by any qualifying interface even when none of them is active. The scan
        // stops at the first active one.
        port.hasPort = true;
        if (readTrimmed(dir / "carrier") == "1" && ipv4Interfaces.count(name)) {
            port.active = true;
            break;
        }
    }
    return port;
}

std::set<std::string> interfacesWithIPv4() {
    std::set<std::string> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface with several IPv4 addresses appears once in the set. Entries without an
        // address are skipped.
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && a->ifa_name) out.insert(a->ifa_name);
    }
    ::freeifaddrs(list);
    return out;
}

}  // namespace velbrin::sys

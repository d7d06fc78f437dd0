// The parsers of the macOS tools' output (system_profiler JSON, networksetup,
// ifconfig, profiles, vm_stat, sysctl, sw_vers): no crash, texts shown to the
// user UTF-8, and a version read from sw_vers reads back equal once written.
// Device names and the enrolment server are never shown: a device name is
// handed back to ifconfig and the server is compared with our own prefix, so
// both keep the tool's bytes exactly; each is the rest of one line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "sys/host_load.h"
#include "sys/machine_facts.h"
#include "sys/wired_ports.h"

namespace fuzz = velbrin::fuzz;
using namespace velbrin::sys;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto hw = parseSystemProfiler(text)) {
        fuzz::checkUtf8(hw->machineName, "machine name");
        for (const auto* s : {&hw->modelId, &hw->chip, &hw->memory, &hw->serial}) fuzz::checkUtf8(*s, "hardware text");
    }
    for (const auto& device : parseEthernetDevices(text)) {
        fuzz::check(device.find('\n') == std::string::npos, "device name is one line's rest");
        fuzz::check(text.find("Device: " + device) != std::string_view::npos, "device name is the tool's own bytes");
    }
    (void)ifconfigShowsActiveLink(text);
    const Enrollment enrollment = parseEnrollment(text);
    fuzz::check(enrollment.server.find('\n') == std::string::npos, "enrolment server is one line's rest");
    fuzz::check(enrollment.server.empty() || text.find("MDM server: " + enrollment.server) != std::string_view::npos,
                "enrolment server is the tool's own bytes");
    (void)parseVmStatUsedBytes(text);
    (void)parseSysctlNumber(text);
    (void)parseProcessorCount(text);
    if (auto v = parseVersionTriple(text)) {
        auto again = parseVersionTriple(formatVersionTriple(*v));
        fuzz::check(again && again->major == v->major && again->minor == v->minor && again->patch == v->patch,
                    "version: decode(encode(x)) == x");
    }
    return 0;
}

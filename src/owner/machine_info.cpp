/*
 * Gathers the machine's hardware, OS and disk facts on a background worker and formats them into a
 * spec line. load hands probe the tool runner and host root. probe uses macOS tools or reads Linux
 * files under the host root, depending on how the root looks. specLine and nameAndSpec join the
 * non-empty formatted parts with middle dots.
 */
#include "owner/machine_info.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "async/background.h"
#include "sys/machine_facts.h"

namespace velbrin::owner {

namespace {

std::string removeAll(std::string text, std::string_view what) {
    // Each search resumes at the same position after an erase, because the remaining text has
    // shifted left.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

// The first two non-empty dot-separated parts: "14.6.1" -> "14.6".
std::string majorMinor(std::string_view version) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    // Empty parts are skipped: "14..6" gives "14.6", "15" gives "15", and an empty version gives
    // an empty string.
    while (i <= version.size() && parts.size() < 2) {
        const auto dot = version.find('.', i);
        const auto end = dot == std::string_view::npos ? version.size() : dot;
        if (end > i) parts.push_back(version.substr(i, end - i));
        i = end + 1;
    }
    std::string out;
    for (auto p : parts) {
        if (!out.empty()) out += '.';
        out += p;
    }
    return out;
}

std::string formatWhole(double value, const char* unit) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f %s", value, unit);
    return buf;
}

}  // namespace

std::string MachineInfo::nameAndSpec() const {
    std::string text;
    for (const std::string& part : {machineName, specLine()}) {
        if (part.empty()) continue;
        if (!text.empty()) text += " · ";
        text += part;
    }
    return text;
}

std::string MachineInfo::specLine() const {
    std::string out;
    // Parts that format to empty are left out, so "Apple M2", "16 GB", 245e9 bytes and "14.6.1"
    // give "M2 · 16 GB · 256 GB · 14.6".
    for (const std::string& part : {removeAll(chip, "Apple "), memory, size(diskTotal), majorMinor(osVersion)}) {
        if (part.empty()) continue;
        if (!out.empty()) out += " \u00B7 ";
        out += part;
    }
    return out;
}

std::string MachineInfo::size(std::int64_t bytes) {
    if (bytes <= 0) return {};
    const double g = static_cast<double>(bytes) / 1e9;
    // std::round rounds halves away from zero, as the format needs.
    if (g >= 1000) return formatWhole(std::round(g / 1000), "TB");
    // A size up to 15% below a common capacity reports as that capacity: 245.1 GB lies between
    // 217.6 and 256 and shows as "256 GB", while 100 GB fits no band and shows as "100 GB".
    for (double nominal : {128.0, 256.0, 512.0, 1000.0}) {
        if (0.85 * nominal < g && g <= nominal) return formatWhole(nominal, "GB");
    }
    return formatWhole(std::round(g), "GB");
}

async::Task<MachineInfo> MachineInfo::load(const Env& env) {
    // The worker gets its own copies: it may outlive the caller's frame.
    sys::ProcessRunner* tools = env.tools;
    std::filesystem::path hostRoot = env.config.hostRoot;
    co_return co_await async::background([tools, hostRoot] {
        // Without a tool runner the result is a default MachineInfo, and nothing is probed, not
        // even the volume.
        if (!tools) return MachineInfo{};
        return probe(*tools, hostRoot);
    });
}

MachineInfo MachineInfo::probe(sys::ProcessRunner& tools, const std::filesystem::path& hostRoot) {
    MachineInfo m;
    std::optional<sys::HardwareOverview> hw;
    if (sys::isMacLikeHost(hostRoot)) {
        hw = sys::macHardware(tools);
        m.osVersion = sys::macOsVersion(tools);
        m.osBuild = sys::macOsBuild(tools);
    } else {
        hw = sys::linuxHardware(hostRoot);
        m.osVersion = sys::linuxOsVersion(hostRoot);
        m.osBuild = sys::linuxOsBuild(hostRoot);
    }
    // When no hardware overview is found, the hardware fields keep their defaults, and a missing
    // machine name leaves machineName at its default.
    if (hw) {
        if (hw->machineName) m.machineName = *hw->machineName;
        m.modelId = hw->modelId;
        m.chip = hw->chip;
        m.cpuCores = hw->cpuCores;
        m.memory = hw->memory;
        m.serial = hw->serial;
        m.activationLock = hw->activationLock;
    }
    const auto volume = sys::volumeCapacity(hostRoot);
    m.diskTotal = volume.total;
    m.diskFree = volume.available;
    return m;
}

}  // namespace velbrin::owner

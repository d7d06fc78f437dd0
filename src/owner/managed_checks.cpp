/*
 * Turns probes of the wired port and device enrollment, plus the machine info, into a pass or fail
 * with a note for each of the four hosting conditions. runAll copies what it needs from the
 * environment, runs the blocking probes on a worker thread and hands their results to judge;
 * ready() then requires every item to be present and met.
 */
#include "owner/managed_checks.h"

#include "async/background.h"
#include "sys/machine_facts.h"

namespace velbrin::owner {

// Values outside the four enumerators fall back to "model".
const char* rawValue(ManagedItem item) {
    switch (item) {
        case ManagedItem::model:
            return "model";
        case ManagedItem::ethernet:
            return "ethernet";
        case ManagedItem::findmy:
            return "findmy";
        case ManagedItem::mdm:
            return "mdm";
    }
    return "model";
}

const char* title(ManagedItem item) {
    switch (item) {
        case ManagedItem::model:
            return "Apple 芯片、自带网口";
        case ManagedItem::ethernet:
            return "插着网线并已联网";
        case ManagedItem::findmy:
            return "「查找」已关闭";
        case ManagedItem::mdm:
            return "没有被其他机构管理";
    }
    return "";
}

std::optional<std::string> action(ManagedItem item) {
    switch (item) {
        case ManagedItem::ethernet:
            return "重新检测";
        case ManagedItem::findmy:
            return "去关闭";
        case ManagedItem::model:
        case ManagedItem::mdm:
            return std::nullopt;
    }
    return std::nullopt;
}

// An item that judge never wrote counts as unmet.
bool ManagedResult::ready() const {
    for (auto item : kAllManagedItems) {
        auto it = ok.find(item);
        if (it == ok.end() || !it->second) return false;
    }
    return true;
}

// Trailing slashes are stripped first, so an origin ending in "//" still gets exactly one slash
// before "mdm".
std::string ManagedChecks::mdmServer(const Config& config) {
    std::string origin = config.webOrigin;
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    return origin + "/mdm";
}

// The copies are taken before suspending and captured by value. Without tools the probes are
// skipped, and judge sees a default port and a default enrollment.
async::Task<ManagedResult> ManagedChecks::runAll(const Env& env, MachineInfo machine) {
    sys::ProcessRunner* tools = env.tools;
    std::filesystem::path hostRoot = env.config.hostRoot;
    std::string server = mdmServer(env.config);
    co_return co_await async::background([tools, hostRoot, server, machine] {
        sys::WiredPort port;
        sys::Enrollment enrollment;
        if (tools) {
            port = ethernet(*tools, hostRoot);
            enrollment = mdmStatus(*tools, hostRoot);
        }
        return judge(machine, port, enrollment, server);
    });
}

// hasPort means at least one Ethernet device was listed, and the scan stops at the first one whose
// ifconfig shows an active link. A failed listing gives a default port.
sys::WiredPort ManagedChecks::ethernet(sys::ProcessRunner& tools, const std::filesystem::path& hostRoot) {
    if (!sys::isMacLikeHost(hostRoot)) return sys::linuxWiredPort(hostRoot, sys::interfacesWithIPv4());
    auto list = tools.run(sys::kNetworkSetup, {"-listallhardwareports"});
    if (!list) return {};
    const auto devices = sys::parseEthernetDevices(*list);
    sys::WiredPort port{.hasPort = !devices.empty()};
    for (const auto& device : devices) {
        auto out = tools.run(sys::kIfconfig, {device});
        if (out && sys::ifconfigShowsActiveLink(*out)) {
            port.active = true;
            break;
        }
    }
    return port;
}

sys::Enrollment ManagedChecks::mdmStatus(sys::ProcessRunner& tools, const std::filesystem::path& hostRoot) {
    if (!sys::isMacLikeHost(hostRoot)) return {};
    auto out = tools.run(sys::kProfiles, {"status", "-type", "enrollment"});
    if (!out) return {};
    return sys::parseEnrollment(*out);
}

ManagedResult ManagedChecks::judge(const MachineInfo& machine, sys::WiredPort port, const sys::Enrollment& enrollment,
                                   const std::string& mdmServer) {
    ManagedResult r;
    // rfind at position 0 is a prefix test, so the chip name must start with "Apple".
    const bool apple = machine.chip.rfind("Apple", 0) == 0;

    // Example: an Apple chip with a port but no active link meets model and fails ethernet with a
    // note, so ready() is false.
    r.ok[ManagedItem::model] = apple && port.hasPort;
    if (!apple) {
        r.note[ManagedItem::model] = "Intel 芯片的 Mac 不支持托管";
    } else if (!port.hasPort) {
        r.note[ManagedItem::model] = "这台 Mac 没有网口，暂不支持托管";
    } else {
        r.note[ManagedItem::model] = machine.machineName;
    }

    r.ok[ManagedItem::ethernet] = port.active;
    // A machine with no port gets no ethernet note, because the model note already explains it.
    if (port.hasPort && !port.active) r.note[ManagedItem::ethernet] = "网口没有连上网络";

    r.ok[ManagedItem::findmy] = !machine.activationLock;
    if (machine.activationLock) r.note[ManagedItem::findmy] = "开着的话，抹盘后这台 Mac 会被你的 Apple 账号锁住";

    if (enrollment.enrolled) {
        // A prefix match on our server marks the result as already managed; any other server fails
        // the item with a removal note.
        const bool ours = enrollment.server.rfind(mdmServer, 0) == 0;
        r.alreadyManaged = ours;
        r.ok[ManagedItem::mdm] = ours;
        if (!ours) r.note[ManagedItem::mdm] = "已被其他设备管理服务管理，要先移除";
    } else {
        r.alreadyManaged = false;
        r.ok[ManagedItem::mdm] = true;
    }
    return r;
}

void ManagedChecks::open(const Env& env, ManagedItem item) {
    if (item != ManagedItem::findmy || !env.workspace) return;
    // The Apple-account pane of current systems, then the pane of older ones.
    if (env.workspace->openSettingsPane("com.apple.systempreferences.AppleIDSettings")) return;
    (void)env.workspace->openSettingsPane("com.apple.preferences.AppleIDPrefPane");
}

}  // namespace velbrin::owner

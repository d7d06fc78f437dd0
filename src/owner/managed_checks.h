#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "async/task.h"
#include "owner/machine_info.h"
#include "sys/env.h"
#include "sys/wired_ports.h"

namespace velbrin::owner {

// The four conditions of managed hosting, in the order they are shown.
enum class ManagedItem { model, ethernet, findmy, mdm };

inline constexpr std::array<ManagedItem, 4> kAllManagedItems = {ManagedItem::model, ManagedItem::ethernet,
                                                                ManagedItem::findmy, ManagedItem::mdm};

[[nodiscard]] const char* rawValue(ManagedItem item);  // "model", "ethernet", ... (also the identifier)
[[nodiscard]] const char* title(ManagedItem item);
[[nodiscard]] std::optional<std::string> action(ManagedItem item);  // the button label, if any
[[nodiscard]] constexpr bool required(ManagedItem) {
    return true;
}  // every condition is mandatory

struct ManagedResult {
    std::map<ManagedItem, bool> ok;  // a missing item counts as not met
    std::map<ManagedItem, std::string> note;
    bool alreadyManaged = false;

    bool operator==(const ManagedResult&) const = default;

    // Every item present and met.
    [[nodiscard]] bool ready() const;
};

struct ManagedChecks {
    // The platform's own device-management service: the web origin (never the
    // API override) followed by "/mdm".
    [[nodiscard]] static std::string mdmServer(const Config& config);

    // Runs the probes on a worker thread and judges them. `env` must outlive the task.
    [[nodiscard]] static async::Task<ManagedResult> runAll(const Env& env, MachineInfo machine);

    // The probes; they block on the tools. The macOS tools on a macOS-like
    // host, the Linux sources elsewhere (where device management does not
    // exist, so the answer is "not enrolled").
    [[nodiscard]] static sys::WiredPort ethernet(sys::ProcessRunner& tools, const std::filesystem::path& hostRoot);
    [[nodiscard]] static sys::Enrollment mdmStatus(sys::ProcessRunner& tools, const std::filesystem::path& hostRoot);

    // The rules that turn the probes into a result.
    [[nodiscard]] static ManagedResult judge(const MachineInfo& machine, sys::WiredPort port,
                                             const sys::Enrollment& enrollment, const std::string& mdmServer);

    // Performs an item's action: for `findmy`, the account settings where
    // Find My is switched off, if the desktop has them; nothing otherwise.
    static void open(const Env& env, ManagedItem item);
};

}  // namespace velbrin::owner

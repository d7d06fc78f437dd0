#pragma once

// The labels the tenant side derives from its state: this Mac's name as
// headers show it, the identity of the lease, and the platform's pages.

#include <optional>
#include <string>

#include "sys/env.h"

namespace velbrin::tenant {

class TenantModel;

// The name of this Mac as headers show it.
struct HostLabel {
    // The gallery's fixed label; nothing else writes it.
    static inline std::optional<std::string> demo;

    // This machine's computer name, or "".
    [[nodiscard]] static std::string name(const Env& env);
    // Name and city joined by " · " (or `demo` when set).
    [[nodiscard]] static std::string text(const TenantModel& model);
};

// The identity gradient of the tenant's avatar; the visual kit maps each to
// its gradient.
enum class IdFill { idTrial, idWeek, idMonth };

[[nodiscard]] bool isTrial(const TenantModel& model);
[[nodiscard]] IdFill idFill(const TenantModel& model);

// Opens a page of the platform's web origin ("/terms") in the browser.
void openWeb(const Env& env, const std::string& path);

}  // namespace velbrin::tenant

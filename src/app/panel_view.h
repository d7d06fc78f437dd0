#pragma once

// The panel below the tray item: the header row, the page chosen by the
// routing rule, and a 16-point strip, 344 points wide on rmBg. While it is
// shown, the owner state refreshes at once and then 8 seconds after each
// refresh ends.

#include <functional>
#include <optional>
#include <string>

#include "async/task.h"
#include "owner/app_state.h"
#include "view/view.h"

namespace velbrin::app {

inline constexpr double kPanelWidth = 344;

enum class PanelPage { tenant, addHost, bind };

// The first rule that holds: managed here, or hosted on the platform, gives
// the tenant panel; bound gives the add-host pages; otherwise the bind page.
[[nodiscard]] PanelPage routePage(const owner::AppState& state);

// What the header shows about a managed Mac, from the tenant side.
struct HostFacts {
    std::string label;                // the host label ("" hides the pill)
    std::string name;                 // this machine's computer name
    std::optional<std::string> city;  // from the agent's status, when one is loaded
};

// What the panel calls out to; app/ fills it from the real objects, tests
// with recorders.
struct PanelDeps {
    owner::AppState& state;
    const Env& env;
    std::string version;  // this build's version, for the menu
    std::function<HostFacts()> hostFacts;
    std::function<void()> checkForUpdates;  // a manual check
    std::function<void()> installUpdate;
    std::function<void()> openDiagnostics;
    std::function<void()> showAbout;
    std::function<view::View()> tenantPage;
};

// The owner refresh of an open panel: refresh, wait for it, sleep 8 s, again.
async::Task<void> ownerRefreshLoop(owner::AppState& state);

[[nodiscard]] view::View HeaderRow(const PanelDeps& deps);
[[nodiscard]] view::View PanelView(const PanelDeps& deps);

}  // namespace velbrin::app

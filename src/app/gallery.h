#pragma once

// The gallery: the program's pages in a fixed series of named situations,
// each drawn off screen into "<name>.png". The owner panel comes first (12
// situations), then the tenant panel and the three tool windows (33
// situations) over a made-up agent status. Each situation's setup starts
// from what the ones before it left in the shared objects.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/gallery_fixtures.h"
#include "async/task.h"
#include "view/view.h"

namespace velbrin::owner {
class AppState;
}
namespace velbrin::tenant {
class TenantModel;
}
namespace velbrin::windows {
class BackupFlow;
class DiagFlow;
}  // namespace velbrin::windows
namespace velbrin::update {
class OSUpgrade;
}

namespace velbrin::app::gallery {

// The directory after the first "--snapshot", when one follows it.
[[nodiscard]] std::optional<std::string> outputDir(const std::vector<std::string>& args);

// The state objects the situations are staged on.
struct Objects {
    owner::AppState& owner;
    tenant::TenantModel& tenant;
    windows::BackupFlow& backup;
    windows::DiagFlow& diag;
    update::OSUpgrade& upgrade;
};

enum class Page { panel, tenant, backupWindow, mountWindow, diagWindow };

// How this build draws each page. A page left unset is not drawn: its
// situations are still staged (later ones depend on them), but get no file.
struct Pages {
    using Build = std::function<view::View(const Objects&)>;
    Build panel, tenant, backupWindow, mountWindow, diagWindow;
    [[nodiscard]] const Build& of(Page page) const;
};

struct Situation {
    std::string name;
    Page page = Page::panel;
    // Tool situations: the mount fixture and the backups shown.
    std::string mount;
    std::vector<std::string> backups;
    std::function<void(const Objects&, const GalleryTimes&)> setup;
};

// The 12 owner situations; links are built on `webOrigin`.
[[nodiscard]] std::vector<Situation> ownerSituations(const std::string& webOrigin);
// The 33 tool situations.
[[nodiscard]] std::vector<Situation> toolSituations();
[[nodiscard]] std::vector<std::string> situationNames();

// Width of a situation's picture in points.
[[nodiscard]] double widthOf(const Situation& s);

struct Settings {
    std::string dir;
    std::string webOrigin;
    unsigned encoders = 1;  // worker threads for PNG encoding; 0 encodes in turn on the caller's thread
    bool refreshFirst = true;
};

struct Outcome {
    std::vector<std::string> written;  // situation names, in order
    std::vector<std::string> undrawn;  // their page is not in this build
    std::vector<std::string> failed;   // did not render, encode or write
};

// Stages and draws every situation. Never fails: what cannot be drawn or
// written is left out and named in the outcome.
async::Task<Outcome> run(Objects objects, Pages pages, Settings settings);

}  // namespace velbrin::app::gallery

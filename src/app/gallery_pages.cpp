#include <memory>
#include <optional>

#include "app/gallery_mode.h"
#include "sys/env.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "windows/backup_flow.h"
#include "windows/backup_window_view.h"
#include "windows/diag_flow.h"
#include "windows/diag_window_view.h"
#include "windows/mount_window_view.h"

namespace velbrin::app {

namespace {

// What the pages are built with must outlive the drawing of each view: the
// views keep references to it.
struct Contexts {
    std::optional<windows::BackupWindowContext> backup;
    std::optional<windows::DiagWindowContext> diag;
};

}  // namespace

gallery::Pages galleryPages(const Env&) {
    gallery::Pages pages;
    auto held = std::make_shared<Contexts>();
    pages.backupWindow = [held](const gallery::Objects& o) {
        held->backup.emplace(windows::BackupWindowContext{
            .model = o.tenant, .flow = o.backup, .upgrade = o.upgrade, .openDiag = [] {}, .closeWindow = [] {}});
        return windows::BackupWindowView(*held->backup);
    };
    pages.mountWindow = [](const gallery::Objects& o) { return windows::MountWindowView(o.tenant); };
    pages.diagWindow = [held](const gallery::Objects& o) {
        held->diag.emplace(windows::DiagWindowContext{.flow = o.diag, .close = [] {}});
        return windows::DiagWindowView(*held->diag);
    };
    return pages;
}

}  // namespace velbrin::app

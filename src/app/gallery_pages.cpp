#include <memory>
#include <optional>

#include "app/gallery_mode.h"
#include "app/panel_view.h"
#include "sys/env.h"
#include "tenant/fmt.h"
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

// The panel as the running program draws it; nothing in a picture is clicked.
view::View galleryPanel(const Env& env, const gallery::Objects& o) {
    tenant::TenantModel& tenant = o.tenant;
    const PanelDeps deps{.state = o.owner,
                         .env = env,
                         .version = env.config.version.empty() ? "0" : env.config.version,
                         .hostFacts =
                             [&tenant, &env] {
                                 HostFacts facts{.label = tenant::HostLabel::text(tenant),
                                                 .name = tenant::HostLabel::name(env)};
                                 if (tenant.status()) facts.city = tenant.status()->city;
                                 return facts;
                             },
                         .checkForUpdates = [] {},
                         .installUpdate = [] {},
                         .openDiagnostics = [] {},
                         .showAbout = [] {},
                         .tenantPage = {}};
    return PanelView(deps);
}

}  // namespace

gallery::Pages galleryPages(const Env& env) {
    gallery::Pages pages;
    pages.panel = [&env](const gallery::Objects& o) { return galleryPanel(env, o); };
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

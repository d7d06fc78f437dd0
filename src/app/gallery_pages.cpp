/*
 * Builds the gallery's five page builders over one Contexts value that each builder holds by
 * shared_ptr, so it lives as long as any copy of the Pages. The panel's tenant page and the tenant
 * page share the same view state. The window builders replace their context on every call, so a
 * view from one call must be drawn before the next build. Click handlers and window actions are
 * empty lambdas.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/gallery_mode.h"
#include "app/panel_view.h"
#include "owner/app_state.h"
#include "sys/env.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "tenant/tenant_view.h"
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
    tenant::TenantViewState tenantLocal;  // the panel itself, not its environment detail
    tenant::TenantActions tenantActions;
    std::optional<windows::BackupWindowContext> backup;
    std::optional<windows::DiagWindowContext> diag;
};

// The tenant panel on the gallery's objects; nothing in a picture is clicked.
view::View tenantPanel(Contexts& held, const gallery::Objects& o) {
    update::OSUpgrade& upgrade = o.upgrade;
    // Reassigned on every build and holding the upgrade object by reference, which must outlive
    // the drawn view.
    held.tenantActions.systemVersion = [&upgrade] { return upgrade.here(); };
    held.tenantActions.systemOlderThan = [&upgrade](const std::optional<std::string>& version) {
        return upgrade.older(version);
    };
    // The machine label comes from the owner's machine, so owner staging shows on the tenant page
    // too.
    return tenant::TenantView(o.tenant, held.tenantLocal, o.owner.machine().nameAndSpec(), held.tenantActions);
}

// The panel as the running program draws it.
view::View galleryPanel(const Env& env, const gallery::Objects& o, std::function<view::View()> tenantPage) {
    tenant::TenantModel& tenant = o.tenant;
    // version falls back to "0" when the config has none; hostFacts holds tenant and env by
    // reference and reads them only when called.
    const PanelDeps deps{.state = o.owner,
                         .env = env,
                         .version = env.config.version.empty() ? "0" : env.config.version,
                         .hostFacts =
                             [&tenant, &env] {
                                 HostFacts facts{.label = tenant::HostLabel::text(tenant),
                                                 .name = tenant::HostLabel::name(env)};
                                 // The city is filled only when the tenant model has a status.
                                 if (tenant.status()) facts.city = tenant.status()->city;
                                 return facts;
                             },
                         .checkForUpdates = [] {},
                         .installUpdate = [] {},
                         .openDiagnostics = [] {},
                         .showAbout = [] {},
                         .tenantPage = std::move(tenantPage)};
    return PanelView(deps);
}

}  // namespace

gallery::Pages galleryPages(const Env& env) {
    gallery::Pages pages;
    auto held = std::make_shared<Contexts>();
    // env is captured by reference, so the Env given to galleryPages must outlive the builders; o
    // is copied into the tenant-page lambda, which copies only its references.
    pages.panel = [held, &env](const gallery::Objects& o) {
        return galleryPanel(env, o, [held, o] { return tenantPanel(*held, o); });
    };
    pages.tenant = [held](const gallery::Objects& o) { return tenantPanel(*held, o); };
    pages.backupWindow = [held](const gallery::Objects& o) {
        // emplace destroys the previous context before the new view is built on this one.
        held->backup.emplace(windows::BackupWindowContext{
            .model = o.tenant, .flow = o.backup, .upgrade = o.upgrade, .openDiag = [] {}, .closeWindow = [] {}});
        return windows::BackupWindowView(*held->backup);
    };
    // The mount window needs only the tenant model and keeps no context.
    pages.mountWindow = [](const gallery::Objects& o) { return windows::MountWindowView(o.tenant); };
    pages.diagWindow = [held](const gallery::Objects& o) {
        held->diag.emplace(windows::DiagWindowContext{.flow = o.diag, .close = [] {}});
        return windows::DiagWindowView(*held->diag);
    };
    return pages;
}

}  // namespace velbrin::app

/*
 * Supplies the WindowHub's factory for on-screen windows. Each slot gets a 400-wide tool window
 * whose content closure rebuilds that slot's view. The factory also tells each window which
 * observable state objects to watch, so changes to them refresh the content. The hub calls this
 * factory on a slot's first show and keeps the window it returns.
 */
#include "windows/tool_windows.h"

#include "tenant/tenant_model.h"
#include "ui/palette.h"
#include "update/os_upgrade.h"
#include "view/tool_window.h"
#include "windows/backup_window_view.h"
#include "windows/diag_window_view.h"
#include "windows/mount_window_view.h"

namespace velbrin::windows {

namespace {

class OnScreenWindow final : public HubWindow {
public:
    OnScreenWindow(std::string title, view::ViewHost::Root content)
        : window_({.title = std::move(title), .width = 400, .fit = {}, .background = ui::rmBg}, std::move(content)) {}

    void watch(async::Observable& o) { window_.watch(o); }
    void show() override { window_.show(); }
    void close() override { window_.close(); }
    [[nodiscard]] bool inView() const override { return window_.isInView(); }

private:
    view::ToolWindow window_;
};

}  // namespace

WindowHub::MakeWindow onScreenWindows(ToolWindowSources s) {
    // The closure copies s, but the references inside still point at the shared objects, and hub
    // is captured by reference; all of them must outlive every window made here.
    return [s](ToolSlot slot, WindowHub& hub) -> std::unique_ptr<HubWindow> {
        std::unique_ptr<OnScreenWindow> w;
        switch (slot) {
            case ToolSlot::backup: {
                // The backup window's callbacks go through the hub, so opening diagnostics from it
                // also closes the backup and mount windows, as openDiag does.
                BackupWindowContext ctx{s.model, s.backup, s.upgrade, [&hub] { hub.openDiag(); },
                                        [&hub] { hub.closeBackup(); }};
                w = std::make_unique<OnScreenWindow>("换机备份", [ctx] { return BackupWindowView(ctx); });
                w->watch(s.backup);
                w->watch(s.upgrade);
                break;
            }
            case ToolSlot::mount:
                // The mount view gets no web opener, so it falls back to the process's browser
                // through webOpener.
                w = std::make_unique<OnScreenWindow>("本地挂载", [&model = s.model] { return MountWindowView(model); });
                break;
            case ToolSlot::diag: {
                DiagWindowContext ctx{s.diag, [&hub] { hub.closeDiag(); }};
                w = std::make_unique<OnScreenWindow>("发送诊断信息", [ctx] { return DiagWindowView(ctx); });
                w->watch(s.diag);
                break;
            }
        }
        // The diagnostics window alone does not watch the tenant model, since its view reads only
        // the diag flow.
        if (slot != ToolSlot::diag) w->watch(s.model);
        return w;
    };
}

std::unique_ptr<WindowHub> makeWindowHub() {
    return std::make_unique<WindowHub>(BackupFlow::shared(), DiagFlow::shared(),
                                       onScreenWindows({tenant::TenantModel::shared(), BackupFlow::shared(),
                                                        DiagFlow::shared(), update::OSUpgrade::shared()}));
}

}  // namespace velbrin::windows

/*
 * Builds the backup window. Each build gathers the mount, the backup record, the disk name and the
 * web opener once into a BackupScreen, then picks the screen the flow names. The result is framed
 * with a task that refreshes the model and ticks the flow every 3 seconds.
 */
#include "windows/backup_window_view.h"

#include "async/sleep.h"
#include "tenant/tenant_model.h"
#include "ui/palette.h"
#include "view/text.h"
#include "windows/backup_screens.h"
#include "windows/window_frame.h"

namespace velbrin::windows {

namespace {

async::Task<void> refreshLoop(tenant::TenantModel& model, BackupFlow& flow) {
    while (true) {
        co_await model.refresh();
        // The refresh finishes before the flow ticks, so each tick sees the new status. The loop
        // has no exit of its own.
        flow.tick();
        co_await async::sleep(3);
    }
}

}  // namespace

view::View errorLine(const BackupFlow& flow) {
    if (flow.error().empty()) return {};
    return view::Text(flow.error()).font(12).color(ui::badInk).padding(view::Edge::Top, 8);
}

view::View BackupWindowView(const BackupWindowContext& ctx) {
    const auto lm = localMountOf(ctx.model);
    const BackupScreen s{ctx, lm, backupOf(lm), diskName(lm), webOpener(ctx.openWeb)};
    view::View screen;
    switch (ctx.flow.screen()) {
        case BackupFlow::Screen::home:
            screen = homeScreen(s);
            break;
        case BackupFlow::Screen::enable:
            screen = enableScreen(s);
            break;
        case BackupFlow::Screen::migrate:
            screen = migrateScreen(s);
            break;
    }
    return windowFrame({screen}).task("backup-refresh",
                                      [&model = ctx.model, &flow = ctx.flow] { return refreshLoop(model, flow); });
}

}  // namespace velbrin::windows

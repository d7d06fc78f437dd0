/*
 * Picks the panel's page from the owner state and stacks it under the header row. The owner
 * refresh loop is attached to the panel as a named task.
 */
#include "app/panel_view.h"

#include "async/sleep.h"
#include "owner/add_host_page.h"
#include "owner/bind_page.h"
#include "ui/palette.h"

namespace velbrin::app {

using namespace view;

namespace {
constexpr double kOwnerRefreshSeconds = 8;
}

PanelPage routePage(const owner::AppState& s) {
    if (s.managed().alreadyManaged) return PanelPage::tenant;
    // A bound owner whose host the platform reports as "managed" also gets the tenant panel.
    if (s.bound() && s.hostStatus() == "managed") return PanelPage::tenant;
    if (s.inSetup()) return PanelPage::addHost;
    return PanelPage::bind;
}

async::Task<void> ownerRefreshLoop(owner::AppState& state) {
    for (;;) {
        // Each refresh is awaited before sleeping, so the 8 s wait counts from the end of a
        // refresh; the loop has no exit of its own.
        co_await state.refresh();
        co_await async::sleep(kOwnerRefreshSeconds);
    }
}

View PanelView(const PanelDeps& deps) {
    View page;
    switch (routePage(deps.state)) {
        case PanelPage::tenant:
            // Without a tenantPage callback the page is an empty View.
            page = deps.tenantPage ? deps.tenantPage() : View();
            break;
        case PanelPage::addHost:
            page = owner::AddHostPage(deps.state, deps.env);
            break;
        case PanelPage::bind:
            page = owner::BindPage(deps.state, deps.env);
            break;
    }
    // The task captures a pointer to the state rather than deps, so it depends only on the
    // AppState staying alive.
    owner::AppState* state = &deps.state;
    return VStack(HAlign::Center, 0, {HeaderRow(deps), page, Fill(ui::clear).frame({.height = 16})})
        .frame({.width = kPanelWidth})
        .foreground(ui::rmText)
        .task("owner-refresh", [state] { return ownerRefreshLoop(*state); });
}

}  // namespace velbrin::app

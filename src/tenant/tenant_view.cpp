/*
 * Builds the tenant panel's view from the model and shows one of four things: a spinner before the
 * first load, an unreachable notice when loading gave no status, the environment detail page, or
 * the card panel. While shown, a keyed task refreshes the model every kPollSeconds. Button
 * closures capture the model, its env and the local view state by address. The host must therefore
 * keep them alive as long as the views exist. The panel's cards run in this order: notice, account
 * and lease (or the idle card), resources, environment, tools (active rentals only), then links.
 */
#include "tenant/tenant_view.h"

#include "async/sleep.h"
#include "async/spawn.h"
#include "sys/login_name.h"
#include "tenant/account_card.h"
#include "tenant/card_look.h"
#include "tenant/env_card.h"
#include "tenant/env_detail.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/lease_card.h"
#include "tenant/panel_links.h"
#include "tenant/resources_card.h"
#include "tenant/tools_card.h"
#include "tenant/top_notice.h"
#include "ui/panel_card.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::tenant {

namespace {

using namespace view;
using namespace ui;

constexpr double kPollSeconds = 5;
// After UU is launched, the one-shot refresh waits this many seconds before reading the model
// again.
constexpr double kOpenUUSettleSeconds = 2;
const char* const kUUPath = "/Applications/UURemote.app";
const char* const kAppleAccountPane = "x-apple.systempreferences:com.apple.systempreferences.AppleIDSettings";
const char* const kUsersPane = "x-apple.systempreferences:com.apple.Users-Groups-Settings.extension";

// Refresh, wait 5 seconds, again, for as long as the panel is shown: the
// host cancels the task when the panel goes away, which ends it at the sleep
// or inside the refresh.
async::Task<void> pollLoop(TenantModel& m) {
    for (;;) {
        co_await m.refresh();
        co_await async::sleep(kPollSeconds);
    }
}

// A single delayed refresh, spawned from the open-UU action and not tied to the panel's poll task.
async::Task<void> refreshAfterOpening(TenantModel& m) {
    co_await async::sleep(kOpenUUSettleSeconds);
    co_await m.refresh();
}

// The env is captured by pointer, so it must outlive the returned action.
Action webAction(const TenantModel& m, std::string path) {
    const Env* env = &m.env();
    return [env, path = std::move(path)] { openWeb(*env, path); };
}

// With no workspace in the env, the action does nothing. The result of opening the pane is
// discarded.
Action paneAction(const TenantModel& m, std::string pane) {
    const Env* env = &m.env();
    return [env, pane = std::move(pane)] {
        if (env->workspace) (void)env->workspace->openSettingsPane(pane);
    };
}

View idleCard() {
    return PanelCard(white, {Text("这台 Mac 由 velbrin 托管").font(15, Weight::Medium).color(ink),
                             Text("现在没有出租。下面是这台 Mac 的状态。").font(12).color(ink2).padding(Edge::Top, 3)});
}

// The terms page and the tenant's own page, in that order.
LinkActions linkActions(const TenantModel& m) {
    return {webAction(m, "/terms"), webAction(m, "/me")};
}

// The rental the panel shows: one in use, or one in its grace period.
const AgentStatus::Rental* shownRental(const AgentStatus& s) {
    if (!s.rental) return nullptr;
    // A rental whose status is not "active" still shows while it has a protectedUntil time.
    // Without one, the panel falls back to the idle card.
    if (s.rental->status == "active" || s.rental->protectedUntil) return &*s.rental;
    return nullptr;
}

// Used when loading finished but there is still no status: the idle card, an explanation and the
// links, with no rental.
std::vector<View> agentUnreachable(const TenantModel& m) {
    return {idleCard(),
            Text("连不上这台 Mac 上的 velbrin 后台服务，租期和环境暂时看不到。")
                .font(12)
                .color(ink2)
                .padding(Edge::Horizontal, 2)
                .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}),
            panelLinks(false, linkActions(m))};
}

std::vector<View> panel(TenantModel& m, TenantViewState& local, const AgentStatus& s, const std::string& machine,
                        const TenantActions& actions) {
    const Color accent = identityLine(m);
    // An unset version callback yields an empty string.
    const std::string version = actions.systemVersion ? actions.systemVersion() : "";
    std::vector<View> cards;

    if (auto notice = topNoticeText(s)) {
        // The renew link appears only for a grace period with no lock time. If a lockAt is also
        // present, topNoticeText shows the disconnect text first, and that text gets no link.
        const bool renew = !(s.lock && s.lock->lockAt) && s.rental && s.rental->protectedUntil;
        cards.push_back(TopNotice(*notice, renew, webAction(m, "/me")));
    }

    const AgentStatus::Rental* rental = shownRental(s);
    if (rental) {
        // The spawned verification task is not awaited, and its handle is dropped. Its progress
        // reaches the view through the model.
        TenantModel* model = &m;
        cards.push_back(AccountCard(*rental, m,
                                    {.startVerify = [model] { (void)async::spawn(model->startVerify()); },
                                     .openAccountSettings = paneAction(m, kAppleAccountPane),
                                     .loginName = sys::loginName()}));
        cards.push_back(LeaseCard(*rental, webAction(m, "/me")));
    } else {
        cards.push_back(idleCard());
    }

    cards.push_back(resourcesCard(m.res(), machine));
    // Tapping the environment card flips local to detail. On the next render TenantView then draws
    // envDetail instead of this panel.
    cards.push_back(envCard(s, accent, [&local] { local.setDetail(true); }));

    // A rental kept only by its grace period gets no tools card. The tools work only while the
    // lease is active.
    if (rental && rental->status == "active") {
        TenantModel* model = &m;
        const Env* env = &m.env();
        cards.push_back(toolsCard(s, m,
                                  {.installUU = [model] { (void)async::spawn(model->installUU()); },
                                   .openUU =
                                       [model, env] {
                                           if (env->workspace) (void)env->workspace->openApplication(kUUPath);
                                           (void)async::spawn(refreshAfterOpening(*model));
                                       },
                                   .openMount = actions.openMount,
                                   .openBackup = actions.openBackup,
                                   .systemOlderThan = actions.systemOlderThan,
                                   .systemVersion = version,
                                   .accent = accent}));
    }

    // The link row is told whether a rental card is shown.
    cards.push_back(panelLinks(rental != nullptr, linkActions(m)));
    return cards;
}

}  // namespace

View TenantView(TenantModel& m, TenantViewState& local, const std::string& machine, const TenantActions& actions) {
    std::vector<View> content;
    // No status yet: the load flag distinguishes still loading (spinner) from loaded but
    // unreachable.
    if (!m.status()) {
        if (!m.loaded()) {
            content.push_back(Spinner().padding(20));
        } else {
            content = agentUnreachable(m);
        }
    } else if (local.detail()) {
        content.push_back(envDetail(*m.status(), machine,
                                    {.back = [&local] { local.setDetail(false); },
                                     .openUserSettings = paneAction(m, kUsersPane),
                                     .accent = identityLine(m),
                                     .systemVersion = actions.systemVersion ? actions.systemVersion() : ""}));
    } else {
        content = panel(m, local, *m.status(), machine, actions);
    }
    // The poll task is keyed "tenant.poll", so it runs once per shown panel. It starts immediately
    // with a refresh.
    return VStack(HAlign::Center, 10, std::move(content))
        .padding(Edge::Horizontal, 14)
        .task("tenant.poll", [&m] { return pollLoop(m); })
        // A closed panel opens again on its cards, not on the detail page.
        .onDisappear("tenant.detail", [&local] { local.setDetail(false); });
}

}  // namespace velbrin::tenant

/*
 * Builds the add-host page as a vertical stack: the machine card with a tag that says whether the
 * join has begun, the card for the current step, and the setup error if there is one. While the
 * host status is "joining", the join step chooses the card. Otherwise the setup step chooses it.
 */
#include "owner/add_host_page.h"

#include "owner/machine_card.h"
#include "ui/kit.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

// Outside "joining" the join step is never read. Inside it, no step or "account" gives the
// hand-off card, and any other step gives the erase card.
View stepCard(AppState& s, const Env& env) {
    if (s.hostStatus() == "joining") {
        const auto& step = s.joinStep();
        return !step || *step == "account" ? HandoffCard(s) : EraseCard(s);
    }
    switch (s.setupStep()) {
        case SetupStep::sign:
            return SignCard(s, env);
        case SetupStep::type:
            return HostTypeCard(s);
        case SetupStep::conditions:
            return ManagedConditionsCard(s, env);
        case SetupStep::confirm:
            return ConfirmEraseCard(s, env);
    }
    // Reached only for a SetupStep value outside the four cases, which yields an empty view in the
    // card's place.
    return {};
}

}  // namespace

void openPlatformPage(const Env& env, const std::string& path) {
    // The path is appended to the origin as given, so "/payout" yields the origin followed by
    // "/payout". Without a workspace nothing opens, and the open result is discarded.
    if (env.workspace) (void)env.workspace->openUrl(env.config.webOrigin + path);
}

View AddHostPage(AppState& s, const Env& env) {
    const bool joining = s.hostStatus() == "joining";
    View tag = joining ? Tag("添加中", rmButter) : Tag("未添加", rmPeach);
    // With no error, an empty View keeps the stack's three children in place.
    View error = s.setupError() ? Text(*s.setupError())
                                      .font(12)
                                      .color(hex(0xC2304F))
                                      .frame({.maxWidth = kInfinity, .alignment = Alignment::leading})
                                : View();
    return VStack(
               HAlign::Center, 10,
               {MachineCard(s.machine().specLine(), Text(s.displayName()).font(13, Weight::Medium).lineLimit(1), tag),
                stepCard(s, env), error})
        .padding(Edge::Horizontal, 14);
}

}  // namespace velbrin::owner

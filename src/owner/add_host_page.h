#pragma once

// The add-host pages: a bound Mac that is not hosted yet walks through the
// agreement, the host type, the conditions, the erase confirmation, the
// hand-off to the phone and the erase. Everything shown is read from
// AppState; buttons call its operations or move its step.

#include <optional>
#include <string>

#include "owner/app_state.h"
#include "view/view.h"

namespace velbrin::owner {

[[nodiscard]] view::View AddHostPage(AppState& state, const Env& env);

// The step cards.
[[nodiscard]] view::View SignCard(AppState& state, const Env& env);
[[nodiscard]] view::View HostTypeCard(AppState& state);
[[nodiscard]] view::View ManagedConditionsCard(AppState& state, const Env& env);
[[nodiscard]] view::View ConfirmEraseCard(AppState& state, const Env& env);
[[nodiscard]] view::View HandoffCard(const AppState& state);
[[nodiscard]] view::View EraseCard(AppState& state);

// One condition of managed hosting with its mark, note and action.
[[nodiscard]] view::View ConditionRow(AppState& state, const Env& env, ManagedItem item);
// "3/5": the required conditions met plus a usable payout account, of all of them.
[[nodiscard]] std::string conditionProgress(const ManagedResult& managed, const std::optional<std::string>& payout);

// The round mark of a condition row: green with a tick when ok, butter with
// "!" when it only needs attention, empty white otherwise.
[[nodiscard]] view::View StatusMark(bool ok, bool attention);

// The state of the owner's payout account as one row.
struct PayoutRow {
    std::optional<std::string> status;

    // What the owner should do next while the account is not usable.
    [[nodiscard]] static std::string hint(const std::optional<std::string>& status);
    [[nodiscard]] view::View body(const Env& env) const;
};

// Opens a page of the platform's web origin ("/payout") in the browser.
void openPlatformPage(const Env& env, const std::string& path);

}  // namespace velbrin::owner

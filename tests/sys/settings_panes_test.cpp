/*
 * Checks sys::settingsPaneCommand. It turns a settings pane URI, a desktop name list and a test
 * for whether a program is installed into the command that opens that page, or none when the pane,
 * the desktop or the program is unknown or absent. The desktop value may list several names split
 * by colons, and only a whole name matches.
 */
#include <gtest/gtest.h>

#include "sys/settings_panes.h"

namespace velbrin::sys {
namespace {

const std::string kAccounts = "x-apple.systempreferences:com.apple.systempreferences.AppleIDSettings";
const std::string kUsers = "x-apple.systempreferences:com.apple.Users-Groups-Settings.extension";

TEST(SettingsPanes, TheDesktopsOwnPageOrNothing) {
    // These predicates answer every installed-program query with yes or with no.
    auto all = [](const std::string&) { return true; };
    auto none = [](const std::string&) { return false; };
    struct Case {
        const char* name;
        std::string pane;
        std::string desktop;
        bool installed;
        std::optional<Command> want;
    };
    const std::vector<Case> cases = {
        {"GNOME accounts", kAccounts, "GNOME", true, Command{"gnome-control-center", {"online-accounts"}}},
        {"GNOME users", kUsers, "ubuntu:GNOME", true, Command{"gnome-control-center", {"users"}}},
        {"KDE accounts", kAccounts, "KDE", true, Command{"systemsettings", {"kcm_kaccounts"}}},
        {"KDE users", kUsers, "KDE", true, Command{"systemsettings", {"kcm_users"}}},
        {"settings program missing", kUsers, "GNOME", false, std::nullopt},
        {"a desktop without such pages", kUsers, "XFCE", true, std::nullopt},
        {"no desktop", kUsers, "", true, std::nullopt},
        {"a part of a name is not the name", kUsers, "NOTGNOME", true, std::nullopt},
        {"an unknown pane", "x-apple.systempreferences:com.apple.Network", "GNOME", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lambdas are wrapped in std::function because two distinct lambda types have no
        // common type for the conditional operator.
        EXPECT_EQ(settingsPaneCommand(c.pane, c.desktop,
                                      c.installed ? std::function<bool(const std::string&)>(all)
                                                  : std::function<bool(const std::string&)>(none)),
                  c.want);
    }
}

}  // namespace
}  // namespace velbrin::sys

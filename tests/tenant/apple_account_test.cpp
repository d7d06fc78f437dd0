/*
 * Tests reading property lists and the Apple account lookup built on them. The first two tests
 * feed XML, binary and malformed input to sys::plist::parse and check the JSON it yields or its
 * empty result. The third writes chosen fixtures into a fresh test home's Library/Preferences
 * folder. It then checks that TenantModel::macAppleId reads MobileMeAccounts.plist first and falls
 * back to the information cache, and that macHasAppleAccount agrees with whether macAppleId
 * returned a value at all.
 */
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "sys/plist.h"
#include "tenant/tenant_model.h"
#include "tenant_fixtures.h"

namespace velbrin::tenant {
namespace {

using nlohmann::json;
using namespace testdata;

// XML fixture values come back as plain JSON strings, booleans and integers, reached through
// nested dictionaries and arrays.
TEST(PropertyLists, BothFormsReadIntoJson) {
    auto xml = sys::plist::parse(fixtureText("prefs/MobileMeAccounts.xml.plist"));
    ASSERT_TRUE(xml);
    EXPECT_EQ((*xml)["Accounts"][0]["AccountID"], "lily@example.com");
    EXPECT_EQ((*xml)["Accounts"][0]["LoggedIn"], true);
    EXPECT_EQ((*xml)["Accounts"][0]["Services"][0]["Name"], "CLOUDDESKTOP");
    EXPECT_EQ((*xml)["Version"], 2);

    auto bin = sys::plist::parse(fixtureText("prefs/MobileMeAccounts.bin.plist"));
    ASSERT_TRUE(bin);
    const auto& a = (*bin)["Accounts"][0];
    EXPECT_EQ(a["AccountID"], "lily@example.com");
    // Data and dates keep a type of their own: neither reads as a string.
    EXPECT_EQ(a["AccountUUID"], json::binary({1, 2, 3, 4}));
    // dateText turns a date value into UTC text and gives nullopt for a value of any other type,
    // as the data member below shows.
    EXPECT_EQ(sys::plist::dateText(a["Created"]), "2024-05-01T08:30:00Z");
    EXPECT_FALSE(a["Created"].is_string());
    EXPECT_EQ(sys::plist::dateText(a["AccountUUID"]), std::nullopt);
    // Binary plists also carry negative integers and reals through unchanged.
    EXPECT_EQ(a["Count"], -3);
    EXPECT_EQ(a["Ratio"], 0.5);
}

TEST(PropertyLists, AnythingElseIsNone) {
    // Files that are not plists, or binary ones cut short, yield an empty result rather than
    // partial JSON.
    for (const char* name : {"prefs/not-a-plist.plist", "prefs/truncated.bin.plist"}) {
        EXPECT_FALSE(sys::plist::parse(fixtureText(name))) << name;
    }
    // Raw inputs: nothing, the bare binary header with no body, XML that is never closed, and four
    // zero bytes; each must fail.
    for (std::string bytes : {std::string(), std::string("bplist00"), std::string("<plist><dict><key>a</key>"),
                              std::string("\0\0\0\0", 4)}) {
        EXPECT_FALSE(sys::plist::parse(bytes)) << bytes;
    }
    // A path that cannot be read also gives an empty result.
    EXPECT_FALSE(sys::plist::readFile("/nonexistent/velbrin/x.plist"));
}

// Which files lie in ~/Library/Preferences, and what macAppleId makes of them.
TEST(MacAppleId, AccountsThenInformationCache) {
    // expected is nullopt when no Apple account is found, and an empty string when an account
    // exists but its identifier is missing or unreadable.
    struct Case {
        const char* accounts;   // fixture for MobileMeAccounts.plist, or null
        const char* infoCache;  // fixture for com.apple.appleaccount.informationcache.plist, or null
        std::optional<std::string> expected;
    };
    // A readable MobileMeAccounts.plist that lists an account decides alone, even when the cache
    // holds more. An empty or unreadable one defers to the information cache, whose in and out
    // fixtures give an account without an identifier, or none.
    const Case cases[] = {
        {"MobileMeAccounts.xml.plist", nullptr, "lily@example.com"},
        {"MobileMeAccounts.bin.plist", "informationcache-out.xml.plist", "lily@example.com"},
        {"MobileMeAccounts-noid.bin.plist", nullptr, ""},
        // An identifier that is not text gives "" like a missing one.
        {"MobileMeAccounts-dataid.xml.plist", nullptr, ""},
        {"MobileMeAccounts-dateid.xml.plist", nullptr, ""},
        {"MobileMeAccounts-noid.bin.plist", "informationcache-out.xml.plist", ""},  // the first file decides
        {"MobileMeAccounts-empty.xml.plist", "informationcache-in.bin.plist", ""},
        {"MobileMeAccounts-empty.xml.plist", "informationcache-out.xml.plist", std::nullopt},
        {"MobileMeAccounts-strings.xml.plist", "informationcache-in.bin.plist", ""},
        {nullptr, "informationcache-in.bin.plist", ""},
        {nullptr, "informationcache-out.xml.plist", std::nullopt},
        {nullptr, "informationcache-text.xml.plist", std::nullopt},
        {"not-a-plist.plist", "truncated.bin.plist", std::nullopt},
        {"not-a-plist.plist", "informationcache-in.bin.plist", ""},
        {nullptr, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh TestEnv per case gives an empty home, so files written for one case never reach
        // the next.
        testing::TestEnv t;
        const auto folder = t.env.files.homeDir() / "Library" / "Preferences";
        if (c.accounts) writeFile(folder / "MobileMeAccounts.plist", fixtureText(std::string("prefs/") + c.accounts));
        if (c.infoCache) {
            writeFile(folder / "com.apple.appleaccount.informationcache.plist",
                      fixtureText(std::string("prefs/") + c.infoCache));
        }
        // The label names both fixtures, with a dash for an absent file, so a failure shows which
        // pair broke.
        const std::string label =
            std::string(c.accounts ? c.accounts : "-") + " + " + (c.infoCache ? c.infoCache : "-");
        EXPECT_EQ(TenantModel::macAppleId(t.env), c.expected) << label;
        // An account counts as present exactly when macAppleId returns a value, even an empty one.
        EXPECT_EQ(TenantModel::macHasAppleAccount(t.env), c.expected.has_value()) << label;
    }
}

}  // namespace
}  // namespace velbrin::tenant

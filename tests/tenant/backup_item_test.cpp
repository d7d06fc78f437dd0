/*
 * Tests how BackupItem::read builds a backup record from a JSON object and how shortName trims the
 * computer name. Inputs start from base, which supplies the two identity keys, and with, which
 * overlays extra keys onto it. Each result is compared field by field or as a whole against an
 * expected BackupItem. The cases pin which inputs reject the item outright and which merely leave
 * a field unset.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "sys/iso8601.h"
#include "tenant/backup_item.h"

namespace velbrin::tenant {
namespace {

using nlohmann::json;

json base() {
    return {{"serial", "K0GY"}, {"computerName", "velbrin K0GY"}};
}

// json::update overwrites keys already present, so extra can also replace serial or computerName.
json with(json o, const json& extra) {
    o.update(extra);
    return o;
}

// Dereferences the parse result directly, so it is meant only for date texts known to parse.
async::WallTime utc(const char* text) {
    return *sys::parseInternetDateTime(text, false);
}

// serial and computerName must both be present as strings, and the input must be an object;
// otherwise read yields nothing.
TEST(BackupItemRead, IdentityIsRequiredEverythingElseIsLenient) {
    const json noItem[] = {
        json::object(),
        {{"serial", "K0GY"}},
        {{"computerName", "velbrin K0GY"}},
        {{"serial", 7}, {"computerName", "velbrin K0GY"}},
        {{"serial", "K0GY"}, {"computerName", nullptr}},
        json::array(),
        "K0GY",
    };
    // dump in the message shows which malformed input was accepted.
    for (const auto& o : noItem) EXPECT_FALSE(BackupItem::read(o)) << o.dump();

    // Odd types in the other keys read as "not there", never as no item.
    auto item = BackupItem::read(with(base(), {{"model", 3},
                                               {"latest", 20260101},
                                               {"sizeBytes", "12 GB"},
                                               {"osVersion", false},
                                               {"verified", "yes"},
                                               {"current", 1}}));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->serial, "K0GY");
    EXPECT_EQ(item->computerName, "velbrin K0GY");
    EXPECT_FALSE(item->model);
    // A latest that is not date text leaves latest at distantPast, the value read uses when no
    // date is found.
    EXPECT_EQ(item->latest, sys::distantPast());
    EXPECT_FALSE(item->sizeBytes);
    EXPECT_FALSE(item->osVersion);
    EXPECT_FALSE(item->verified);
    EXPECT_FALSE(item->current);
}

TEST(BackupItemRead, FieldRules) {
    struct Case {
        const char* name;
        json extra;
        BackupItem expected;
    };
    // The baseline every case starts from: identity fields only, with latest at distantPast.
    const BackupItem plain{.serial = "K0GY", .computerName = "velbrin K0GY", .latest = sys::distantPast()};
    // Copies the baseline and applies one change, so each expected value differs from plain only
    // in the fields the case names.
    auto expect = [&](auto change) {
        BackupItem b = plain;
        change(b);
        return b;
    };
    const Case cases[] = {
        {"nothing else", json::object(), plain},
        {"marketing model kept", {{"model", "Mac mini · M4"}}, expect([](BackupItem& b) {
             b.model = "Mac mini · M4";
         })},
        {"model identifier dropped", {{"model", "Mac16,10"}}, plain},
        {"latest with fraction", {{"latest", "2026-03-01T08:00:00.500Z"}}, expect([](BackupItem& b) {
             // Fractional seconds survive: .500 adds 500 milliseconds to the whole second.
             b.latest = utc("2026-03-01T08:00:00Z") + std::chrono::milliseconds(500);
         })},
        {"latest without fraction", {{"latest", "2026-03-01T08:00:00+08:00"}}, expect([](BackupItem& b) {
             // The offset is applied: 08:00 at +08:00 is midnight UTC.
             b.latest = utc("2026-03-01T00:00:00Z");
         })},
        {"createdAt when latest is missing", {{"createdAt", "2026-02-01T00:00:00Z"}}, expect([](BackupItem& b) {
             // createdAt stands in for latest only when latest is absent; the next case shows
             // latest winning when both are given.
             b.latest = utc("2026-02-01T00:00:00Z");
         })},
        {"latest wins over createdAt",
         {{"latest", "2026-03-01T00:00:00Z"}, {"createdAt", "2026-02-01T00:00:00Z"}},
         expect([](BackupItem& b) { b.latest = utc("2026-03-01T00:00:00Z"); })},
        {"unreadable date", {{"latest", "2026-03-01"}}, plain},
        {"size as integer", {{"sizeBytes", 123456789012}}, expect([](BackupItem& b) { b.sizeBytes = 123456789012; })},
        {"size as any number", {{"sizeBytes", 1.5e9}}, expect([](BackupItem& b) { b.sizeBytes = 1'500'000'000; })},
        {"os version", {{"osVersion", "15.3.1"}}, expect([](BackupItem& b) { b.osVersion = "15.3.1"; })},
        {"verified and current", {{"verified", true}, {"current", true}}, expect([](BackupItem& b) {
             b.verified = b.current = true;
         })},
        {"null members", {{"model", nullptr}, {"verified", nullptr}, {"sizeBytes", nullptr}}, plain},
    };
    // Each extra overlays base, so every case must still read; a null member counts as absent
    // rather than failing the item.
    for (const auto& c : cases) {
        auto item = BackupItem::read(with(base(), c.extra));
        ASSERT_TRUE(item) << c.name;
        // The whole-struct comparison uses BackupItem's equality, so any field set unexpectedly
        // fails the case.
        EXPECT_EQ(*item, c.expected) << c.name;
    }
}

// Only an exact, case-sensitive "velbrin " at the start is removed, space included. "velbrin "
// alone leaves "", while a missing space, a capital V or the word in the middle leaves the name as
// it is.
TEST(BackupItemRead, ShortNameDropsOnlyALeadingPrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {"velbrin K0GY", "K0GY"},         {"velbrin ", ""},
        {"velbrinK0GY", "velbrinK0GY"},   {"Lily 的 velbrin Mac", "Lily 的 velbrin Mac"},
        {"Velbrin K0GY", "Velbrin K0GY"}, {"", ""},
    };
    for (const auto& [name, shortName] : cases) {
        // serial is set, but the expected results depend on computerName alone.
        BackupItem b{.serial = "K0GY", .computerName = name};
        EXPECT_EQ(b.shortName(), shortName) << name;
    }
}

}  // namespace
}  // namespace velbrin::tenant

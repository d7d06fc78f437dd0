/*
 * Checks two version comparisons: newer, a yes-or-no test of whether the first string is a later
 * version than the second, and compareNumeric, a three-way order of dotted numeric strings.
 */
#include <gtest/gtest.h>

#include "update/version.h"

namespace velbrin::update {
namespace {

TEST(VersionTest, NewerComparesNumericComponents) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    // Each row asks whether a is newer than b. A trailing .0 makes neither side newer, and
    // malformed, signed, empty or overflowing components are held to the results listed.
    const Case cases[] = {
        {"1.10", "1.9", true},   {"1.9", "1.10", false},
        {"1.2.0", "1.2", false}, {"1.2", "1.2.0", false},
        {"1.2.x", "1.2", false}, {"2", "1.9.9", true},
        {"1..3", "1.2", true},   {"1.+3", "1.2", true},
        {"1.-1", "1", false},    {"1.2", "1.2", false},
        {"0.0.1", "0", true},    {"1", "0", true},
        {"", "0", false},        {"99999999999999999999.1", "0.1", false},
        {"1. 3", "1.2", false},  {"1.3a", "1.2", false},
        {"1.+-3", "1.-1", true}, {"1.++3", "1.-1", true},
        {"1.-3", "1.-4", true},
    };
    for (const auto& c : cases) EXPECT_EQ(newer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(VersionTest, NumericStringOrder) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Unlike newer, here an extra zero component orders after the shorter string (15.0 above 15),
    // and leading zeros do not count (14.05 equals 14.5).
    const Case cases[] = {
        {"14.9", "14.10", -1}, {"15.0", "15.1", -1},   {"15.0", "15.0", 0},  {"15.0", "15", 1}, {"15.0", "15.0.1", -1},
        {"15.3.1", "15.3", 1}, {"26.1", "99.2.1", -1}, {"14.05", "14.5", 0}, {"", "1", -1},     {"15.0", "15.0b", -1},
    };
    for (const auto& c : cases) {
        const int r = compareNumeric(c.a, c.b);
        // Only the sign is compared, so an r of 7 becomes 1 and an r of -2 becomes -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
}  // namespace velbrin::update

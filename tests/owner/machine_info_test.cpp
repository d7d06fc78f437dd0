/*
 * Checks how a machine record is read and shown. The size formatter and spec line turn raw numbers
 * into display text. The parsers read system_profiler JSON, processor-count strings and version
 * triples. The probe fills a MachineInfo from OwnerTest's recorded macOS tool answers or from a
 * Linux-like fixture tree under a host root. In these tests hardware fields come from
 * system_profiler, OS version and build from their own tools, and disk figures from no tool at
 * all, so disk figures are checked only by sign and order, never by value.
 */
#include <gtest/gtest.h>

#include "owner/machine_info.h"
#include "owner_test.h"
#include "sys/machine_facts.h"

namespace velbrin::owner::test {
namespace {

// The cases pin the rule: bytes are read in decimal GB. A count strictly above 0.85 of a nominal
// size shows that size; any other count is rounded to whole GB, halves away from zero. From 10^12
// bytes the unit is TB, and zero or negative gives "". For example, 494,384,795,648 bytes is about
// 494.4 GB, above 0.85 x 512 = 435.2, so it shows 512 GB. 217.6 GB equals 0.85 x 256, so it stays
// 218 GB. INT64_MAX divides to about 9223372.04 TB with no overflow.
TEST(MachineInfoSize, SnapsToNominalSizesAndRoundsHalvesAway) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, ""},
        {-1, ""},
        {1, "0 GB"},
        {60'000'000'000, "60 GB"},
        {108'800'000'000, "109 GB"},  // 0.85 x 128 is not strictly exceeded
        {108'900'000'000, "128 GB"},
        {128'000'000'000, "128 GB"},
        {128'000'000'001, "128 GB"},  // 128.000000001 rounds down, not to 256
        {217'600'000'000, "218 GB"},
        {245'000'000'000, "256 GB"},
        {494'384'795'648, "512 GB"},
        {600'500'000'000, "601 GB"},  // a half rounds away from zero
        {994'000'000'000, "1000 GB"},
        {999'999'999'999, "1000 GB"},
        {1'000'000'000'000, "1 TB"},
        {2'000'000'000'000, "2 TB"},
        {2'500'000'000'000, "3 TB"},
        {INT64_MAX, "9223372 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(MachineInfo::size(bytes), text) << bytes;
}

// specLine joins the non-empty parts with a middle dot. It drops each leading "Apple " word from
// the chip, even when repeated, and keeps a non-Apple chip whole. It formats diskTotal through
// size(), so 0 bytes adds nothing, and cuts the OS version to major.minor. So "14.6.1" gives
// "14.6", and the extra dots in "..13...2.9" give "13.2".
TEST(MachineInfoSpecLine, JoinsTheNonEmptyParts) {
    // Builds a record with only the four fields these cases vary; every other field keeps its
    // default.
    const auto make = [](std::string chip, std::string memory, std::int64_t disk, std::string os) {
        MachineInfo m;
        m.chip = std::move(chip);
        m.memory = std::move(memory);
        m.diskTotal = disk;
        m.osVersion = std::move(os);
        return m;
    };
    const std::pair<MachineInfo, const char*> cases[] = {
        {make("Apple M2 Pro", "16 GB", 500'000'000'000, "15.1"), "M2 Pro · 16 GB · 512 GB · 15.1"},
        {make("Apple M1", "8 GB", 245'000'000'000, "14.6.1"), "M1 · 8 GB · 256 GB · 14.6"},
        {make("", "", 0, ""), ""},
        {make("6-Core Intel Core i7", "", 0, "12"), "6-Core Intel Core i7 · 12"},
        {make("Apple Apple M3", "", 0, "..13...2.9"), "M3 · 13.2"},
        {make("", "32 GB", 2'000'000'000'000, ""), "32 GB · 2 TB"},
    };
    for (const auto& [m, line] : cases) EXPECT_EQ(m.specLine(), line) << line;
}

// Surrounding and repeated spaces are ignored and the last word is used. Its part before the first
// colon must be all digits, and a word with no colon is read whole. No word, an empty part or a
// non-digit gives 0: "  proc   12:8:4 " gives 12, "proc 8a:4" and "proc :4" give 0.
TEST(SystemProfiler, ProcessorCountIsTheNumberBeforeTheFirstColonOfTheLastWord) {
    const std::pair<const char*, int> cases[] = {
        {"proc 10:4:6", 10},      {"proc 8:4:4", 8}, {"8", 8},         {"proc", 0},    {"", 0},
        {"  proc   12:8:4 ", 12}, {"proc x:4", 0},   {"proc 8a:4", 0}, {"proc :4", 0},
    };
    for (const auto& [text, n] : cases) EXPECT_EQ(sys::parseProcessorCount(text), n) << text;
}

// Each fixture is a whole system_profiler document. The braces fill HardwareOverview in
// declaration order: name, model id, chip, processor count, memory text, serial, then the
// activation-lock flag.
TEST(SystemProfiler, ReadsTheHardwareOverview) {
    struct Case {
        const char* fixture;
        sys::HardwareOverview expected;
    };
    const Case cases[] = {
        {"system_profiler/mac_mini_m2_pro.json",
         {"Mac mini", "Mac14,12", "Apple M2 Pro", 10, "16 GB", "H7QXK0GY2M", false}},
        {"system_profiler/macbook_air_locked.json",
         {"MacBook Air", "MacBookAir10,1", "Apple M1", 8, "8 GB", "C02FX1ABQ6L4", true}},
        // Intel Macs have no chip_type and give number_processors as a JSON number.
        {"system_profiler/intel_mac_mini.json", {"Mac mini", "Macmini8,1", "", 0, "32 GB", "C07ZK1ABJYVX", false}},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::parseSystemProfiler(fixture(c.fixture)), c.expected) << c.fixture;
}

// Nothing comes back unless the text is an object whose SPHardwareDataType is a non-empty array
// that starts with an object; truncated JSON also gives nullopt. Once that shape holds, a field of
// the wrong type, such as a number for the name or a null chip, falls back to its default instead
// of failing the parse, and a disabled lock status leaves the flag false.
TEST(SystemProfiler, OtherShapesGiveNothingAndOddValuesTheirDefaults) {
    for (const char* text : {"", "garbage", "[]", "{}", R"({"SPHardwareDataType":{}})", R"({"SPHardwareDataType":[]})",
                             R"({"SPHardwareDataType":["x"]})", R"({"SPHardwareDataType":[{"machine_name":"Mac)"}) {
        EXPECT_EQ(sys::parseSystemProfiler(text), std::nullopt) << text;
    }
    auto hw = sys::parseSystemProfiler(
        R"({"SPHardwareDataType":[{"machine_name":7,"chip_type":null,"activation_lock_status":"activation_lock_disabled"}]})");
    ASSERT_TRUE(hw);
    EXPECT_EQ(*hw, sys::HardwareOverview{});
}

// A trailing newline is ignored and a missing minor counts as 0. A third part that is not wholly
// digits, like "8-beta", is dropped. Formatting always shows major.minor and adds the patch only
// when it is non-zero. Text with no leading number gives nullopt.
TEST(OsVersion, TripleDropsAZeroPatch) {
    const std::pair<const char*, const char*> cases[] = {
        {"15.0.0", "15.0"}, {"15.0", "15.0"}, {"14.6.1", "14.6.1"}, {"15\n", "15.0"}, {"13.7.8-beta", "13.7"},
    };
    for (const auto& [text, formatted] : cases) {
        auto v = sys::parseVersionTriple(text);
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(sys::formatVersionTriple(*v), formatted) << text;
    }
    EXPECT_EQ(sys::parseVersionTriple("Sonoma"), std::nullopt);
}

class ProbeTest : public OwnerTest {};

// OwnerTest's fixture host answers every tool load runs, so every hardware and OS field has an
// exact expected value.
TEST_F(ProbeTest, MacToolsFillTheRecord) {
    MachineInfo m = run(MachineInfo::load(env()));
    EXPECT_EQ(m.machineName, "Mac mini");
    EXPECT_EQ(m.modelId, "Mac14,12");
    EXPECT_EQ(m.chip, "Apple M2 Pro");
    EXPECT_EQ(m.cpuCores, 10);
    EXPECT_EQ(m.memory, "16 GB");
    EXPECT_EQ(m.serial, "H7QXK0GY2M");
    EXPECT_FALSE(m.activationLock);
    EXPECT_EQ(m.osVersion, "15.1");
    EXPECT_EQ(m.osBuild, "24B83");
    EXPECT_GT(m.diskTotal, 0);
    EXPECT_GE(m.diskTotal, m.diskFree);
}

// Both a missing answer and unreadable bytes make the hardware part fall back to the generic name,
// with no chip and no cores. OS version, build and disk still load, so a failing system_profiler
// does not blank the rest of the record.
TEST_F(ProbeTest, WithoutSystemProfilerOutputTheSystemFactsStillCome) {
    for (std::optional<std::string> output :
         {std::optional<std::string>(), std::optional<std::string>("\xFF{garbage")}) {
        te.tools.answer("/usr/sbin/system_profiler", {"SPHardwareDataType", "-json"}, output);
        MachineInfo m = run(MachineInfo::load(env()));
        EXPECT_EQ(m.machineName, "Mac");
        EXPECT_EQ(m.chip, "");
        EXPECT_EQ(m.cpuCores, 0);
        EXPECT_EQ(m.osVersion, "15.1");
        EXPECT_EQ(m.osBuild, "24B83");
        EXPECT_GT(m.diskTotal, 0);
    }
}

// probe is called directly here, without load and run. A runner that answers nothing yields a
// default record apart from the disk figures, which are copied into the expectation because they
// do not depend on any tool.
TEST_F(ProbeTest, NoToolAtAllLeavesTheDefaults) {
    testing::FakeTools silent;
    MachineInfo m = MachineInfo::probe(silent, env().config.hostRoot);
    MachineInfo expected;
    expected.diskTotal = m.diskTotal;
    expected.diskFree = m.diskFree;
    EXPECT_EQ(m, expected);
}

// The Linux path runs no tool, as the empty calls() shows. Name, model id, chip, core count,
// memory, serial and OS version are all read from files under the fixture host root, and the
// kernel release becomes the build.
TEST(LinuxProbe, ReadsDmiProcAndOsRelease) {
    testing::FakeTools noTools;
    MachineInfo m = MachineInfo::probe(noTools, std::filesystem::path(VELBRIN_TEST_FIXTURES) / "linux-host");
    EXPECT_EQ(m.machineName, "Mac mini");
    EXPECT_EQ(m.modelId, "Mac-7BA5B2DFE22DDD8C");
    EXPECT_EQ(m.chip, "Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz");
    EXPECT_EQ(m.cpuCores, 4);
    EXPECT_EQ(m.memory, "32 GB");  // 31.1 GiB usable of 32 installed
    EXPECT_EQ(m.serial, "C07ZK1ABJYVX");
    EXPECT_FALSE(m.activationLock);
    EXPECT_EQ(m.osVersion, "12");
    EXPECT_EQ(m.osBuild, "6.1.0-18-amd64");
    EXPECT_GT(m.diskTotal, 0);
    EXPECT_TRUE(noTools.calls().empty());
}

// With no DMI data the name comes from the device tree model string, and the fields this fixture
// gives no source for stay empty.
TEST(LinuxProbe, DeviceTreeNamesMachinesWithoutDmi) {
    testing::FakeTools noTools;
    MachineInfo m = MachineInfo::probe(noTools, std::filesystem::path(VELBRIN_TEST_FIXTURES) / "linux-arm-host");
    EXPECT_EQ(m.machineName, "Apple Mac mini (M1, 2020)");
    EXPECT_EQ(m.chip, "");
    EXPECT_EQ(m.cpuCores, 2);
    EXPECT_EQ(m.memory, "");
    EXPECT_EQ(m.osVersion, "");
}

}  // namespace
}  // namespace velbrin::owner::test

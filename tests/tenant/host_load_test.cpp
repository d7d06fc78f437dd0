/*
 * Checks the host-load parsers and Resources::read against fixture files and a fake host root. The
 * parsers turn /proc text, macOS tool output and hostname files into numbers or names.
 * Resources::read combines them into CPU share, memory and disk figures, and keeps the last CPU
 * tick sample in a caller-owned optional between calls. readsAs then decides whether two readings
 * differ at whole-percent precision.
 */
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "sys/host_load.h"
#include "tenant/resources.h"
#include "tenant_fixtures.h"

namespace velbrin::tenant {
namespace {

using testdata::fixtureText;
using testdata::writeFile;

TEST(HostLoadParsers, ProcStatSumsBusyAndIdleTicks) {
    auto ticks = sys::parseProcStat(fixtureText("host/proc_stat.txt"));
    ASSERT_TRUE(ticks);
    // Busy is the sum of four counters, 4705 + 356 + 584 + 277 = 5922, and total adds the two idle
    // ones: 5922 + 3699176 + 23060 = 3728158.
    EXPECT_EQ(ticks->busy, 4705u + 356 + 584 + 277);
    EXPECT_EQ(ticks->total, ticks->busy + 3699176 + 23060);
    // None of these has a usable aggregate cpu line: empty text, a per-core line only, an
    // aggregate line with two fields, and text with no cpu line at all.
    for (const char* bad : {"", "cpu0 1 2 3 4\n", "cpu  1 2\n", "garbage"})
        EXPECT_FALSE(sys::parseProcStat(bad)) << bad;
}

TEST(HostLoadParsers, MeminfoInUse) {
    auto m = sys::parseMeminfo(fixtureText("host/meminfo.txt"));
    // Sizes in the file are in kB and come back in bytes. Used is total minus the second figure,
    // 16303428 - 9742176 = 6561252 kB.
    EXPECT_EQ(m.total, 16303428ull * 1024);
    EXPECT_EQ(m.used, (16303428ull - 9742176) * 1024);
    auto old = sys::parseMeminfo(fixtureText("host/meminfo_old_kernel.txt"));
    // The old-kernel fixture is read differently: used is its total less four other fields,
    // 2048000 - 960000 = 1088000 kB.
    EXPECT_EQ(old.used, (2048000ull - 512000 - 128000 - 256000 - 64000) * 1024);
    auto none = sys::parseMeminfo("MemFree: 5 kB\n");
    // Without a total there is nothing to measure against, so both fields stay zero even though a
    // free figure is present.
    EXPECT_FALSE(none.total || none.used);
}

TEST(HostLoadParsers, MacToolOutput) {
    // Pages count as 16384 bytes: 375179 - 7071 + 122473 + 240893 = 731474 pages, or 11984470016
    // bytes, which is the figure Resources::read reports below.
    EXPECT_EQ(sys::parseVmStatUsedBytes(fixtureText("host/vm_stat.txt")), (375179ull - 7071 + 122473 + 240893) * 16384);
    std::string noCompressor = fixtureText("host/vm_stat.txt");
    // Cutting the text at the compressor line drops that line and all after it, and without that
    // count no used figure is given at all.
    noCompressor.erase(noCompressor.find("Pages occupied by compressor"));
    EXPECT_FALSE(sys::parseVmStatUsedBytes(noCompressor));
    EXPECT_FALSE(sys::parseVmStatUsedBytes("Pages free: 3942.\n"));

    // sysctl output is accepted either as a bare number or after a "name: " prefix; empty or
    // non-numeric text gives nullopt.
    const std::pair<const char*, std::optional<std::uint64_t>> sysctl[] = {
        {"17179869184\n", 17179869184ull},
        {"hw.memsize: 17179869184\n", 17179869184ull},
        {"", std::nullopt},
        {"hw.memsize: unknown", std::nullopt}};
    for (const auto& [text, expected] : sysctl) EXPECT_EQ(sys::parseSysctlNumber(text), expected) << text;
}

TEST(HostLoadParsers, ComputerNamePrefersThePrettyName) {
    testing::TestEnv t;
    const auto root = t.env.config.hostRoot;
    // Each file written below takes priority over the ones before it. With no file the name is
    // empty, the kernel hostname is the fallback, etc/hostname beats it, and the pretty name in
    // etc/machine-info beats both; trailing newlines are dropped.
    EXPECT_EQ(sys::computerName(root), "");
    writeFile(root / "proc/sys/kernel/hostname", "kernel-name\n");
    EXPECT_EQ(sys::computerName(root), "kernel-name");
    writeFile(root / "etc/hostname", "mini-4827\n");
    EXPECT_EQ(sys::computerName(root), "mini-4827");
    writeFile(root / "etc/machine-info", fixtureText("host/machine-info"));
    EXPECT_EQ(sys::computerName(root), "velbrin 4827");
}

// The computer name is shown as the machine's name: bytes that are not UTF-8,
// in either file, become U+FFFD as the file is read.
TEST(HostLoadParsers, ComputerNameIsValidUtf8) {
    const std::pair<std::string, std::string> prettyNames[] = {
        {"PRETTY_HOSTNAME=\"caf\xe9 mini\"\n", "caf\uFFFD mini"},
        {"PRETTY_HOSTNAME=mini\\\xe4\xb8\n", "mini\uFFFD"},
        {"PRETTY_HOSTNAME='\xf0\x9f\x8d\x8e mini'\n", "\xf0\x9f\x8d\x8e mini"},
        {"PRETTY_HOSTNAME=\xed\xa0\x80\n", "\uFFFD\uFFFD\uFFFD"},
    };
    // Each machine-info line, whether double-quoted, single-quoted, backslash-escaped or bare,
    // must come back with its invalid bytes replaced as the expected text shows. Valid multi-byte
    // text passes through untouched.
    for (const auto& [file, expected] : prettyNames) EXPECT_EQ(sys::parseMachineInfoPrettyName(file), expected) << file;

    testing::TestEnv t;
    const auto root = t.env.config.hostRoot;
    writeFile(root / "etc/hostname", "mini-\xff\n");
    // The plain hostname file goes through the same replacement, and its trailing newline is still
    // trimmed.
    EXPECT_EQ(sys::computerName(root), "mini-\uFFFD");
}

TEST(ResourcesRead, CpuShareBetweenSamples) {
    testing::TestEnv t;
    const auto proc = t.env.config.hostRoot / "proc";
    writeFile(proc / "meminfo", fixtureText("host/meminfo.txt"));
    std::optional<Resources::CpuSample> previous;

    writeFile(proc / "stat", fixtureText("host/proc_stat.txt"));
    auto first = Resources::read(t.env, previous);
    // Memory comes from the meminfo fixture. Disk figures come from the filesystem that holds the
    // host root, so only their bounds are checked.
    EXPECT_EQ(first.cpu, 0) << "the first sample has nothing to compare with";
    EXPECT_EQ(first.memTotal, 16303428.0 * 1024);
    EXPECT_EQ(first.memUsed, (16303428.0 - 9742176) * 1024);
    EXPECT_GT(first.diskTotal, 0);
    EXPECT_LE(first.diskUsed, first.diskTotal);

    writeFile(proc / "stat", fixtureText("host/proc_stat_later.txt"));
    // The later sample is {7922, 3732158}. Busy rose by 2000 and total by 3732158 - 3728158 =
    // 4000, so the share is 2000 / 4000 = 0.5.
    EXPECT_DOUBLE_EQ(Resources::read(t.env, previous).cpu, 2000.0 / 4000.0);

    // Unreadable counters leave the stored sample alone.
    std::filesystem::remove(proc / "stat");
    EXPECT_EQ(Resources::read(t.env, previous).cpu, 0);
    // The stored sample is still the later one, read two steps earlier.
    EXPECT_EQ(previous, (Resources::CpuSample{7922, 7922 + 3701176 + 23060}));

    // Counters that went backwards read 0 once, then count from there.
    writeFile(proc / "stat", fixtureText("host/proc_stat.txt"));
    // Going back to the first fixture lowers both counters. The read reports 0 and keeps the lower
    // sample, so the next step forward gives 0.5 again.
    EXPECT_EQ(Resources::read(t.env, previous).cpu, 0);
    writeFile(proc / "stat", fixtureText("host/proc_stat_later.txt"));
    EXPECT_DOUBLE_EQ(Resources::read(t.env, previous).cpu, 0.5);
}

TEST(ResourcesRead, WithoutProcMemoryComesFromMacTools) {
    testing::TestEnv t;
    t.tools.answer("/usr/bin/vm_stat", {}, fixtureText("host/vm_stat.txt"));
    t.tools.answer("/usr/sbin/sysctl", {"-n", "hw.memsize"}, "17179869184\n");
    std::optional<Resources::CpuSample> previous;
    auto r = Resources::read(t.env, previous);
    // 11984470016 is the vm_stat page count times 16384; the total comes from sysctl hw.memsize.
    EXPECT_EQ(r.memUsed, 11984470016.0);
    EXPECT_EQ(r.memTotal, 17179869184.0);
    EXPECT_EQ(r.cpu, 0);
    // Without /proc/stat no CPU sample is taken, so the share is 0 and previous stays empty.
    EXPECT_FALSE(previous);

    testing::TestEnv bare;  // no proc, no tools answering, no host root on disk
    auto nothing = Resources::read(bare.env, previous);
    // With no source answering, every field keeps its default value.
    EXPECT_EQ(nothing, Resources{});
}

// The resources card shows whole percentages: a sample that reads the same is no change.
TEST(ResourcesReadsAs, OnlyAnotherWholePercentageIsAChange) {
    // Base reads as 12% CPU, 50% memory and 20% disk.
    const Resources base{.cpu = 0.12, .memUsed = 8e9, .memTotal = 16e9, .diskUsed = 100e9, .diskTotal = 500e9};
    const auto with = [&](auto change) {
        Resources r = base;
        change(r);
        return r;
    };
    // Each case changes one field of base. 0.1249 still shows 12%, 4096 bytes off 100e9 of 500e9
    // stays at 20%, and 8.2e9 of 16e9 is 51.25%, which shows 51%. A zero memory total shows 0%
    // against base's 50%.
    const struct {
        const char* name;
        Resources other;
        bool same;
    } cases[] = {
        {"itself", base, true},
        {"cpu moved under half a percent", with([](Resources& r) { r.cpu = 0.1249; }), true},
        {"cpu moved to 13%", with([](Resources& r) { r.cpu = 0.13; }), false},
        {"a few free bytes more", with([](Resources& r) { r.diskUsed -= 4096; }), true},
        {"memory at 51%", with([](Resources& r) { r.memUsed = 8.2e9; }), false},
        {"no memory total reads 0%", with([](Resources& r) { r.memTotal = 0; }), false},
    };
    for (const auto& c : cases) EXPECT_EQ(base.readsAs(c.other), c.same) << c.name;
    // A zero total reads as 0% whatever is used, so one used byte over no total matches the
    // all-zero reading.
    EXPECT_TRUE(Resources{}.readsAs(Resources{.memUsed = 1, .memTotal = 0})) << "0% either way";
}

}  // namespace
}  // namespace velbrin::tenant

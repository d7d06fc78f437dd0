/*
 * Tests the text the tenant interface shows: Fmt's byte sizes, remaining time, elapsed time and
 * calendar dates, BackupRowState's choice of backup row, and the host, trial and web helpers in
 * labels. Clock-dependent cases run under AsyncTest, whose loop sets the wall clock, and build
 * local dates with sys::fromLocal. Status-dependent cases decode a minimal status document into
 * the TenantModel held by LabelsTest, changing only the keys each case needs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "support/async_test.h"
#include "support/test_env.h"
#include "sys/local_time.h"
#include "tenant/backup_row_state.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "tenant_fixtures.h"

namespace velbrin::tenant {
namespace {

using namespace std::chrono_literals;
using S = AgentStatus;

// Sizes use powers of 1000, round to the nearest unit and never go below 1 MB: 1,500,000 becomes 2
// MB, while zero and negative sizes show 1 MB.
TEST(FmtBytes, DecimalUnits) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "1 MB"},
        {-5, "1 MB"},
        {1'400'000, "1 MB"},
        {1'500'000, "2 MB"},
        {2'499'999, "2 MB"},
        {999'999'999, "1000 MB"},
        {1'000'000'000, "1 GB"},
        {1'500'000'000, "2 GB"},
        {999'400'000'000, "999 GB"},
        {999'999'999'999, "1000 GB"},
        {1'000'000'000'000, "1 TB"},
        {1'500'000'000'000, "1.5 TB"},
        {1'040'000'000'000, "1.0 TB"},
        {2'000'000'000'000, "2 TB"},
    };
    // The unit is picked before rounding, so 999,999,999 reads 1000 MB rather than 1 GB. Terabytes
    // keep one decimal unless the size is whole, so 1.04 TB reads 1.0 TB while 2 TB stays 2 TB.
    for (const auto& [n, text] : cases) EXPECT_EQ(Fmt::bytes(n), text) << n;
}

// From one day up the text shows days and hours, below a day hours and minutes, and below an hour
// minutes only. Parts are truncated, so 3,599.9 seconds is 59 minutes, and negative or NaN seconds
// read as 0 minutes.
TEST(FmtLeft, DaysHoursMinutes) {
    const std::pair<double, const char*> cases[] = {
        {86'399, "23 小时 59 分"},
        {86'400, "1 天 0 小时"},
        {2 * 86'400 + 3 * 3'600 + 4 * 60 + 5, "2 天 3 小时"},
        {5 * 3'600 + 12 * 60 + 59.9, "5 小时 12 分"},
        {3'600, "1 小时 0 分"},
        {3'599.9, "59 分"},
        {59, "0 分"},
        {-5, "0 分"},
        {NAN, "0 分"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(Fmt::left(s), text) << s;
}

class FmtClockTest : public testing::AsyncTest {
protected:
    // Makes the wall clock read this local time.
    void nowIs(async::WallTime t) { loop.jumpWall(std::chrono::duration_cast<async::Duration>(t - async::now())); }
};

TEST_F(FmtClockTest, Ago) {
    // Anything under 60 seconds, and any time in the future, counts as just now. After that come
    // whole minutes, then whole hours from 3600 seconds, with no switch to days even at 72 hours.
    const std::pair<async::Duration, const char*> cases[] = {
        {-10min, "刚刚"},
        {0s, "刚刚"},
        {59s, "刚刚"},
        {60s, "1 分钟前"},
        {3'599s, "59 分钟前"},
        {3'600s, "1 小时前"},
        {72h, "72 小时前"},
        // Whole seconds are truncated, never rounded up.
        {59'600ms, "刚刚"},
        {3'599'700ms, "59 分钟前"},
    };
    for (const auto& [elapsed, text] : cases) EXPECT_EQ(Fmt::ago(async::now() - elapsed), text) << elapsed.count();
}

TEST_F(FmtClockTest, WhenAndBackupTimeReadTheLocalCalendar) {
    // Now is 23:50 on 19 November, so 20 November is tomorrow and 21 November is neither.
    nowIs(sys::fromLocal(2026, 11, 19, 23, 50));
    struct Case {
        async::WallTime date;
        const char* when;
        const char* backupTime;
    };
    // when names today and tomorrow, and otherwise gives month and day without padding, even
    // across a year. backupTime names only today, and otherwise gives a zero-padded MM-DD. Both
    // show a 24-hour time.
    const Case cases[] = {
        {sys::fromLocal(2026, 11, 19, 8, 30), "今天 08:30", "今天 08:30"},
        {sys::fromLocal(2026, 11, 19, 23, 59), "今天 23:59", "今天 23:59"},
        {sys::fromLocal(2026, 11, 20, 0, 5), "明天 00:05", "11-20 00:05"},
        {sys::fromLocal(2026, 11, 20, 23, 59), "明天 23:59", "11-20 23:59"},
        {sys::fromLocal(2026, 11, 21, 0, 0), "11 月 21 日 00:00", "11-21 00:00"},
        {sys::fromLocal(2026, 11, 18, 9, 0), "11 月 18 日 09:00", "11-18 09:00"},
        {sys::fromLocal(2027, 1, 5, 9, 5), "1 月 5 日 09:05", "01-05 09:05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fmt::when(c.date), c.when);
        EXPECT_EQ(Fmt::backupTime(c.date), c.backupTime);
    }
    // Only minutes away, but past midnight: tomorrow.
    nowIs(sys::fromLocal(2026, 11, 19, 23, 58));
    // Three minutes after 23:58 is 00:01 on the next calendar day.
    EXPECT_EQ(Fmt::when(async::now() + 3min), "明天 00:01");
}

// Builds a mount; a migration is attached only when a migration state is passed.
S::LocalMount mount(const std::string& state, std::optional<S::Backup> backup,
                    std::optional<std::string> migration = std::nullopt) {
    S::LocalMount m{.state = state, .backup = std::move(backup)};
    if (migration) m.migration = S::Migration{migration};
    return m;
}

S::Backup on(std::optional<std::string> state, std::optional<std::string> error = {},
             std::optional<std::string> code = {}, bool lastSuccess = false) {
    S::Backup b{.enabled = true, .state = std::move(state), .error = std::move(error), .errorCode = std::move(code)};
    // The epoch serves as a value marking a past success.
    if (lastSuccess) b.lastSuccess = async::WallTime{};
    return b;
}

// Case names carry the rule number, and the first rule that matches decides the row. For example,
// an enabled backup on a connecting mount is paused even with a found item, and an enabled backup
// outranks a finished migration.
TEST(BackupRowStateOf, FirstMatchingRow) {
    const BackupItem found{.serial = "C02X", .computerName = "velbrin C02X", .verified = true};
    struct Case {
        const char* name;
        std::optional<S::LocalMount> lm;
        bool withFound;
        const char* key;
    };
    // A disabled backup still in state checking, for the rule that reports checking even when
    // backup is off.
    const S::Backup off{.enabled = false, .state = "checking"};
    const Case cases[] = {
        {"1 enabled, not mounted", mount("connecting", on("running")), true, "paused"},
        {"2 held", mount("mounted", on("held")), false, "held"},
        {"3 checking", mount("mounted", on("checking")), false, "checking"},
        {"4 running", mount("mounted", on("running")), false, "run"},
        {"5 local_ code wins over 连不上", mount("mounted", on("failed", "连不上你的电脑", "local_x")), false, "need"},
        {"6 retrying", mount("mounted", on("failed", "备份盘忙，正在重试")), false, "checking"},
        {"7 no connection", mount("mounted", on("failed", "连不上备份盘")), false, "noconn"},
        {"8 other failure", mount("mounted", on("failed", "磁盘满了", "disk_full")), false, "fail"},
        {"8 failure without text", mount("mounted", on("failed")), false, "fail"},
        {"9 never done", mount("mounted", on("idle")), false, "first"},
        {"9 no state", mount("mounted", on(std::nullopt)), false, "first"},
        {"10 done before", mount("mounted", on("idle", {}, {}, true)), false, "on"},
        {"enabled beats migdone and found", mount("mounted", on("idle", {}, {}, true), "done"), true, "on"},
        {"11 disabled but checking", mount("mounted", off), true, "checking"},
        {"12 migration done", mount("mounted", S::Backup{.enabled = false}, "done"), true, "migdone"},
        {"12 without a backup record", mount("mounted", std::nullopt, "done"), false, "migdone"},
        {"13 found", mount("mounted", std::nullopt, "running"), true, "found"},
        {"13 found, backup switched off", mount("unreachable", S::Backup{.enabled = false}), true, "found"},
        {"14 nothing", mount("mounted", std::nullopt), false, "off"},
        {"14 no local mount", std::nullopt, true, "off"},
    };
    for (const auto& c : cases) {
        // name() yields the row key; the found item is passed only for cases that set withFound.
        EXPECT_EQ(BackupRowState::of(c.lm, c.withFound ? std::optional<BackupItem>(found) : std::nullopt).name(), c.key)
            << c.name;
    }
}

class LabelsTest : public testing::AsyncTest {
protected:
    // HostLabel::demo is static, so each test resets it to keep the override from reaching later
    // tests.
    ~LabelsTest() override { HostLabel::demo.reset(); }
    void rental(std::optional<std::string> kind, bool withRental = true) {
        auto doc = testdata::minimalStatus();
        // A missing kind becomes JSON null; withRental false leaves the rental key out of the
        // document.
        if (withRental) doc["rental"] = {{"status", "active"}, {"kind", kind ? nlohmann::json(*kind) : nullptr}};
        model.setStatus(AgentStatus::decode(doc));
    }
    testing::TestEnv t;
    TenantModel model{t.env};
};

TEST_F(LabelsTest, HostLabelJoinsNameAndCity) {
    // With no status and no host files the label is empty.
    EXPECT_EQ(HostLabel::text(model), "");
    auto doc = testdata::minimalStatus();
    doc["city"] = "东京";
    model.setStatus(AgentStatus::decode(doc));
    EXPECT_EQ(HostLabel::text(model), "东京");
    // The name comes from etc/hostname under the host root, trailing newline dropped, and is
    // joined to the city with a middle dot.
    testdata::writeFile(t.env.config.hostRoot / "etc/hostname", "mini-4827\n");
    EXPECT_EQ(HostLabel::text(model), "mini-4827 · 东京");
    // PRETTY_HOSTNAME in etc/machine-info, with its quotes removed, outranks the plain hostname.
    testdata::writeFile(t.env.config.hostRoot / "etc/machine-info",
                        "ICON_NAME=computer\nPRETTY_HOSTNAME='velbrin 4827'\n");
    EXPECT_EQ(HostLabel::text(model), "velbrin 4827 · 东京");
    // An empty city, and then no status at all, leave just the name.
    doc["city"] = "";
    model.setStatus(AgentStatus::decode(doc));
    EXPECT_EQ(HostLabel::text(model), "velbrin 4827");
    model.setStatus(std::nullopt);
    EXPECT_EQ(HostLabel::text(model), "velbrin 4827");

    // demo replaces the whole label text, while name still reads the file and unescapes the inner
    // quotes.
    HostLabel::demo = "velbrin 4827 · 东京";
    testdata::writeFile(t.env.config.hostRoot / "etc/machine-info", "PRETTY_HOSTNAME=\"Lily's \\\"Mac\\\"\"\n");
    EXPECT_EQ(HostLabel::text(model), "velbrin 4827 · 东京");
    EXPECT_EQ(HostLabel::name(t.env), "Lily's \"Mac\"");
}

TEST_F(LabelsTest, TrialAndIdentityFill) {
    struct Case {
        std::optional<std::string> kind;
        bool withRental;
        bool trial;
        IdFill fill;
    };
    // Only the exact lowercase kind trial counts as a trial, and week maps to idWeek. Any other
    // kind, a null kind, no rental or no status maps to idMonth.
    const Case cases[] = {
        {"trial", true, true, IdFill::idTrial},       {"week", true, false, IdFill::idWeek},
        {"month", true, false, IdFill::idMonth},      {"Trial", true, false, IdFill::idMonth},
        {std::nullopt, true, false, IdFill::idMonth}, {std::nullopt, false, false, IdFill::idMonth},
    };
    for (const auto& c : cases) {
        rental(c.kind, c.withRental);
        EXPECT_EQ(isTrial(model), c.trial) << c.kind.value_or("-");
        EXPECT_EQ(idFill(model), c.fill) << c.kind.value_or("-");
    }
    model.setStatus(std::nullopt);
    EXPECT_FALSE(isTrial(model));
    EXPECT_EQ(idFill(model), IdFill::idMonth);
}

TEST_F(LabelsTest, OpenWebUsesTheWebOrigin) {
    openWeb(t.env, "/terms");
    openWeb(t.env, "/help/local");
    // The test workspace records each opened URL; each path is appended to the web origin, in call
    // order.
    EXPECT_EQ(t.workspace.urls,
              (std::vector<std::string>{"https://velbrin.example/terms", "https://velbrin.example/help/local"}));
}

}  // namespace
}  // namespace velbrin::tenant

/*
 * Tests for OSUpgrade and OSUpgradeToast. OSUpgrade keeps the last report from the agent's
 * /os/upgrade endpoint and derives progress, download line, countdown and clock texts from it. It
 * also polls on a cadence set by the state and calls a toast sync hook. OSUpgradeToast decides
 * whether the toast window shows and what it says. The fixture points the agent base at a
 * TestServer whose queued answers are served in order, builds the upgrade with 15.0 as this
 * machine's version, and counts syncs. Time runs on the async test loop's virtual clock, and clock
 * texts use a POSIX zone set for one test's scope.
 */
#include <gtest/gtest.h>

#include <limits>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/async_test.h"
#include "support/raw_server.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "sys/iso8601.h"
#include "update/os_upgrade.h"
#include "update/os_upgrade_toast.h"

namespace velbrin::update {
namespace {

using namespace std::chrono_literals;

// A fixed zone for the clock texts; POSIX form, so no zone database is needed.
class ScopedTimeZone {
public:
    // Saves any current TZ, sets the new one and calls tzset so local-time conversions use it. In
    // POSIX form CST-8 means eight hours east of UTC.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = ::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Restores the saved TZ, or unsets it when there was none, then calls tzset again so later
    // tests see the old zone.
    ~ScopedTimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

class OSUpgradeTest : public testing::AsyncTest {
protected:
    OSUpgradeTest() {
        t.env.config.agentBase = server.base();
        upgrade.setToastSync([this] { ++syncs; });
    }

    void agentSays(const std::string& body) { server.answer("GET", "/os/upgrade", 200, body); }
    // Turns a possibly fractional or negative seconds offset into a wall time on the loop's clock.
    // duration_cast truncates to the wall clock's tick.
    async::WallTime at(double seconds) const {
        return loop.wallNow() +
               std::chrono::duration_cast<async::WallTime::duration>(std::chrono::duration<double>(seconds));
    }

    testing::TestEnv t;
    testing::TestServer server;
    OSUpgrade upgrade{t.env, "15.0"};
    int syncs = 0;
};

// Each row is applied to the same upgrade. Fields a row leaves unset come out at their defaults,
// so apply replaces the whole report.
TEST_F(OSUpgradeTest, DerivedValues) {
    struct Row {
        const char* name;
        OSUpgradeReport report;
        std::optional<double> fraction;
        std::string downloadLine;
        bool active;
    };
    // The fraction is downloaded / total when total is positive, else the percent: 42 reads as 42
    // per cent and 0.42 as a fraction. It is capped at 1. Small amounts keep one decimal, while
    // 12.3 and 25.4 GB read 12 and 25. Speed shows only when positive, and huge or infinite speeds
    // are capped. A lowercase state match decides active.
    const Row rows[] = {
        {"nothing known", {}, std::nullopt, "已下载 0.0 GB", false},
        {"bytes and speed",
         {.state = "downloading", .downloaded = 1'500'000'000, .total = 12'300'000'000, .speed = 8'300'000},
         1.5 / 12.3,
         "已下载 1.5 / 12 GB · 8.3 MB/s",
         true},
        {"percentage", {.state = "requested", .percent = 42}, 0.42, "已下载 0.0 GB", true},
        {"fraction", {.state = "downloaded", .percent = 0.42}, 0.42, "已下载 0.0 GB", true},
        {"total 0 without percent",
         {.state = "ready", .downloaded = 5, .total = 0},
         std::nullopt,
         "已下载 0.0 / 0.0 GB",
         true},
        {"total 0 falls back to percent",
         {.state = "installing", .percent = 7, .total = 0},
         0.07,
         "已下载 0.0 / 0.0 GB",
         true},
        {"more than the total is capped",
         {.state = "downloading", .downloaded = 30'000'000'000, .total = 25'000'000'000},
         1.0,
         "已下载 30 / 25 GB",
         true},
        {"large amounts are whole",
         {.state = "done", .downloaded = 25'400'000'000, .speed = 12'340'000},
         std::nullopt,
         "已下载 25 GB · 12 MB/s",
         false},
        {"zero speed is not shown",
         {.state = "failed", .downloaded = 900'000'000, .speed = 0},
         std::nullopt,
         "已下载 0.9 GB",
         false},
        {"states compare exactly", {.state = "Ready"}, std::nullopt, "已下载 0.0 GB", false},
        {"a speed past any real one is capped",
         {.state = "downloading", .speed = 1e300},
         std::nullopt,
         "已下载 0.0 GB · 1000000000000000 MB/s",
         true},
        {"an infinite speed too",
         {.state = "downloading", .speed = std::numeric_limits<double>::infinity()},
         std::nullopt,
         "已下载 0.0 GB · 1000000000000000 MB/s",
         true},
    };
    for (const auto& r : rows) {
        upgrade.apply(r.report);
        ASSERT_EQ(upgrade.fraction().has_value(), r.fraction.has_value()) << r.name;
        if (r.fraction) EXPECT_NEAR(*upgrade.fraction(), *r.fraction, 1e-9) << r.name;
        EXPECT_EQ(upgrade.downloadLine(), r.downloadLine) << r.name;
        EXPECT_EQ(upgrade.active(), r.active) << r.name;
    }
}

// The countdown is minutes:seconds, without wrapping into hours (4500 s reads 75:00). Seconds are
// truncated (90.9 reads 1:30), and a past or missing deadline reads 0:00.
TEST_F(OSUpgradeTest, DeadlineTexts) {
    ScopedTimeZone zone("CST-8");
    struct Row {
        std::optional<double> deadlineIn;  // seconds from now
        std::string countdown;
    };
    const Row rows[] = {{125, "2:05"}, {4500, "75:00"}, {90.9, "1:30"},
                        {0.5, "0:00"}, {-10, "0:00"},   {std::nullopt, "0:00"}};
    for (const auto& r : rows) {
        upgrade.apply({.state = "ready", .deadline = r.deadlineIn ? std::optional(at(*r.deadlineIn)) : std::nullopt});
        EXPECT_EQ(upgrade.countdown(loop.wallNow()), r.countdown) << r.countdown;
    }
    // The loop's clock starts at 2026-11-20T00:00:00Z, 08:00 in UTC+8.
    upgrade.apply({.state = "ready", .deadline = at(30 * 60 + 59)});
    EXPECT_EQ(upgrade.atTime(), "08:30");
    upgrade.apply({.state = "ready"});
    EXPECT_EQ(upgrade.atTime(), "");
}

// older(v) holds when v is newer than this machine's 15.0, comparing numerically part by part:
// 14.10 is newer than 14.9, and 15 equals 15.0. A missing version is not newer.
TEST_F(OSUpgradeTest, OlderAndShortVersions) {
    EXPECT_TRUE(upgrade.older("15.1"));
    EXPECT_TRUE(upgrade.older("15.0.1"));
    EXPECT_FALSE(upgrade.older(std::nullopt));
    EXPECT_FALSE(upgrade.older("15.0"));
    EXPECT_FALSE(upgrade.older("15"));
    EXPECT_FALSE(upgrade.older("14.9"));
    EXPECT_TRUE(OSUpgrade(t.env, "14.9").older("14.10"));

    // shortOS keeps the first two non-empty parts, so 15.3.1 and ..15..3.1 both give 15.3, and a
    // single part stays as it is.
    const std::pair<const char*, const char*> shorts[] = {
        {"15.3.1", "15.3"}, {"99.2.1", "99.2"}, {"15", "15"}, {"", ""}, {"..15..3.1", "15.3"}};
    for (const auto& [in, out] : shorts) EXPECT_EQ(shortOS(in), out) << in;
}

// A system_profiler file under the host root marks a Mac, whose version comes from sw_vers
// -productVersion without its newline. A .0 third part is dropped and a non-zero one kept.
// Elsewhere VERSION_ID is read from etc/os-release, quoted or not.
TEST_F(OSUpgradeTest, HereIsTheMacVersionTripleOrTheLinuxRelease) {
    namespace fs = std::filesystem;
    struct Row {
        bool mac;
        const char* text;  // sw_vers output on a Mac, os-release on Linux
        const char* here;
    };
    const Row rows[] = {
        {true, "15.0.0\n", "15.0"},
        {true, "15.3.1\n", "15.3.1"},
        {true, "14.5\n", "14.5"},
        {false, "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "12"},
        {false, "VERSION_ID=22.04\n", "22.04"},
        {false, "VERSION_ID=\"15.3.1\"\n", "15.3.1"},
    };
    const fs::path host = t.env.config.hostRoot;
    for (const auto& r : rows) {
        // The host root is cleared before each row, so one row's files can't change the platform
        // chosen for the next.
        fs::remove_all(host);
        if (r.mac) {
            fs::create_directories(host / "usr/sbin");
            std::ofstream(host / "usr/sbin/system_profiler") << "";
            t.tools.answer("/usr/bin/sw_vers", {"-productVersion"}, r.text);
        } else {
            fs::create_directories(host / "etc");
            std::ofstream(host / "etc/os-release") << r.text;
        }
        EXPECT_EQ(OSUpgrade::systemVersion(t.env), r.here) << r.text;
    }
}

// Unknown keys are ignored, and deadlines parse with or without fractional seconds. A whole-valued
// 3.0 is accepted for downloaded. The last row shows that a field of the wrong type, a non-whole
// 1.5, a null or an unreadable deadline all stay at their defaults.
TEST_F(OSUpgradeTest, AgentAnswerIsReadLeniently) {
    struct Row {
        const char* body;
        OSUpgradeReport expected;
    };
    const auto fractional = *sys::parseInternetDateTime("2026-11-20T01:02:03.250Z", true);
    const auto whole = *sys::parseInternetDateTime("2026-11-20T01:02:03Z", false);
    const Row rows[] = {
        {R"({})", {}},
        {R"({"state":"downloading","target":"15.3.1","percent":12.5,"downloaded":100,"total":2000,
             "speed":1.5,"failure":"x","deadline":"2026-11-20T01:02:03.250Z","extra":true})",
         {.state = "downloading",
          .target = "15.3.1",
          .percent = 12.5,
          .downloaded = 100,
          .total = 2000,
          .speed = 1.5,
          .failure = "x",
          .deadline = fractional}},
        {R"({"state":"ready","deadline":"2026-11-20T01:02:03Z","downloaded":3.0})",
         {.state = "ready", .downloaded = 3, .deadline = whole}},
        {R"({"state":5,"target":15,"percent":"12","downloaded":1.5,"total":"9","speed":null,"deadline":"tomorrow"})",
         {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(OSUpgradeReport::fromJson(nlohmann::json::parse(r.body)), r.expected) << r.body;
}

// Three answers are queued: the same document twice, then an array. The subscription handle is
// held in sub for the whole test.
TEST_F(OSUpgradeTest, RefreshStoresTheAnswerAndSyncsTheToast) {
    agentSays(R"({"state":"downloading","percent":10})");
    agentSays(R"({"state":"downloading","percent":10})");
    agentSays(R"(["not an object"])");
    int wakes = 0;
    auto sub = upgrade.subscribe([&] { ++wakes; });

    // The first answer changes the report, so the subscriber wakes once and the toast syncs.
    run(upgrade.refresh());
    EXPECT_EQ(upgrade.state(), "downloading");
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(syncs, 1);

    run(upgrade.refresh());  // the same answer wakes nobody
    EXPECT_EQ(wakes, 1);
    // An unchanged report still syncs the toast; only the wake is skipped.
    EXPECT_EQ(syncs, 2);

    run(upgrade.refresh());  // no object: nothing changes, no sync
    EXPECT_EQ(upgrade.percent(), 10);
    EXPECT_EQ(syncs, 2);

    // Nothing listens on loopback port 9, so the refresh fails. The state and sync count stay put,
    // and only the three earlier requests reached the server.
    t.env.config.agentBase = "http://127.0.0.1:9";
    run(upgrade.refresh());
    EXPECT_EQ(upgrade.state(), "downloading");
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(server.requests("GET", "/os/upgrade").size(), 3u);
}

TEST_F(OSUpgradeTest, WatchLoopCadence) {
    // ready: every second a toast sync, a poll every 5 s; active: 5 s; otherwise 60 s.
    agentSays(R"({"state":"ready"})");
    agentSays(R"({"state":"downloading"})");
    agentSays(R"({"state":"none"})");
    upgrade.startWatching();
    upgrade.startWatching();  // once only
    loop.runUntilIdle();

    struct Step {
        double at;  // virtual seconds since the start
        std::size_t polls;
        int syncs;
    };
    const Step steps[] = {
        {0, 1, 1},   {0.9, 1, 1}, {1, 1, 2},    {4, 1, 5},  {4.9, 1, 5},  {5, 2, 7},
        {9.9, 2, 7}, {10, 3, 8},  {69.9, 3, 8}, {70, 4, 9}, {130, 5, 10}, {190, 6, 11},
    };
    double now = 0;
    for (const auto& s : steps) {
        loop.advanceSeconds(s.at - now);
        now = s.at;
        EXPECT_EQ(server.count("GET", "/os/upgrade"), s.polls) << "at " << s.at;
        EXPECT_EQ(syncs, s.syncs) << "at " << s.at;
    }
    EXPECT_TRUE(upgrade.watching());
}

// 120 s of failed polls leave the applied report untouched. Because syncs is still 0, apply itself
// does not call the sync hook.
TEST_F(OSUpgradeTest, UnreachableAgentChangesNothing) {
    t.env.config.agentBase = "http://127.0.0.1:9";
    upgrade.apply({.state = "downloading", .percent = 3});
    upgrade.startWatching();
    loop.runUntilIdle();
    loop.advanceSeconds(120);
    EXPECT_EQ(upgrade.report(), (OSUpgradeReport{.state = "downloading", .percent = 3}));
    EXPECT_EQ(syncs, 0);
}

// begin is busy at once and posts the target as JSON. Its own poll stores the requested state,
// then watching starts, and the watch loop's first poll makes two GETs.
TEST_F(OSUpgradeTest, BeginAsksTheAgentThenPollsAndWatches) {
    server.answer("POST", "/os/upgrade", 200, R"({"ok":true})");
    agentSays(R"({"state":"requested","target":"15.3"})");
    upgrade.begin("15.3");
    EXPECT_TRUE(upgrade.busy());
    loop.runUntilIdle();
    EXPECT_FALSE(upgrade.busy());
    EXPECT_EQ(upgrade.state(), "requested");
    EXPECT_TRUE(upgrade.watching());
    auto posts = server.requests("POST", "/os/upgrade");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(posts[0].body), (nlohmann::json{{"target", "15.3"}}));
    EXPECT_EQ(server.count("GET", "/os/upgrade"), 2u);  // begin's poll, then the loop's first
}

// When the post fails, busy still clears and the state reads none.
TEST_F(OSUpgradeTest, BeginWithoutAgentStillEnds) {
    t.env.config.agentBase = "http://127.0.0.1:9";
    upgrade.begin("15.3");
    loop.runUntilIdle();
    EXPECT_FALSE(upgrade.busy());
    EXPECT_EQ(upgrade.state(), "none");
}

// Unset fields come out as JSON nulls, and the deadline is written back without fractions. The
// fraction 0.5 comes from 1.5 / 3.0 GB, and 1:30 is the time from the loop's start to a deadline
// 90 s later.
TEST_F(OSUpgradeTest, StatusJson) {
    upgrade.apply({.state = "downloading",
                   .target = "15.3",
                   .downloaded = 1'500'000'000,
                   .total = 3'000'000'000,
                   .deadline = *sys::parseInternetDateTime("2026-11-20T00:01:30Z", false)});
    const auto j = upgrade.statusJson();
    EXPECT_EQ(j["state"], "downloading");
    EXPECT_EQ(j["target"], "15.3");
    EXPECT_TRUE(j["percent"].is_null());
    EXPECT_TRUE(j["failure"].is_null());
    EXPECT_EQ(j["deadline"], "2026-11-20T00:01:30Z");
    EXPECT_EQ(j["active"], true);
    EXPECT_EQ(j["here"], "15.0");
    EXPECT_EQ(j["fraction"], 0.5);
    EXPECT_EQ(j["downloadLine"], "已下载 1.5 / 3.0 GB");
    EXPECT_EQ(j["countdown"], "1:30");
    EXPECT_EQ(j["busy"], false);
}

// The toast.
struct FakeBackupWindow : BackupWindowQuery {
    bool visible = false;
    mutable int asked = 0;
    bool backupVisible() const override {
        ++asked;
        return visible;
    }
};
// Records only the last call, so each row reads what its own sync decided.
struct FakeToastWindow : ToastWindow {
    std::string last;
    void show() override { last = "show"; }
    void hide() override { last = "hide"; }
};

// The toast shows only while the state is ready and the backup window is not visible. wanted gives
// the same decision without a window.
TEST_F(OSUpgradeTest, ToastShowsWhileReadyAndTheBackupWindowIsNotInView) {
    FakeBackupWindow backup;
    FakeToastWindow window;
    OSUpgradeToast toast(upgrade, backup, window);
    struct Row {
        const char* state;
        bool backupVisible;
        const char* expected;
    };
    const Row rows[] = {{"ready", false, "show"},
                        {"ready", true, "hide"},
                        {"downloading", false, "hide"},
                        {"installing", false, "hide"},
                        {"none", false, "hide"}};
    for (const auto& r : rows) {
        upgrade.apply({.state = r.state});
        backup.visible = r.backupVisible;
        toast.sync();
        EXPECT_EQ(window.last, r.expected) << r.state << " " << r.backupVisible;
        EXPECT_EQ(OSUpgradeToast::wanted(upgrade, r.backupVisible), std::string(r.expected) == "show");
    }
}

TEST_F(OSUpgradeTest, ToastLinesFollowTheDeadline) {
    ScopedTimeZone zone("CST-8");
    // With 90 s left, the title names 08:01, 90 s after 08:00 in UTC+8, and shortens the target to
    // 15.3. The countdown is on.
    upgrade.apply({.state = "ready", .target = "15.3.1", .deadline = at(90)});
    auto before = OSUpgradeToast::lines(upgrade, loop.wallNow());
    EXPECT_EQ(before.title, "大约 08:01 自动重启安装 macOS 15.3");
    EXPECT_EQ(before.detail, "更新已下载好，先保存好正在做的东西。装好大约 20～40 分钟。");
    EXPECT_TRUE(before.countdown);
    EXPECT_EQ(upgrade.countdown(loop.wallNow()), "1:30");

    // At the deadline itself the title switches to preparing and the countdown goes away.
    auto after = OSUpgradeToast::lines(upgrade, at(90));
    EXPECT_EQ(after.title, "正在准备安装 macOS 15.3");
    EXPECT_EQ(after.detail, "系统准备好就会自动重启安装，先保存好正在做的东西。装好大约 20～40 分钟。");
    EXPECT_FALSE(after.countdown);

    // Without a target the title ends in an empty version.
    upgrade.apply({.state = "ready"});
    EXPECT_EQ(OSUpgradeToast::lines(upgrade, loop.wallNow()).title, "正在准备安装 macOS ");
}

// The poll gives a silent agent 20 s; a begin gives it 30 s, then polls.
TEST_F(OSUpgradeTest, ASilentAgentIsGivenItsTime) {
    // An empty reply on a connection kept open means no request is ever answered, so each one
    // waits for its timeout.
    testing::RawServer silent("", testing::RawServer::Then::KeepOpen);
    t.env.config.agentBase = silent.base();
    auto start = loop.monoNow();
    run(upgrade.refresh());
    EXPECT_EQ(loop.monoNow() - start, std::chrono::seconds(20));
    start = loop.monoNow();
    upgrade.begin("15.1");
    // The hour is only an upper bound. The check is on the exact 30 + 20 s that begin's post and
    // its poll take.
    loop.runUntil([&] { return !upgrade.busy(); }, std::chrono::hours(1));
    EXPECT_EQ(loop.monoNow() - start, std::chrono::seconds(30 + 20));
}

}  // namespace
}  // namespace velbrin::update

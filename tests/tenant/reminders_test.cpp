/*
 * Covers lease-end reminders and violation alerts through a recording notifier and in-memory or
 * file-backed defaults. Reminders::schedule withdraws both reminder identifiers and adds those
 * still ahead, remembering the end so that a repeat is ignored; clear withdraws them once.
 * ViolationAlerts::notify reads the handled violation ids from defaults and posts new, recent ones
 * that have a text from Violations::text. It writes every new id back, so later calls, and other
 * stores on the same file, stay quiet.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "support/async_test.h"
#include "support/test_env.h"
#include "sys/local_time.h"
#include "tenant/fmt.h"
#include "tenant/reminders.h"
#include "tenant/violations.h"

namespace velbrin::tenant {
namespace {

using namespace std::chrono_literals;
using Violation = AgentStatus::Violation;

// The two identifiers that schedule and clear withdraw together, the 24-hour reminder first.
const std::vector<std::string> kBoth{"rm-24h", "rm-1h"};

class RemindersTest : public testing::AsyncTest {
protected:
    testing::TestEnv t;
    // Reminders takes the fixture's notifier, so t must be declared before it.
    Reminders reminders{t.notifier};
};

TEST_F(RemindersTest, OnlyRemindersStillAheadAreAdded) {
    struct Case {
        const char* name;
        async::Duration untilEnd;
        std::vector<std::pair<std::string, double>> expected;  // identifier, seconds from now
    };
    // A reminder is added only if its time, end minus 24 h or 1 h, is strictly after now. With
    // exactly one hour left, end - 1h equals now and nothing is added; with 30 hours both are
    // added, due after 6 h and 29 h.
    const Case cases[] = {
        {"30 minutes", 30min, {}},
        {"exactly one hour", 1h, {}},
        {"5 hours", 5h, {{"rm-1h", 4 * 3600.0}}},
        {"30 hours", 30h, {{"rm-24h", 6 * 3600.0}, {"rm-1h", 29 * 3600.0}}},
    };
    for (const auto& c : cases) {
        testing::RecordingNotifier notifier;
        Reminders r(notifier);
        // Each case uses its own notifier so the counts start at zero.
        const auto end = async::now() + c.untilEnd;
        r.schedule(end);
        EXPECT_EQ(notifier.authorizations, 1) << c.name;
        ASSERT_EQ(notifier.removed.size(), 1u) << c.name;
        EXPECT_EQ(notifier.removed[0], kBoth) << c.name;
        ASSERT_EQ(notifier.added.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const auto& added = notifier.added[i];
            EXPECT_EQ(added.identifier, c.expected[i].first) << c.name;
            // The title depends only on which reminder this is; the body is built for the moment
            // the reminder shows, end minus its lead time.
            EXPECT_EQ(added.title, added.identifier == "rm-1h" ? "租期还剩 1 小时" : "租期还剩 24 小时");
            const auto hours = added.identifier == "rm-1h" ? 1h : 24h;
            EXPECT_EQ(added.body, Reminders::body(end, end - hours));
            EXPECT_TRUE(added.sound);
            ASSERT_TRUE(added.afterSeconds);
            EXPECT_DOUBLE_EQ(*added.afterSeconds, c.expected[i].second) << c.name;
        }
    }
}

TEST_F(RemindersTest, SameEndOnceRenewalReplacesClearWithdraws) {
    const auto end = async::now() + 30h;
    reminders.schedule(end);
    // A second schedule for the same end neither withdraws nor adds anything.
    reminders.schedule(end);
    EXPECT_EQ(t.notifier.removed.size(), 1u);
    EXPECT_EQ(t.notifier.added.size(), 2u);

    const auto renewed = end + 7 * 24h;
    reminders.schedule(renewed);
    EXPECT_EQ(t.notifier.removed.size(), 2u);
    ASSERT_EQ(t.notifier.added.size(), 4u);
    // The renewed end's 1-hour reminder is due renewed - 1h - now from now, which is 30 + 168 - 1
    // = 197 hours.
    EXPECT_DOUBLE_EQ(*t.notifier.added[3].afterSeconds,
                     std::chrono::duration<double>(renewed - 1h - async::now()).count());
    EXPECT_EQ(reminders.scheduledFor(), renewed);

    reminders.clear();
    // A second clear with nothing scheduled withdraws nothing. The removals total three: the first
    // schedule, the renewal and one clear.
    reminders.clear();
    EXPECT_EQ(t.notifier.removed.size(), 3u);
    EXPECT_EQ(t.notifier.removed.back(), kBoth);
    EXPECT_FALSE(reminders.scheduledFor());

    // The same end again after a clear is scheduled afresh.
    reminders.schedule(renewed);
    // Both reminders are added again, bringing the total to six.
    EXPECT_EQ(t.notifier.added.size(), 6u);
}

TEST_F(RemindersTest, BodyNamesTheEndInLocalTime) {
    // Moves the loop's wall clock to an evening hour so the end falls on the next morning and the
    // body uses the next-day wording.
    loop.jumpWall(std::chrono::duration_cast<async::Duration>(sys::fromLocal(2026, 11, 19, 20, 0) - async::now()));
    EXPECT_EQ(Reminders::body(sys::fromLocal(2026, 11, 20, 8, 30), async::now()),
              "明天 08:30 到期，到期 1 小时后这台 Mac 会被抹掉。需要的文件请提前带走，或者续租。");
}

// Each reminder names the day as it will read when it shows, not when it
// was scheduled.
TEST_F(RemindersTest, EachReminderNamesTheDayAsSeenWhenItShows) {
    loop.jumpWall(std::chrono::duration_cast<async::Duration>(sys::fromLocal(2026, 11, 19, 20, 0) - async::now()));
    const std::string rest = " 到期，到期 1 小时后这台 Mac 会被抹掉。需要的文件请提前带走，或者续租。";
    // Scheduled the evening before a lease that ends at 10:00: the last
    // reminder shows at 09:00 that morning.
    reminders.schedule(sys::fromLocal(2026, 11, 20, 10, 0));
    ASSERT_EQ(t.notifier.added.size(), 1u);
    EXPECT_EQ(t.notifier.added[0].body, "今天 10:00" + rest);

    // Two days ahead: the first reminder shows the day before, the last on the day.
    reminders.schedule(sys::fromLocal(2026, 11, 21, 10, 0));
    ASSERT_EQ(t.notifier.added.size(), 3u);
    EXPECT_EQ(t.notifier.added[1].identifier, "rm-24h");
    EXPECT_EQ(t.notifier.added[1].body, "明天 10:00" + rest);
    EXPECT_EQ(t.notifier.added[2].body, "今天 10:00" + rest);
}

TEST(ViolationTexts, ByTierThenKind) {
    struct Case {
        std::string tier, kind;
        std::optional<std::string> note;
        std::optional<std::pair<std::string, std::string>> expected;
    };
    const std::string notice = "不算违规。建议关掉；租用结束后请在 iCloud 里移除这台设备。";
    // Tier is matched before kind and is case sensitive. A notice takes its title from the note
    // when there is one. Among light kinds, tenant_offline uses the note as its title but
    // lan_tampered keeps its fixed text. Kinds or tiers without a text give nullopt.
    const Case cases[] = {
        {"notice", "findmy", std::nullopt, {{"打开了「查找我的 Mac」", notice}}},
        {"notice", "anything", "打开了「查找」", {{"打开了「查找」", notice}}},
        {"light",
         "lan_tampered",
         "ignored",
         {{"内网隔离被关掉，已自动恢复", "如果是 VPN 或防火墙软件改的，可以忽略；反复被关会暂停这一单、人工核对。"}}},
        {"light", "cap_removed", std::nullopt, {{"限速被撤掉，已自动恢复", "反复被撤会暂停这一单、人工核对。"}}},
        {"light",
         "net_disabled",
         std::nullopt,
         {{"网络被关掉，已自动恢复", "请不要关闭网络，否则你自己也会连不上这台 Mac。"}}},
        {"light", "tenant_offline", std::nullopt, {{"在系统里关机，Mac 离线", "请不要关机，要重启请用「重新启动」。"}}},
        {"light", "tenant_offline", "离线 3 小时", {{"离线 3 小时", "请不要关机，要重启请用「重新启动」。"}}},
        {"light", "disk_filled", std::nullopt, std::nullopt},
        {"serious", "lan_tampered", std::nullopt, std::nullopt},
        {"Light", "cap_removed", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Violation v{.id = "x", .kind = c.kind, .tier = c.tier, .note = c.note};
        EXPECT_EQ(Violations::text(v), c.expected) << c.tier << "/" << c.kind;
    }
}

class ViolationAlertsTest : public testing::AsyncTest {
protected:
    Violation recent(const std::string& id, const std::string& kind = "cap_removed",
                     const std::string& tier = "light") {
        // Ten minutes old by default, which is recent enough to be posted.
        return {.id = id, .kind = kind, .tier = tier, .at = async::now() - 10min};
    }
    std::vector<std::string> handled() {
        return t.defaults.stringList("notifiedViolations").value_or(std::vector<std::string>{});
    }
    std::vector<std::string> posted() {
        std::vector<std::string> out;
        for (const auto& r : t.notifier.added) out.push_back(r.identifier);
        return out;
    }

    testing::TestEnv t;
};

TEST_F(ViolationAlertsTest, NewOnesArePostedOnceAndRemembered) {
    auto old = recent("old");
    old.at = async::now() - 2h;
    auto justOld = recent("hour");
    justOld.at = async::now() - 1h;
    // Only a and b are posted. old is two hours old, and hour, at exactly one hour, also counts as
    // too old; c and d have no text, and the second a repeats. Every distinct id is still stored,
    // in first-seen order.
    ViolationAlerts::notify(t.env, {recent("a"), old, recent("b", "findmy", "notice"), recent("c", "disk_filled"),
                                    recent("d", "cap_removed", "serious"), justOld, recent("a")});
    EXPECT_EQ(posted(), (std::vector<std::string>{"rm-vio-a", "rm-vio-b"}));
    EXPECT_EQ(handled(), (std::vector<std::string>{"a", "old", "b", "c", "d", "hour"}));
    EXPECT_EQ(t.notifier.authorizations, 1);
    // Alerts are posted at once, not scheduled, and take their title from Violations::text.
    EXPECT_FALSE(t.notifier.added[0].afterSeconds);
    EXPECT_EQ(t.notifier.added[0].title, "限速被撤掉，已自动恢复");

    // Seen before: nothing is asked, posted or written.
    ViolationAlerts::notify(t.env, {recent("a"), old});
    EXPECT_EQ(t.notifier.authorizations, 1);
    EXPECT_EQ(posted().size(), 2u);

    // Old ones stay quiet for good, even once they would look fresh.
    ViolationAlerts::notify(t.env, {recent("old"), recent("e")});
    EXPECT_EQ(posted(), (std::vector<std::string>{"rm-vio-a", "rm-vio-b", "rm-vio-e"}));
    EXPECT_EQ(handled().back(), "e");
}

TEST_F(ViolationAlertsTest, AFloodPostsAFewAndRecordsTheRestSilently) {
    std::vector<Violation> flood;
    // 60000 new, recent violations in a single call.
    for (int i = 0; i < 60000; ++i) flood.push_back(recent("f" + std::to_string(i)));
    ViolationAlerts::notify(t.env, flood);
    // Only the first three are posted, but all are stored, so none of them is posted later.
    EXPECT_EQ(posted(), (std::vector<std::string>{"rm-vio-f0", "rm-vio-f1", "rm-vio-f2"}));
    ASSERT_EQ(handled().size(), 60000u);
    EXPECT_EQ(handled().back(), "f59999");

    // Seen before: nothing more, however many; a new one still gets through.
    flood.push_back(recent("new"));
    // The same flood plus one new id: the stored set filters out all 60000, and only the new one
    // is posted.
    ViolationAlerts::notify(t.env, flood);
    EXPECT_EQ(posted().size(), 4u);
    EXPECT_EQ(posted().back(), "rm-vio-new");
}

TEST_F(ViolationAlertsTest, RestartDoesNotRepeat) {
    const auto file = t.root() / "config" / "defaults.json";
    {
        // The store lives only for this block, as it would for one run of the program.
        sys::Defaults stored(file);
        t.env.defaults = &stored;
        ViolationAlerts::notify(t.env, {recent("a")});
    }
    sys::Defaults relaunched(file);
    t.env.defaults = &relaunched;
    ViolationAlerts::notify(t.env, {recent("a"), recent("b")});
    EXPECT_EQ(posted(), (std::vector<std::string>{"rm-vio-a", "rm-vio-b"}));
    // The relaunched store read a from the file, so only b was added.
    EXPECT_EQ(relaunched.stringList("notifiedViolations"), (std::vector<std::string>{"a", "b"}));
    // Points the environment back at the fixture's store before relaunched goes out of scope.
    t.env.defaults = &t.defaults;
}

// The tray and `velbrin --status` each have a store on the same file: what
// one announced, the other does not announce again.
TEST_F(ViolationAlertsTest, TwoProcessesAnnounceAViolationOnce) {
    const auto file = t.root() / "config" / "defaults.json";
    sys::Defaults tray(file);
    sys::Defaults status(file);
    t.env.defaults = &tray;
    ViolationAlerts::notify(t.env, {recent("a")});
    t.env.defaults = &status;
    // This store sees the a written through the other one, so only b is posted.
    ViolationAlerts::notify(t.env, {recent("a"), recent("b")});
    t.env.defaults = &tray;
    // Back on the first store, b, which was written through the second, is not posted again.
    ViolationAlerts::notify(t.env, {recent("a"), recent("b")});
    EXPECT_EQ(posted(), (std::vector<std::string>{"rm-vio-a", "rm-vio-b"}));
    // A third store, read fresh from the file, holds each id once.
    EXPECT_EQ(sys::Defaults(file).stringList("notifiedViolations"), (std::vector<std::string>{"a", "b"}));
    t.env.defaults = &t.defaults;
}

TEST_F(ViolationAlertsTest, CorruptStoredSetCountsAsEmpty) {
    // None of these is a list of strings: a bare string, numbers, an object, and a list that holds
    // a null.
    for (const auto& corrupt :
         {nlohmann::json("a"), nlohmann::json({1, 2}), nlohmann::json({{"a", true}}), nlohmann::json({"a", nullptr})}) {
        t.notifier.added.clear();
        t.defaults.setValue("notifiedViolations", corrupt);
        ViolationAlerts::notify(t.env, {recent("a")});
        // Each corrupt value counts as no ids handled, so a is posted and the stored set is
        // replaced by a alone.
        EXPECT_EQ(posted(), std::vector<std::string>{"rm-vio-a"}) << corrupt.dump();
        EXPECT_EQ(handled(), std::vector<std::string>{"a"}) << corrupt.dump();
    }
}

}  // namespace
}  // namespace velbrin::tenant

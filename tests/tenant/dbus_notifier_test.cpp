/*
 * Tests sys::DbusNotifier, and the Reminders and ViolationAlerts built on it, against a recording
 * notification service on a private D-Bus daemon. The daemon is started once per suite. Each test
 * connects a notifier client and, when it calls startService, a RecordingNotificationService under
 * fresh names. Timed notifications run on the AsyncTest loop's simulated clocks: advanceSeconds
 * moves elapsed time and jumpWall moves only the wall clock. Delivery over the bus is awaited in
 * real time through holds. Reminders queues rm-24h and rm-1h for 24 hours and 1 hour before a
 * lease end, and drops any whose moment has already passed.
 */
#include <gtest/gtest.h>

#include <QString>

#include <chrono>

#include "notification_bus.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "sys/dbus_notifier.h"
#include "tenant/reminders.h"
#include "tenant/violations.h"

namespace velbrin::tenant {
namespace {

using namespace std::chrono_literals;
using testdata::PrivateBus;
using testdata::pumpUntil;
using testdata::Received;
using testdata::RecordingNotificationService;

// Long enough for a message to cross a local bus and come back.
constexpr auto kQuiet = 300ms;

class DbusNotifierTest : public testing::AsyncTest {
protected:
    // The bus and its folder are static and shared by every test in the suite; a failed start
    // leaves bus null, and SetUp then skips each test.
    static void SetUpTestSuite() {
        busFolder = new testing::TestEnv;
        bus = PrivateBus::start(busFolder->root().string()).release();
    }
    static void TearDownTestSuite() {
        // The bus is deleted before the folder whose root was passed to it.
        delete bus;
        bus = nullptr;
        delete busFolder;
        busFolder = nullptr;
    }

    void SetUp() override {
        if (!bus) GTEST_SKIP() << "dbus-daemon could not be started here; the notifier is tested elsewhere";
        // The counter gives each test its own client and service names, so a name left on the
        // shared bus by an earlier test cannot clash.
        static int n = 0;
        ++n;
        clientName = QString("velbrin-test-client-%1").arg(n);
        serviceName = QString("velbrin-test-service-%1").arg(n);
        notifier = std::make_unique<sys::DbusNotifier>(bus->connect(clientName));
    }
    void TearDown() override {
        // Objects are destroyed before their names are disconnected; the early return covers a
        // suite skipped for lack of a bus.
        service.reset();
        notifier.reset();
        if (!bus) return;
        PrivateBus::disconnect(clientName);
        PrivateBus::disconnect(serviceName);
    }

    void startService(bool refuse = false) {
        service = std::make_unique<RecordingNotificationService>(bus->connect(serviceName), refuse);
        // A fatal assertion inside a helper ends only this function, so the calling test continues
        // after a failed registration.
        ASSERT_TRUE(service->registered());
    }
    // Zero when no service runs, so holds(0) works before startService.
    std::size_t receivedCount() const { return service ? service->received.size() : 0; }
    // Waits (in real time) until the service holds `count` notifications, then a little more for strays.
    ::testing::AssertionResult holds(std::size_t count) {
        // First waits until enough notifications arrive, then keeps pumping for kQuiet so late
        // extras are counted; the final check fails on too few and too many alike.
        pumpUntil([&] { return receivedCount() >= count; });
        pumpUntil([] { return false; }, kQuiet);
        if (receivedCount() == count) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the service received " << receivedCount() << ", not " << count;
    }

    static inline testing::TestEnv* busFolder = nullptr;
    static inline PrivateBus* bus = nullptr;
    QString clientName, serviceName;
    std::unique_ptr<sys::DbusNotifier> notifier;
    std::unique_ptr<RecordingNotificationService> service;
};

TEST_F(DbusNotifierTest, ImmediateRequestReachesTheService) {
    startService();
    notifier->add(
        {.identifier = "rm-vio-a", .title = "限速被撤掉，已自动恢复", .body = "反复被撤会暂停这一单、人工核对。"});
    ASSERT_TRUE(holds(1));
    const Received& r = service->received[0];
    // Per the desktop notification Notify call, a fresh notification has replacesId 0 and a sound
    // hint, and expireTimeout -1 asks for the server's default.
    EXPECT_EQ(r.appName, "velbrin");
    EXPECT_EQ(r.replacesId, 0u);
    EXPECT_EQ(r.summary, "限速被撤掉，已自动恢复");
    EXPECT_EQ(r.body, "反复被撤会暂停这一单、人工核对。");
    EXPECT_EQ(r.soundName, "message-new-instant");
    EXPECT_EQ(r.expireTimeout, -1);

    // The same identifier again updates the shown notification in place.
    notifier->add({.identifier = "rm-vio-a", .title = "again", .body = "", .sound = false});
    ASSERT_TRUE(holds(2));
    // The second request names the id the service gave the first reply; sound = false leaves the
    // sound hint out.
    EXPECT_EQ(service->received[1].replacesId, 101u);
    EXPECT_FALSE(service->received[1].soundName);
}

TEST_F(DbusNotifierTest, LeaseRemindersFireAtTheirMoment) {
    startService();
    Reminders reminders(*notifier);

    reminders.schedule(async::now() + 30min);  // both moments already past
    EXPECT_TRUE(notifier->pendingIdentifiers().empty());

    // An end 5 hours away keeps only the 1-hour reminder, due in 4 hours. One second short of that
    // nothing arrives, and the final second delivers it and empties the queue.
    reminders.schedule(async::now() + 5h);
    EXPECT_EQ(notifier->pendingIdentifiers(), std::vector<std::string>{"rm-1h"});
    loop.advanceSeconds(4 * 3600 - 1);
    ASSERT_TRUE(holds(0));
    loop.advanceSeconds(1);
    ASSERT_TRUE(holds(1));
    EXPECT_EQ(service->received[0].summary, "租期还剩 1 小时");
    EXPECT_TRUE(notifier->pendingIdentifiers().empty());
}

TEST_F(DbusNotifierTest, RenewalReplacesAndClearWithdraws) {
    startService();
    Reminders reminders(*notifier);
    const auto end = async::now() + 30h;
    // A second end replaces the first: the old end's reminders, at 6 and 29 hours, are withdrawn,
    // and the new end's reminders lie about 7 days later.
    reminders.schedule(end);
    reminders.schedule(end + 7 * 24h);
    EXPECT_EQ(notifier->pendingIdentifiers(), (std::vector<std::string>{"rm-1h", "rm-24h"}));
    loop.advanceSeconds(30 * 3600);
    ASSERT_TRUE(holds(0));  // the old end's reminders were withdrawn

    reminders.clear();
    EXPECT_TRUE(notifier->pendingIdentifiers().empty());
    // Eight days passes both new moments, yet clear has withdrawn them, so nothing arrives.
    loop.advanceSeconds(8 * 24 * 3600);
    ASSERT_TRUE(holds(0));
}

TEST_F(DbusNotifierTest, MomentPassedInSleepFiresSoonAfterWaking) {
    startService();
    Reminders reminders(*notifier);
    // The 1-hour reminder is due after 4 hours of wall time. The wall clock jumps past it while
    // monotonic time barely moves, and it must arrive within the next 15 seconds.
    reminders.schedule(async::now() + 5h);
    loop.advanceSeconds(60);
    loop.jumpWall(5h);  // the machine slept; the monotonic clock stood still
    loop.advanceSeconds(15);
    ASSERT_TRUE(holds(1));
    EXPECT_EQ(service->received[0].summary, "租期还剩 1 小时");
}

TEST_F(DbusNotifierTest, AClockJumpFiresEachReminderInTheGapOnceAndLosesNone) {
    startService();
    Reminders reminders(*notifier);
    reminders.schedule(async::now() + 24h + 30min);  // the 24-hour reminder in 30 minutes, the last in 23.5 hours
    loop.advanceSeconds(60);
    loop.jumpWall(1h);  // a suspended laptop wakes an hour later
    loop.advanceSeconds(15);
    ASSERT_TRUE(holds(1));
    EXPECT_EQ(service->received[0].summary, "租期还剩 24 小时");
    // Another hour must not resend the 24-hour reminder that the jump overtook.
    loop.advanceSeconds(3600);
    ASSERT_TRUE(holds(1)) << "fired once, not again";
    EXPECT_EQ(notifier->pendingIdentifiers(), std::vector<std::string>{"rm-1h"}) << "the later one is kept";

    // 23.5 hours after scheduling, in wall time.
    loop.advanceSeconds(23.5 * 3600 - (60 + 3600 + 15 + 3600) - 30);
    ASSERT_TRUE(holds(1));
    loop.advanceSeconds(60);
    ASSERT_TRUE(holds(2));
    EXPECT_EQ(service->received[1].summary, "租期还剩 1 小时");
    EXPECT_TRUE(notifier->pendingIdentifiers().empty());
}

TEST_F(DbusNotifierTest, AReminderKeptWhileNoServiceRunsReachesOneStartedBeforeItsMoment) {
    Reminders reminders(*notifier);
    // With the end 3 hours away, the 24-hour reminder is already past and only rm-1h is kept.
    reminders.schedule(async::now() + 3h);  // the last reminder in 2 hours
    loop.advanceSeconds(3600);
    // After one hour the reminder is not yet due, so it stays queued though no service is
    // listening.
    pumpUntil([] { return false; }, kQuiet);
    EXPECT_EQ(notifier->pendingIdentifiers(), std::vector<std::string>{"rm-1h"});

    startService();
    // The second hour reaches the moment, and the service started in between receives it.
    loop.advanceSeconds(3600);
    ASSERT_TRUE(holds(1));
    EXPECT_EQ(service->received[0].summary, "租期还剩 1 小时");
}

TEST_F(DbusNotifierTest, ViolationNoticesGoOutAtOnce) {
    startService();
    testing::TestEnv t;
    t.env.notifier = notifier.get();
    // Both violations go out without any advance of the clock, one notification each, in the order
    // given.
    ViolationAlerts::notify(t.env, {{.id = "v1", .kind = "net_disabled", .tier = "light", .at = async::now()},
                                    {.id = "v2", .kind = "findmy", .tier = "notice", .at = async::now()}});
    ASSERT_TRUE(holds(2));
    EXPECT_EQ(service->received[0].summary, "网络被关掉，已自动恢复");
    EXPECT_EQ(service->received[1].summary, "打开了「查找我的 Mac」");
}

TEST_F(DbusNotifierTest, MissingOrRefusingServiceDisturbsNothing) {
    // Nobody owns the name: requests are lost, timers keep working.
    Reminders reminders(*notifier);
    // With no owner of the notification name, the immediate request and the 1-hour reminder, due
    // after one hour, are both lost, and the queue still empties.
    notifier->add({.identifier = "now", .title = "t", .body = "b"});
    reminders.schedule(async::now() + 2h);
    loop.advanceSeconds(3600);
    pumpUntil([] { return false; }, kQuiet);
    EXPECT_TRUE(notifier->pendingIdentifiers().empty());

    startService(/*refuse=*/true);
    // A refusing service still records both calls, but the first got no id, so the second has none
    // to replace.
    notifier->add({.identifier = "now", .title = "t", .body = "b"});
    notifier->add({.identifier = "now", .title = "t2", .body = "b"});
    ASSERT_TRUE(holds(2));
    EXPECT_EQ(service->received[1].replacesId, 0u) << "a refused request leaves nothing to replace";

    service.reset();
    PrivateBus::disconnect(serviceName);
    // The next service connects under a new name, and TearDown then disconnects that name.
    serviceName += "-again";
    startService();
    // afterSeconds holds the request until 10 simulated seconds pass.
    notifier->add({.identifier = "later", .title = "t3", .body = "b", .afterSeconds = 10});
    loop.advanceSeconds(10);
    ASSERT_TRUE(holds(1));
    EXPECT_EQ(service->received[0].summary, "t3");
}

}  // namespace
}  // namespace velbrin::tenant

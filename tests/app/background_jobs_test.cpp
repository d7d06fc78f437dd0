/*
 * Tests the background jobs. Starting them must ask the agent about the OS upgrade before checking
 * the update feed. The update check loop must then run once at once and again every six hours. The
 * test loop's clock is advanced by hand, so the six-hour interval is stepped through without
 * waiting.
 */
#include <gtest/gtest.h>

#include "app/background_jobs.h"
#include "async/spawn.h"
#include "owner/app_state.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "sys/http.h"
#include "update/os_upgrade.h"
#include "update/updater.h"

namespace velbrin {
namespace {

class BackgroundJobsTest : public testing::AsyncTest {};

// Records which URLs were asked for, in order, and answers none of them.
class RecordingHttp : public sys::Http {
public:
    std::vector<std::string> urls;
    // Every request fails with no answer, so each job stops after its first request and the order
    // of the recorded URLs is all the test sees.
    async::Task<sys::HttpResult> send(sys::HttpRequest request) override {
        urls.push_back(request.url);
        co_return sys::HttpResult{.failure = sys::HttpFailure::NoAnswer};
    }
    async::Task<sys::HttpResult> download(sys::HttpRequest request, std::filesystem::path) override {
        urls.push_back(request.url);
        co_return sys::HttpResult{.failure = sys::HttpFailure::NoAnswer};
    }
};

TEST_F(BackgroundJobsTest, TheUpgradeWatchStartsThenTheUpdateCheck) {
    testing::TestEnv te;
    RecordingHttp http;
    te.env.http = &http;
    te.env.config.agentBase = "http://127.0.0.1:9";
    te.env.config.updateFeedOverride = "http://127.0.0.1:9/latest.json";
    owner::AppState state(te.env);
    update::Updater updater(te.env);
    update::OSUpgrade upgrade(te.env, "15.0");
    app::BackgroundJobs jobs(upgrade, updater, state);
    jobs.start();
    loop.runUntilIdle();
    // The first URL is agentBase plus the upgrade path and the second is the feed override; the
    // vector comparison checks the order as well as the set.
    EXPECT_EQ(http.urls, (std::vector<std::string>{"http://127.0.0.1:9/os/upgrade", "http://127.0.0.1:9/latest.json"}));
}

TEST_F(BackgroundJobsTest, UpdateCheckRunsAtOnceThenSixHoursAfterEachCheck) {
    testing::TestEnv te;
    testing::TestServer feed;
    feed.answer("GET", "/latest.json", 200, R"({"version":"0.0.1"})");
    te.env.config.updateFeedOverride = feed.url("/latest.json");
    owner::AppState state(te.env);
    update::Updater updater(te.env);

    async::ScopedTask checks = async::spawn(app::updateCheckLoop(updater, state));
    loop.runUntilIdle();
    EXPECT_EQ(feed.count("GET", "/latest.json"), 1u);
    // A feed that answers with a low version leaves the update state idle.
    EXPECT_EQ(state.update(), update::UpdateState::idle());
    // 21600 seconds is six hours: one second short sees no second check, and the next second
    // triggers it.
    loop.advanceSeconds(21599);
    EXPECT_EQ(feed.count("GET", "/latest.json"), 1u);
    loop.advanceSeconds(1);
    EXPECT_EQ(feed.count("GET", "/latest.json"), 2u);
    // Three more periods give three more checks, 2 + 3 = 5, so the interval is measured from each
    // check and does not drift.
    loop.advanceSeconds(3 * 21600);
    EXPECT_EQ(feed.count("GET", "/latest.json"), 5u);
}

}  // namespace
}  // namespace velbrin

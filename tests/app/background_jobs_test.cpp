#include <gtest/gtest.h>

#include "app/background_jobs.h"
#include "async/spawn.h"
#include "owner/app_state.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "update/updater.h"

namespace velbrin {
namespace {

class BackgroundJobsTest : public testing::AsyncTest {};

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
    EXPECT_EQ(state.update(), update::UpdateState::idle());
    loop.advanceSeconds(21599);
    EXPECT_EQ(feed.count("GET", "/latest.json"), 1u);
    loop.advanceSeconds(1);
    EXPECT_EQ(feed.count("GET", "/latest.json"), 2u);
    loop.advanceSeconds(3 * 21600);
    EXPECT_EQ(feed.count("GET", "/latest.json"), 5u);
}

}  // namespace
}  // namespace velbrin

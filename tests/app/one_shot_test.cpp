/*
 * Checks that runOneShot hands its finish callback a status of 0 when the wrapped task completes
 * and 1 when the task throws, with the exception's message written to stderr. The test's loop runs
 * on virtual time, so the nested sleeps finish only as the test advances it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "app/one_shot.h"
#include "async/sleep.h"
#include "async/spawn.h"
#include "support/async_test.h"

namespace velbrin {
namespace {

class OneShotTest : public testing::AsyncTest {};

// The throw comes after a sleep and from a nested await, so the failure must travel up through
// reportWith to reach runOneShot.
async::Task<void> failingStep() {
    co_await async::sleep(1);
    throw std::runtime_error("the status document is not an object");
}

async::Task<void> reportWith(bool fail) {
    co_await async::sleep(1);
    if (fail) co_await failingStep();
}

TEST_F(OneShotTest, TheProcessEndsWhetherTheWorkCompletesOrFails) {
    struct Case {
        bool fail;
        int status;
        const char* says;
    };
    for (const Case c : {Case{false, 0, ""}, Case{true, 1, "the status document is not an object"}}) {
        std::optional<int> finished;
        ::testing::internal::CaptureStderr();
        async::spawn(app::runOneShot(reportWith(c.fail), [&](int status) { finished = status; }));
        // Five seconds covers both one-second sleeps, so the callback must have run by now in
        // either case.
        loop.advanceSeconds(5);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(finished.has_value()) << c.fail;
        EXPECT_EQ(*finished, c.status);
        if (c.fail) {
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

}  // namespace
}  // namespace velbrin

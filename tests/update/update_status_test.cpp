/*
 * Checks that `updateStatusJson` writes each case name under "state". It adds "version" for
 * available and opened, and "message" for failed. The other four cases carry nothing else.
 */
#include <gtest/gtest.h>

#include "update/update_status.h"

namespace velbrin::update {
namespace {

TEST(UpdateStatusTest, CaseNameWithItsPayload) {
    const std::pair<UpdateState, nlohmann::json> rows[] = {
        {UpdateState::available("1.4.2"), {{"state", "available"}, {"version", "1.4.2"}}},
        {UpdateState::opened("1.4.2"), {{"state", "opened"}, {"version", "1.4.2"}}},
        {UpdateState::failed("检查失败，请稍后再试"), {{"state", "failed"}, {"message", "检查失败，请稍后再试"}}},
        {UpdateState::idle(), {{"state", "idle"}}},
        {UpdateState::checking(), {{"state", "checking"}}},
        {UpdateState::latest(), {{"state", "latest"}}},
        {UpdateState::installing(), {{"state", "installing"}}},
    };
    // Dumping the expected object names the failing row.
    for (const auto& [state, expected] : rows) EXPECT_EQ(updateStatusJson(state), expected) << expected.dump();
}

}  // namespace
}  // namespace velbrin::update

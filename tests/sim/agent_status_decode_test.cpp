// The documents of every scenario, run through the program's own decoders
// (the tenant library), when that library is part of the build.
#if __has_include("tenant/agent_status.h") && __has_include("tenant/backup_item.h") && defined(VELBRIN_SIM_WITH_TENANT)

#include <gtest/gtest.h>

#include "agent_fixture.h"
#include "tenant/agent_status.h"
#include "tenant/backup_item.h"

namespace velbrin::simtest {
namespace {

TEST(AgentScenarios, StatusDecodesWithTheProgramsOwnDecoderInEveryScenario) {
    const auto& served = walkEveryScenario();
    ASSERT_GT(served.size(), 100u);
    for (const auto& s : served)
        EXPECT_TRUE(tenant::AgentStatus::decode(s.status).has_value()) << s.label << "\n" << s.status;
}

TEST(AgentScenarios, BackupListReadsWithTheProgramsOwnReader) {
    std::size_t items = 0;
    for (const auto& s : walkEveryScenario()) {
        json list = json::parse(s.backups);
        for (const auto& item : list["items"]) {
            EXPECT_TRUE(tenant::BackupItem::read(item).has_value()) << s.label << "\n" << item.dump();
            ++items;
        }
    }
    EXPECT_GT(items, 0u);
}

}  // namespace
}  // namespace velbrin::simtest

#endif

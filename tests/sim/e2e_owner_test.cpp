// The owner's side end to end: binding with the phone's page, adding the Mac
// as a managed host, and a device the platform no longer knows.

#include <gtest/gtest.h>

#include "e2e_fixture.h"
#include "owner/app_state.h"
#include "owner/device_credential.h"

namespace velbrin::simtest {
namespace {

using owner::AppState;
using owner::BindPhase;
using owner::DeviceCredential;
using owner::OwnerType;
using owner::SetupStep;

// A credential that tests seed on the platform and save locally, so the program starts already
// bound.
constexpr const char* kSecret = "Zk1n4Jc9c5v0Ra1kBm0wH5rRv5aXl1rBy8gYw2tBcGc";

// The path of one of the simulator's own links.
std::string pathOf(const std::string& url, const std::string& base) {
    // An rfind at position 0 is a prefix test. The substring is cut at the base length even when
    // the check fails.
    EXPECT_EQ(url.rfind(base, 0), 0u) << url << " is not under " << base;
    return url.substr(base.size());
}

// Log entries missing method or path compare as empty strings, so they never count.
int countCalls(const json& log, const std::string& method, const std::string& path) {
    int n = 0;
    for (const auto& e : log)
        if (e.value("method", "") == method && e.value("path", "") == path) ++n;
    return n;
}

using OwnerE2ETest = E2ETest;

// A phone scan moves the bind phase to scanned without binding. The confirm binds the device,
// reports hardware, starts setup and stores the credential with owner-only permissions.
TEST_F(OwnerE2ETest, BindingThroughThePhonesPageStoresTheCredentialAndReportsTheHardware) {
    AppState state(env());
    state.startBinding();
    ASSERT_TRUE(runUntil([&] { return state.bindPhase() == BindPhase::waitingScan; }));
    ASSERT_TRUE(state.bindURL() && state.bindCode());
    const std::string page = pathOf(*state.bindURL(), platformBase());
    EXPECT_EQ(page, "/b/" + *state.bindCode());
    EXPECT_EQ(platform().get(page).status, 200);

    // The phone scans: the next 2-second poll shows it.
    EXPECT_EQ(platform().form(page + "/scan").status, 303);
    // A 2.5 s cap leaves room for exactly one 2-second poll.
    ASSERT_TRUE(runUntil([&] { return state.bindPhase() == BindPhase::scanned; }, 2.5));
    EXPECT_FALSE(state.bound());

    EXPECT_EQ(platform().form(page + "/confirm").status, 303);
    ASSERT_TRUE(runUntil([&] { return state.bound() && state.hardwareReported() && state.setupStarted(); }, 10));
    // The result is ignored. This only lets the bind task finish within 1 s.
    runUntil([&] { return state.bindTask().done(); }, 1);

    const auto secret = DeviceCredential::load(env());
    ASSERT_TRUE(secret);
    const auto perms = sys::Files::permissions(DeviceCredential::file(env()));
    ASSERT_TRUE(perms);
    // Masked to the permission bits, the file must be exactly owner read and write, which is 0600.
    EXPECT_EQ(*perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const json world = platform().get("/_control").doc;
    ASSERT_EQ(world["devices"].size(), 1u);
    const json& device = world["devices"][0];
    // The platform holds only the secret's hash, which must match the program's own hashing.
    EXPECT_EQ(device["secretHash"], DeviceCredential::hash(*secret));
    // The chip comes from the model name line the fixture wrote into the fake cpuinfo.
    EXPECT_EQ(device["hardware"].value("chip", ""), "Test CPU 9000") << device;

    // The record as the server holds it, and the add-host flow at its first page.
    EXPECT_EQ(state.ownerName(), "山田 太郎");
    EXPECT_EQ(state.hostStatus(), "unadded");
    EXPECT_EQ(state.setupStep(), SetupStep::sign);
    EXPECT_TRUE(state.inSetup());

    const json log = platformRequests();
    // Exactly one session and one hardware report, so neither call was repeated.
    EXPECT_EQ(countCalls(log, "POST", "/api/device/bind-sessions"), 1);
    EXPECT_EQ(countCalls(log, "POST", "/api/device/devices/me/hardware"), 1);
    // No request on the platform log carries a problem entry.
    for (const auto& e : log) EXPECT_FALSE(e.contains("problem")) << e;
}

TEST_F(OwnerE2ETest, ARejectedSessionIsReplacedByAFreshOne) {
    AppState state(env());
    state.startBinding();
    ASSERT_TRUE(runUntil([&] { return state.bindPhase() == BindPhase::waitingScan; }));
    const std::string first = *state.bindCode();
    // Rejecting the session makes the program open a fresh one with a new code, and it stays
    // unbound.
    platformControl("session", {{"action", "reject"}});
    ASSERT_TRUE(runUntil([&] { return state.bindCode() && *state.bindCode() != first; }, 10));
    EXPECT_EQ(state.bindPhase(), BindPhase::waitingScan);
    EXPECT_FALSE(state.bound());
    EXPECT_FALSE(DeviceCredential::load(env()));
    state.stopBinding();
}

TEST_F(OwnerE2ETest, ManagedSetupWaitsForAnActivePayoutAccountThenJoins) {
    platformControl("seed", {{"devices", json::array({{{"secret", kSecret}}})}});
    DeviceCredential::save(env(), kSecret);
    AppState state(env());
    run(state.refresh());
    ASSERT_TRUE(state.bound());
    EXPECT_EQ(state.setupStep(), SetupStep::sign);

    // Setup runs from agreeing, to choosing the managed type, to conditions, and then to the join.
    run(state.agreeOwner());
    EXPECT_EQ(state.setupError(), std::nullopt);
    EXPECT_EQ(state.setupStep(), SetupStep::type);
    state.setPickType(OwnerType::managed);
    run(state.chooseType());
    EXPECT_EQ(state.setupStep(), SetupStep::conditions);

    // No payout account: the server refuses the join with 409.
    run(state.startManagedJoin());
    // The 409 surfaces as payoutBlocked, not as a setup error, and the host stays unadded.
    EXPECT_TRUE(state.payoutBlocked());
    EXPECT_EQ(state.setupError(), std::nullopt);
    EXPECT_EQ(state.hostStatus(), "unadded");
    EXPECT_FALSE(state.setupBusy());

    platformControl("payout", {{"status", "active"}});
    // Only a refresh picks up the now active payout account and clears the block.
    run(state.refresh());
    EXPECT_EQ(state.payout(), "active");
    EXPECT_FALSE(state.payoutBlocked());

    run(state.startManagedJoin());
    EXPECT_EQ(state.setupError(), std::nullopt);
    EXPECT_EQ(state.hostStatus(), "joining");
    // Joining yields a page under the platform base, which the owner's phone completes.
    ASSERT_TRUE(state.joinURL());
    const std::string join = pathOf(*state.joinURL(), platformBase());
    EXPECT_EQ(platform().get(join).status, 200);

    // The owner's phone finishes the hand-off; the next refresh sees a managed host.
    EXPECT_EQ(platform().form(join + "/managed").status, 303);
    run(state.refresh());
    EXPECT_EQ(state.hostStatus(), "managed");
    EXPECT_FALSE(state.inSetup());

    const json device = platform().get("/_control").doc["devices"][0];
    // The platform records the managed owner type and the owner's agreement.
    EXPECT_EQ(device.value("ownerType", ""), "managed");
    EXPECT_EQ(device.value("ownerAgreed", false), true);
    for (const auto& e : platformRequests()) EXPECT_FALSE(e.contains("problem")) << e;
}

TEST_F(OwnerE2ETest, ADeviceThePlatformRejectsLosesItsCredentialOnRefresh) {
    platformControl("seed", {{"devices", json::array({{{"secret", kSecret}}})}});
    DeviceCredential::save(env(), kSecret);
    AppState state(env());
    run(state.refresh());
    ASSERT_TRUE(state.bound());

    // A failing call that is not a rejection keeps the binding.
    platformControl("fail", {{"path", "/api/device/devices/me"}, {"status", 500}, {"count", 1}});
    run(state.refresh());
    EXPECT_TRUE(state.bound());
    EXPECT_TRUE(DeviceCredential::load(env()));

    // A 401 rejection unbinds and deletes the credential file.
    platformControl("fail", {{"path", "/api/device/devices/me"}, {"status", 401}, {"count", 1}});
    run(state.refresh());
    EXPECT_FALSE(state.bound());
    EXPECT_FALSE(sys::Files::exists(DeviceCredential::file(env())));
}

}  // namespace
}  // namespace velbrin::simtest

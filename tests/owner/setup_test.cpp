/*
 * Exercises AppState's setup operations (agreeOwner, chooseType, startManagedJoin), the erase
 * assistant and cancelSetup against the canned server that OwnerTest provides. Each test queues
 * answers by method and path, builds a state with makeState, and drives the returned task with run
 * or the event loop. It then reads the state's accessors and the requests the server recorded. The
 * fixture stores a device credential first, and the tests track three values across calls: the
 * busy flag, the error text and the setup step.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "owner_test.h"

namespace velbrin::owner::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kAgreePath = "/api/device/devices/me/owner-agreement";
constexpr const char* kJoinPath = "/api/device/devices/me/managed-join";
constexpr const char* kErasePath = "/api/device/devices/me/erase-opened";

class SetupTest : public OwnerTest {
protected:
    // Every test starts with a credential stored, because the first test shows that without one
    // the operations send nothing.
    SetupTest() { writeCredential(); }

    // Runs an operation, recording every value `setupBusy` takes on the way.
    std::vector<bool> runWatchingBusy(AppState& s, async::Task<void> op) {
        std::vector<bool> busy;
        // Only changes are recorded, so a run that sets busy, notifies several times and then
        // clears it yields exactly {true, false}.
        auto sub = s.subscribe([&] {
            if (busy.empty() || busy.back() != s.setupBusy()) busy.push_back(s.setupBusy());
        });
        // sub stays alive until run returns, so every notification made during the operation
        // reaches the callback.
        run(std::move(op));
        return busy;
    }
};

TEST_F(SetupTest, WithoutACredentialTheServerOperationsDoNothingAtAll) {
    AppState& s = makeState();
    // The credential is removed after the state is built, so the operations meet its absence when
    // they are called.
    DeviceCredential::remove(env());
    int notified = 0;
    auto sub = s.subscribe([&] { ++notified; });
    run(s.agreeOwner());
    run(s.chooseType());
    run(s.startManagedJoin());
    // Zero notifications means that even the busy flag never toggled.
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(server.requests().empty());
}

// A page that reads the flag right after the call must see it set, or it
// could start the same operation twice.
TEST_F(SetupTest, TheOperationsAreBusyFromTheMomentTheyAreCalled) {
    // Every endpoint answers 500, so each operation fails and ends with the generic text.
    server.answer("POST", kAgreePath, 500, "");
    server.answer("PATCH", kMePath, 500, "");
    server.answer("POST", kJoinPath, 500, "");
    AppState& s = makeState();
    using Operation = async::Task<void> (AppState::*)();
    // A pointer to a member function puts all three operations through the same checks.
    for (Operation op : {&AppState::agreeOwner, &AppState::chooseType, &AppState::startManagedJoin}) {
        // The task is only created here, not run, yet busy must already be set.
        auto task = (s.*op)();
        EXPECT_TRUE(s.setupBusy());
        EXPECT_EQ(s.setupError(), std::nullopt);
        run(std::move(task));
        EXPECT_FALSE(s.setupBusy());
        EXPECT_EQ(s.setupError(), kSetupFailedText);
    }
    // An operation dropped before it ran releases the flag as well.
    {
        // The task is destroyed at the end of this block without ever running.
        auto dropped = s.agreeOwner();
        EXPECT_TRUE(s.setupBusy());
    }
    EXPECT_FALSE(s.setupBusy());
}

TEST_F(SetupTest, AgreeingMovesToTheTypePage) {
    // The ok key must be present (the "no ok flag" case fails), but false still counts as success.
    server.answer("POST", kAgreePath, 200, R"({"ok":false})");  // the flag's value is not looked at
    AppState& s = makeState();
    EXPECT_EQ(runWatchingBusy(s, s.agreeOwner()), (std::vector<bool>{true, false}));
    EXPECT_TRUE(s.ownerAgreed());
    EXPECT_TRUE(s.signedHere());
    EXPECT_EQ(s.setupStep(), SetupStep::type);
    EXPECT_EQ(s.setupError(), std::nullopt);
    const auto recs = server.requests("POST", kAgreePath);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].body, "{}");
}

TEST_F(SetupTest, AFailedOperationShowsTheGenericTextAndStaysPut) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // A 200 status alone is not success: an HTML body or a JSON object without ok also fails.
    const Case cases[] = {
        {"server error", 500, ""},
        {"unauthorized", 401, ""},
        {"html", 200, "<html/>"},
        {"no ok flag", 200, "{}"},
    };
    for (const auto& c : cases) {
        server.clear();
        server.answer("POST", kAgreePath, c.status, c.body);
        // PATCH is answered the same way, so the chooseType call below fails for the same reason.
        server.answer("PATCH", kMePath, c.status, c.body);
        AppState& s = makeState();
        EXPECT_EQ(runWatchingBusy(s, s.agreeOwner()), (std::vector<bool>{true, false})) << c.name;
        EXPECT_EQ(s.setupError(), kSetupFailedText) << c.name;
        EXPECT_EQ(s.setupStep(), SetupStep::sign) << c.name;
        EXPECT_FALSE(s.signedHere()) << c.name;
        // chooseType is tried while the step is still sign; it fails and typeChosen stays false.
        run(s.chooseType());
        EXPECT_EQ(s.setupError(), kSetupFailedText) << c.name;
        EXPECT_FALSE(s.typeChosen()) << c.name;
        EXPECT_FALSE(s.setupBusy()) << c.name;
        // No failure, 401 included, removes the stored credential.
        EXPECT_TRUE(credentialExists()) << c.name;
    }
}

TEST_F(SetupTest, ANewAttemptClearsTheOldError) {
    server.answer("POST", kAgreePath, 500, "");
    // Two answers are queued for one path and are expected in order: 500 first, then 200.
    server.answer("POST", kAgreePath, 200, R"({"ok":true})");
    AppState& s = makeState();
    run(s.agreeOwner());
    ASSERT_EQ(s.setupError(), kSetupFailedText);
    run(s.agreeOwner());
    EXPECT_EQ(s.setupError(), std::nullopt);
    EXPECT_EQ(s.setupStep(), SetupStep::type);
}

TEST_F(SetupTest, ChoosingSendsThePickedTypeAndMovesToTheConditions) {
    for (auto type : {OwnerType::direct, OwnerType::managed}) {
        server.clear();
        server.answer("PATCH", kMePath, 200, Json{{"ownerType", rawValue(type)}}.dump());
        AppState& s = makeState();
        s.setPickType(type);
        run(s.chooseType());
        const auto recs = server.requests("PATCH", kMePath);
        ASSERT_EQ(recs.size(), 1u);
        // The bodies are compared as parsed JSON, so key order and spacing don't matter.
        EXPECT_EQ(Json::parse(recs[0].body), (Json{{"ownerType", rawValue(type)}}));
        EXPECT_EQ(s.ownerType(), type);
        EXPECT_TRUE(s.typeChosen());
        EXPECT_EQ(s.setupStep(), SetupStep::conditions);
    }
}

TEST_F(SetupTest, TheTypeStoredIsThePickAtTheMomentTheAnswerArrives) {
    server.answer(
        "PATCH", kMePath,
        testing::Canned{.status = 200, .body = R"({"ownerType":"standard"})", .delay = std::chrono::milliseconds(200)});
    AppState& s = makeState();
    s.setPickType(OwnerType::standard);
    async::spawn(s.chooseType());
    // Waiting until the server has counted the PATCH means the request already carries the first
    // pick.
    ASSERT_TRUE(waitFor([&] { return server.count("PATCH", kMePath) == 1; }));
    s.setPickType(OwnerType::managed);
    loop.runUntilIdle();
    EXPECT_EQ(Json::parse(server.requests()[0].body)["ownerType"], "standard");
    // The server echoed standard, yet managed is stored, because the state takes its current pick
    // when the answer arrives.
    EXPECT_EQ(s.ownerType(), OwnerType::managed);
}

TEST_F(SetupTest, AJoinHandsOverToThePhone) {
    server.answer("POST", kJoinPath, 200, R"({"url":"https://velbrin.example/managed/H7QX"})");
    AppState& s = makeState();
    EXPECT_EQ(runWatchingBusy(s, s.startManagedJoin()), (std::vector<bool>{true, false}));
    EXPECT_EQ(s.hostStatus(), "joining");
    EXPECT_EQ(s.joinStep(), "account");
    EXPECT_EQ(s.joinURL(), "https://velbrin.example/managed/H7QX");
    EXPECT_EQ(s.setupStep(), SetupStep::sign);  // unchanged: the pages follow hostStatus
    EXPECT_EQ(server.requests("POST", kJoinPath)[0].body, "{}");
}

TEST_F(SetupTest, ARefusedJoinLooksAtThePayoutAccount) {
    struct Case {
        const char* name;
        int payoutStatus;
        std::string payoutBody;
        std::optional<std::string> payout;
        bool blocked;
        bool error;
    };
    // Any payout status other than active (missing, unbound, or a failed lookup) blocks the join
    // without an error; an active account with a refused join shows the error.
    const Case cases[] = {
        {"no account yet", 200, R"({"status":"unbound"})", "unbound", true, false},
        {"no status", 200, R"({})", std::nullopt, true, false},
        {"payout call fails", 500, "", std::nullopt, true, false},
        {"account active", 200, R"({"status":"active"})", "active", false, true},
    };
    for (const auto& c : cases) {
        server.clear();
        // A 409 with payout_required is what triggers the payout lookup.
        server.answer("POST", kJoinPath, 409, R"({"error":"payout_required"})");
        server.answer("GET", kPayoutPath, c.payoutStatus, c.payoutBody);
        AppState& s = makeState();
        run(s.startManagedJoin());
        EXPECT_EQ(s.payout(), c.payout) << c.name;
        EXPECT_EQ(s.payoutBlocked(), c.blocked) << c.name;
        EXPECT_EQ(s.setupError().has_value(), c.error) << c.name;
        EXPECT_EQ(s.hostStatus(), "unadded") << c.name;
        EXPECT_FALSE(s.setupBusy()) << c.name;
    }
}

TEST_F(SetupTest, AJoinFailingOtherwiseIsTheGenericError) {
    for (int status : {400, 401, 500}) {
        server.clear();
        server.answer("POST", kJoinPath, status, "");
        AppState& s = makeState();
        run(s.startManagedJoin());
        EXPECT_EQ(s.setupError(), kSetupFailedText) << status;
        EXPECT_FALSE(s.payoutBlocked()) << status;
        // Other failures never query the payout account.
        EXPECT_EQ(server.count("GET", kPayoutPath), 0u) << status;
    }
}

TEST_F(SetupTest, AnOperationCancelledInFlightReleasesTheBusyFlag) {
    // The delay keeps the request in flight so it can be cancelled before the answer arrives.
    server.answer("POST", kAgreePath,
                  testing::Canned{.status = 200, .body = R"({"ok":true})", .delay = std::chrono::milliseconds(200)});
    AppState& s = makeState();
    auto handle = async::spawn(s.agreeOwner());
    ASSERT_TRUE(waitFor([&] { return s.setupBusy(); }));
    handle.cancel();
    loop.runUntilIdle();
    EXPECT_FALSE(s.setupBusy());
    // A cancelled operation leaves nothing agreed, even though the server would have answered ok.
    EXPECT_FALSE(s.ownerAgreed());
}

TEST_F(SetupTest, OpeningTheEraseAssistantTellsTheServerWithoutWaiting) {
    // The server's 500 never appears as setupError, so this notice's failure stays silent.
    server.answer("POST", kErasePath, 500, "");
    AppState& s = makeState();
    // This call returns nothing to await: the app opens at once and the POST goes out later on the
    // loop.
    s.openEraseAssistant();
    EXPECT_EQ(te.workspace.apps, std::vector<std::string>{"/System/Library/CoreServices/Erase Assistant.app"});
    EXPECT_TRUE(server.requests().empty());  // not yet sent, and not waited for
    loop.runUntilIdle();
    const auto recs = server.requests("POST", kErasePath);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].body, "{}");
    EXPECT_EQ(s.setupError(), std::nullopt);

    // Without a credential the assistant still opens, but no second POST is sent.
    DeviceCredential::remove(env());
    s.openEraseAssistant();
    loop.runUntilIdle();
    EXPECT_EQ(te.workspace.apps.size(), 2u);
    EXPECT_EQ(server.count("POST", kErasePath), 1u);
}

TEST_F(SetupTest, CancellingTheSetupForgetsTheBindingAndShowsANewCode) {
    // ownerType is already set, so loading the device puts the step at conditions.
    server.answer("GET", kMePath, 200, R"({"id":"d","ownerType":"managed"})");
    // This session answer serves the new binding that cancelSetup starts.
    server.answer("POST", kSessionsPath, 200, R"({"code":"N1","url":"https://velbrin.example/b/N1","expiresIn":300})");
    AppState& s = makeState();
    run(s.loadDevice());
    ASSERT_TRUE(s.setupStarted());
    ASSERT_EQ(s.setupStep(), SetupStep::conditions);

    // The credential is gone right after this synchronous call; the new session request goes out
    // only when the loop runs.
    s.cancelSetup();
    EXPECT_FALSE(credentialExists());
    EXPECT_FALSE(s.bound());
    EXPECT_FALSE(s.setupStarted());
    EXPECT_EQ(s.setupStep(), SetupStep::conditions);  // kept until a new binding derives it again
    loop.runUntilIdle();
    EXPECT_EQ(s.bindPhase(), BindPhase::waitingScan);
    EXPECT_EQ(s.bindURL(), "https://velbrin.example/b/N1");
    // Exactly one session is requested for the new code.
    EXPECT_EQ(server.count("POST", kSessionsPath), 1u);
}

}  // namespace
}  // namespace velbrin::owner::test

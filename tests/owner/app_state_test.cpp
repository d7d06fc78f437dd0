/*
 * Tests the owner's AppState against a fake server from OwnerTest. It covers creation from local
 * files, refresh and loadDevice reading the device record at kMePath, the one-time hardware
 * report, the payout query, binding and statusJson. refresh asks for the record, then the hardware
 * report, then the payout, and every request carries the Device credential header. Answers queued
 * for one path are served in order, so a test can script several calls. A 401 removes the
 * credential only if it is still the one that was sent; any other bad answer leaves both state and
 * credential unchanged.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "owner_test.h"
#include "support/raw_server.h"

namespace velbrin::owner::test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

class AppStateTest : public OwnerTest {
protected:
    // Queues one record answer; calling it twice scripts two successive loads.
    void answerMe(const Json& me) { server.answer("GET", kMePath, 200, me.dump()); }
};

TEST_F(AppStateTest, CreationReadsCredentialCustomNameAndAgentProgram) {
    {
        // In this block there is no credential, custom name or agent file, so every field takes
        // its default.
        AppState& s = makeState();
        EXPECT_FALSE(s.bound());
        EXPECT_FALSE(s.managed().alreadyManaged);
        EXPECT_EQ(s.customName(), std::nullopt);
        EXPECT_EQ(s.displayName(), "我的 Mac");
        EXPECT_EQ(s.hostStatus(), "unadded");
        EXPECT_EQ(s.ownerType(), OwnerType::standard);
        EXPECT_EQ(s.pickType(), OwnerType::managed);
        EXPECT_EQ(s.setupStep(), SetupStep::sign);
        EXPECT_EQ(s.bindPhase(), BindPhase::starting);
        EXPECT_TRUE(s.update().is(update::UpdateState::Case::idle));
    }
    // Writes a credential, stores a custom name in defaults and creates an empty agent program.
    // The agent file's existence alone is enough for managed().alreadyManaged to be true.
    writeCredential();
    te.defaults.setString("machineName", "客厅的 Mac");
    const fs::path agent = env().config.hostRoot / "Library/Application Support/Velbrin/velbrin-agent";
    fs::create_directories(agent.parent_path());
    std::ofstream(agent) << "";

    AppState& s = makeState();
    EXPECT_TRUE(s.bound());
    EXPECT_TRUE(s.inSetup());
    EXPECT_TRUE(s.managed().alreadyManaged);
    EXPECT_EQ(s.displayName(), "客厅的 Mac");
    // Creating the state sends no request.
    EXPECT_TRUE(server.requests().empty());  // creation asks nobody
}

TEST_F(AppStateTest, CustomNameIsKeptInDefaultsAndAnEqualWriteNotifiesNobody) {
    AppState& s = makeState();
    int notified = 0;
    auto sub = s.subscribe([&] { ++notified; });

    // Each setter writes the value the state already holds, so no subscriber is notified.
    s.setPickType(OwnerType::managed);  // already managed
    s.setAgreeChecked(false);
    s.setSetupStep(SetupStep::sign);
    s.setUpdate(update::UpdateState::idle());
    EXPECT_EQ(notified, 0);

    // Stores the name in defaults under machineName and notifies once. Repeating the same name
    // notifies nobody. nullopt removes the key and notifies again, and the display name falls back
    // to the default.
    s.setCustomName("书房");
    EXPECT_EQ(te.defaults.string("machineName"), "书房");
    EXPECT_EQ(s.displayName(), "书房");
    s.setCustomName("书房");
    EXPECT_EQ(notified, 1);
    s.setCustomName(std::nullopt);
    EXPECT_EQ(te.defaults.string("machineName"), std::nullopt);
    EXPECT_EQ(s.displayName(), "我的 Mac");
    EXPECT_EQ(notified, 2);
}

// With no credential, refresh sends nothing to the server but still loads the machine information
// and runs the managed checks. Once the machine is loaded, the display name is built from it.
TEST_F(AppStateTest, WithoutACredentialRefreshAsksTheServerNothing) {
    AppState& s = makeState();
    run(s.refresh());
    EXPECT_FALSE(s.bound());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(s.machineLoaded());
    EXPECT_EQ(s.machine().chip, "Apple M2 Pro");
    EXPECT_EQ(s.displayName(), "我的 Mac mini");
    EXPECT_TRUE(s.managed().ready());
    EXPECT_FALSE(s.checking());
}

TEST_F(AppStateTest, RefreshAppliesTheRecordReportsHardwareAndFetchesThePayout) {
    writeCredential();
    // A managed owner who has agreed and is still unadded starts at the conditions step.
    answerMe({{"id", "d1"},
              {"ownerName", "李雷"},
              {"ownerType", "managed"},
              {"ownerAgreed", true},
              {"hostStatus", "unadded"},
              {"joinStep", nullptr}});
    server.answer("POST", kHardwarePath, 200, R"({"ok":true})");
    server.answer("GET", kPayoutPath, 200, R"({"status":"pending"})");
    AppState& s = makeState();
    run(s.refresh());

    EXPECT_TRUE(s.bound());
    EXPECT_EQ(s.ownerName(), "李雷");
    EXPECT_EQ(s.ownerType(), OwnerType::managed);
    EXPECT_TRUE(s.typeChosen());
    EXPECT_TRUE(s.ownerAgreed());
    EXPECT_EQ(s.setupStep(), SetupStep::conditions);
    EXPECT_TRUE(s.setupStarted());
    EXPECT_TRUE(s.hardwareReported());
    EXPECT_EQ(s.payout(), "pending");

    // Exactly three requests, in this order: the record, then the hardware report, then the
    // payout.
    const auto order = server.requests();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].path, kMePath);
    EXPECT_EQ(order[1].path, kHardwarePath);
    EXPECT_EQ(order[2].path, kPayoutPath);
    // The report's storage field holds the disk total as formatted by MachineInfo::size.
    EXPECT_EQ(Json::parse(order[1].body)["storage"], MachineInfo::size(s.machine().diskTotal));
    for (const auto& r : order) EXPECT_EQ(r.header("Authorization"), std::string("Device ") + kSecret);
}

// Keys missing from the record take their defaults: agreed true, type standard, not chosen, status
// unadded. The starting step is sign when not agreed, conditions when managed, and type otherwise.
// An unrecognised type such as "Managed" still marks the type as chosen but falls back to
// standard.
TEST_F(AppStateTest, AbsentKeysTakeTheirDefaultsAndTheStartingStepFollowsTheRecord) {
    struct Case {
        const char* name;
        Json me;
        bool agreed;
        bool typeChosen;
        OwnerType type;
        const char* hostStatus;
        SetupStep step;
    };
    const Case cases[] = {
        {"bare record", {{"id", "d"}}, true, false, OwnerType::standard, "unadded", SetupStep::type},
        {"not agreed",
         {{"id", "d"}, {"ownerAgreed", false}},
         false,
         false,
         OwnerType::standard,
         "unadded",
         SetupStep::sign},
        {"managed",
         {{"id", "d"}, {"ownerType", "managed"}},
         true,
         true,
         OwnerType::managed,
         "unadded",
         SetupStep::conditions},
        {"direct", {{"id", "d"}, {"ownerType", "direct"}}, true, true, OwnerType::direct, "unadded", SetupStep::type},
        {"standard",
         {{"id", "d"}, {"ownerType", "standard"}, {"hostStatus", "reviewing"}},
         true,
         true,
         OwnerType::standard,
         "reviewing",
         SetupStep::type},
        {"unknown type",
         {{"id", "d"}, {"ownerType", "Managed"}},
         true,
         true,
         OwnerType::standard,
         "unadded",
         SetupStep::type},
    };
    writeCredential();
    for (const auto& c : cases) {
        // Cleared before each case, so the case's record is the only answer queued.
        server.clear();
        answerMe(c.me);
        // A fresh state for each case, because the starting step is derived only once per state.
        AppState& s = makeState();
        run(s.loadDevice());
        EXPECT_EQ(s.ownerAgreed(), c.agreed) << c.name;
        EXPECT_EQ(s.typeChosen(), c.typeChosen) << c.name;
        EXPECT_EQ(s.ownerType(), c.type) << c.name;
        EXPECT_EQ(s.hostStatus(), c.hostStatus) << c.name;
        EXPECT_EQ(s.setupStep(), c.step) << c.name;
        EXPECT_EQ(s.ownerName(), std::nullopt) << c.name;
    }
}

// A later record without a key puts that field back to its default, whatever
// an earlier record said.
TEST_F(AppStateTest, AnAbsentKeyResetsWhatAnEarlierRecordSet) {
    writeCredential();
    // Two records are queued: a full one, then one with only an id. Each loadDevice takes the
    // next.
    answerMe({{"id", "d"},
              {"ownerName", "李雷"},
              {"ownerType", "managed"},
              {"ownerAgreed", false},
              {"hostStatus", "joining"},
              {"joinStep", "account"},
              {"joinUrl", "https://velbrin.example/managed/H7QX"}});
    answerMe({{"id", "d"}});
    AppState& s = makeState();
    run(s.loadDevice());
    ASSERT_EQ(s.ownerName(), "李雷");
    ASSERT_EQ(s.ownerType(), OwnerType::managed);
    ASSERT_EQ(s.joinURL(), "https://velbrin.example/managed/H7QX");
    // The second load applies the bare record, and every key it lacks resets to its default.
    run(s.loadDevice());
    EXPECT_EQ(s.ownerName(), std::nullopt);
    EXPECT_EQ(s.ownerType(), OwnerType::standard);
    EXPECT_FALSE(s.typeChosen());
    EXPECT_TRUE(s.ownerAgreed());
    EXPECT_EQ(s.hostStatus(), "unadded");
    EXPECT_EQ(s.joinStep(), std::nullopt);
    EXPECT_EQ(s.joinURL(), std::nullopt);
}

TEST_F(AppStateTest, TheStartingStepIsDerivedOnlyOnce) {
    writeCredential();
    answerMe({{"id", "d"}, {"ownerType", "managed"}});
    AppState& s = makeState();
    run(s.loadDevice());
    EXPECT_EQ(s.setupStep(), SetupStep::conditions);
    // The owner moved back by hand. A later refresh does not derive the step again, so the choice
    // survives.
    s.setSetupStep(SetupStep::sign);  // the owner went back
    run(s.refresh());
    EXPECT_EQ(s.setupStep(), SetupStep::sign);
}

TEST_F(AppStateTest, AnUnauthorizedRecordRemovesTheCredential) {
    writeCredential();
    // A 401 on the record removes the stored credential and clears bound, and the payout is never
    // asked for.
    server.answer("GET", kMePath, 401, R"({"error":"unknown device"})");
    AppState& s = makeState();
    ASSERT_TRUE(s.bound());
    run(s.refresh());
    EXPECT_FALSE(s.bound());
    EXPECT_FALSE(credentialExists());
    EXPECT_EQ(server.count("GET", kPayoutPath), 0u);
}

TEST_F(AppStateTest, ARedirectToAnotherOriginNeitherLeaksNorLosesTheCredential) {
    writeCredential();
    testing::TestServer elsewhere;
    elsewhere.answer("GET", kMePath, 401, R"({"error":"who are you"})");
    AppState& s = makeState();
    // Neither redirect is followed. Backend::me fails with the redirect status itself, loadDevice
    // keeps both the credential and bound, and the other origin receives no request, so the secret
    // never reaches it.
    for (int status : {302, 307}) {
        server.clear();
        server.answer("GET", kMePath,
                      testing::Canned{.status = status, .headers = {{"Location", elsewhere.url(kMePath)}}});
        auto answer = run(Backend::me(env(), kSecret));
        ASSERT_FALSE(answer) << status;
        EXPECT_TRUE(answer.failure().isServer(status)) << status;
        run(s.loadDevice());
        EXPECT_TRUE(s.bound()) << status;
        EXPECT_EQ(DeviceCredential::load(env()), kSecret) << status;
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(AppStateTest, AnUnauthorizedAnswerLeavesANewerCredentialAlone) {
    writeCredential("old-secret");
    // The 401 arrives 300 ms late.
    server.answer("GET", kMePath, testing::Canned{.status = 401, .delay = std::chrono::milliseconds(300)});
    AppState& s = makeState();
    async::spawn(s.loadDevice());
    // Waits until the request has reached the server before replacing the credential. The late 401
    // then applies to the old secret only and leaves the new one in place.
    ASSERT_TRUE(waitFor([&] { return server.count("GET", kMePath) == 1; }));
    writeCredential("new-secret");  // a binding confirmed meanwhile
    loop.runUntilIdle();
    EXPECT_EQ(DeviceCredential::load(env()), "new-secret");
    EXPECT_TRUE(s.bound());
}

TEST_F(AppStateTest, BadAnswersLeaveTheStateAndTheCredentialAsTheyWere) {
    writeCredential();
    answerMe({{"id", "d"},
              {"ownerName", "李雷"},
              {"ownerType", "managed"},
              {"hostStatus", "unadded"},
              {"joinStep", "account"},
              {"joinUrl", "https://velbrin.example/j/1"}});
    server.answer("POST", kHardwarePath, 200, R"({"ok":true})");
    server.answer("GET", kPayoutPath, 200, R"({"status":"active"})");
    AppState& s = makeState();
    run(s.refresh());
    // A snapshot after one good refresh. Every bad answer below must leave statusJson equal to it.
    const Json before = s.statusJson();
    ASSERT_EQ(before["ownerName"], "李雷");

    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"html error page", 502, "<html><body><h1>502 Bad Gateway</h1></body></html>"},
        {"html with 200", 200, "<!DOCTYPE html><html>维护中</html>"},
        {"truncated json", 200, R"({"id":"d","ownerName":"韩)"},
        {"wrong types", 200, R"({"id":"d","ownerAgreed":"true","hostStatus":5})"},
        {"empty object", 200, "{}"},
        {"null", 200, "null"},
        {"204 without body", 204, ""},
        {"500", 500, R"({"id":"d","hostStatus":"managed"})"},
        {"403", 403, R"({"error":"forbidden"})"},
        {"huge body", 200, std::string(sys::kMaxBodyBytes + 10, '{')},
    };
    for (const auto& c : cases) {
        server.clear();
        server.answer("GET", kMePath, c.status, c.body);
        run(s.loadDevice());
        EXPECT_EQ(s.statusJson(), before) << c.name;
        EXPECT_TRUE(credentialExists()) << c.name;
    }

    // This server closes each connection without answering. Pointing the API at it makes every
    // request fail.
    testing::RawServer closed("", testing::RawServer::Then::Close);
    env().config.apiOverride = closed.base();
    run(s.refresh());
    // The probe runs again and the free disk space is live; the rest stays.
    Json after = s.statusJson();
    // The rerun probe changes only the free disk space, so that value is copied over before
    // comparing.
    after["machine"]["diskFree"] = before["machine"]["diskFree"];
    EXPECT_EQ(after, before) << "unreachable";
    EXPECT_TRUE(credentialExists());
}

TEST_F(AppStateTest, PayoutIsAskedOnlyWhileUnaddedAndNotActive) {
    writeCredential();
    server.answer("POST", kHardwarePath, 200, R"({"ok":true})");
    answerMe({{"id", "d"}, {"hostStatus", "unadded"}});
    // Three payout answers are served in turn: a null status, a 500, then active.
    server.answer("GET", kPayoutPath, 200, R"({"status":null})");
    server.answer("GET", kPayoutPath, 500, "");
    server.answer("GET", kPayoutPath, 200, R"({"status":"active"})");
    AppState& s = makeState();

    run(s.refresh());  // no status in the answer: nothing stored
    EXPECT_EQ(s.payout(), std::nullopt);
    run(s.refresh());  // a failure changes nothing
    EXPECT_EQ(s.payout(), std::nullopt);
    // Setting blocked before the active answer shows that an active payout clears the flag.
    s.setPayoutBlocked(true);
    run(s.refresh());
    EXPECT_EQ(s.payout(), "active");
    EXPECT_FALSE(s.payoutBlocked());
    // Once the payout is active it is no longer asked for, so four refreshes make three payout
    // requests.
    run(s.refresh());  // active: no more questions
    EXPECT_EQ(server.count("GET", kPayoutPath), 3u);

    server.clear();
    // A host that is joining is never asked about its payout.
    answerMe({{"id", "d"}, {"hostStatus", "joining"}});
    AppState& joining = makeState();
    run(joining.refresh());
    EXPECT_EQ(joining.hostStatus(), "joining");
    EXPECT_EQ(server.count("GET", kPayoutPath), 0u);
}

TEST_F(AppStateTest, HardwareIsReportedAtMostOnceAndNeverWithoutAChip) {
    writeCredential();
    answerMe({{"id", "d"}, {"hostStatus", "managed"}});
    // The hardware tool returns nothing, so there is no chip. Neither refresh nor loadDevice
    // reports or marks the hardware.
    te.tools.answer("/usr/sbin/system_profiler", {"SPHardwareDataType", "-json"}, std::nullopt);
    AppState& s = makeState();
    run(s.refresh());
    run(s.loadDevice());
    EXPECT_FALSE(s.hardwareReported());
    EXPECT_EQ(server.count("POST", kHardwarePath), 0u);

    te.tools.answer("/usr/sbin/system_profiler", {"SPHardwareDataType", "-json"},
                    fixture("system_profiler/mac_mini_m2_pro.json"));
    // Once a chip is known, the report is sent once and marked as reported even though the server
    // answers 500. Three refreshes therefore send one POST.
    server.answer("POST", kHardwarePath, 500, "");
    for (int i = 0; i < 3; ++i) run(s.refresh());
    EXPECT_TRUE(s.hardwareReported());
    EXPECT_EQ(server.count("POST", kHardwarePath), 1u);
}

TEST_F(AppStateTest, HardwareIsMarkedReportedBeforeTheReportIsAnswered) {
    writeCredential();
    answerMe({{"id", "d"}});
    // The answer is delayed 200 ms. The flag is already set once the POST has arrived, before any
    // answer comes back.
    server.answer("POST", kHardwarePath,
                  testing::Canned{.status = 200, .body = R"({"ok":true})", .delay = std::chrono::milliseconds(200)});
    AppState& s = makeState();
    auto handle = async::spawn(s.refresh());
    ASSERT_TRUE(waitFor([&] { return server.count("POST", kHardwarePath) == 1; }));
    EXPECT_TRUE(s.hardwareReported());
    // Lets the spawned refresh finish before the test ends.
    loop.runUntilIdle();
}

TEST_F(AppStateTest, CancellingARefreshDuringTheChecksClearsTheCheckingFlag) {
    AppState& s = makeState();
    te.tools.hold("/usr/sbin/networksetup");  // the checks keep running until the refresh is cancelled
    auto handle = async::spawn(s.refresh());
    const bool sawChecking = waitFor([&] { return s.checking(); });
    // Cancelling while the checks are held must clear checking at once. Draining the loop
    // afterwards must not set it again.
    handle.cancel();
    te.tools.release();
    ASSERT_TRUE(sawChecking);
    EXPECT_FALSE(s.checking());
    loop.runUntilIdle();
    EXPECT_FALSE(s.checking());
}

TEST_F(AppStateTest, StatusJsonNamesEveryFieldAndHidesSecrets) {
    writeCredential();
    answerMe({{"id", "d"}, {"ownerType", "direct"}, {"hostStatus", "unadded"}});
    server.answer("POST", kHardwarePath, 200, R"({"ok":true})");
    server.answer("GET", kPayoutPath, 200, R"({"status":"pending"})");
    // Queues a bind session and its status, so startBinding can reach waitingScan.
    server.answer("POST", kSessionsPath, 200,
                  R"({"code":"K7Q2","url":"https://velbrin.example/b/K7Q2","expiresIn":300})");
    server.answer("GET", Backend::bindStatusPath("K7Q2"), 200, R"({"status":"pending"})");
    AppState& s = makeState();
    run(s.refresh());
    s.setUpdate(update::UpdateState::available("0.1.3"));
    s.startBinding();
    // Runs the loop until the session request and the status poll have moved the phase to
    // waitingScan.
    loop.runUntil([&] { return s.bindPhase() == BindPhase::waitingScan; });
    ASSERT_TRUE(s.bindSecret());

    const Json j = s.statusJson();
    for (const char* key :
         {"machine",       "machineLoaded",   "checking",     "managed",          "update",     "bound",
          "ownerName",     "ownerType",       "typeChosen",   "ownerAgreed",      "hostStatus", "joinStep",
          "joinURL",       "setupStep",       "setupStarted", "hardwareReported", "pickType",   "agreeChecked",
          "backupChecked", "rentOnlyChecked", "setupBusy",    "signedHere",       "setupError", "customName",
          "bindPhase",     "bindURL",         "bindCode",     "bindSecret",       "bindTask",   "payout",
          "payoutBlocked", "displayName",     "inSetup"}) {
        EXPECT_TRUE(j.contains(key)) << key;
    }
    EXPECT_EQ(j["ownerType"], "direct");
    // pickType defaults to managed even though the owner is direct, and a direct owner starts at
    // the type step.
    EXPECT_EQ(j["pickType"], "managed");
    EXPECT_EQ(j["setupStep"], "type");
    EXPECT_EQ(j["bindPhase"], "waitingScan");
    EXPECT_EQ(j["bindCode"], "K7Q2");
    EXPECT_EQ(j["bindTask"], true);
    EXPECT_EQ(j["ownerName"], nullptr);
    EXPECT_EQ(j["payout"], "pending");
    EXPECT_EQ(j["update"], (Json{{"state", "available"}, {"version", "0.1.3"}}));
    EXPECT_EQ(j["managed"]["ready"], true);
    EXPECT_EQ(j["managed"]["ok"]["ethernet"], true);
    EXPECT_EQ(j["machine"]["specLine"], s.machine().specLine());
    EXPECT_EQ(j["displayName"], "我的 Mac mini");
    EXPECT_EQ(j["inSetup"], true);
    // The bind secret appears only as the marker "<set>". Neither it nor the device secret occurs
    // anywhere in the dumped text.
    EXPECT_EQ(j["bindSecret"], "<set>");
    const std::string text = j.dump();
    EXPECT_EQ(text.find(*s.bindSecret()), std::string::npos);
    EXPECT_EQ(text.find(kSecret), std::string::npos);

    s.stopBinding();
    // stopBinding ends the bind task, and bindTask reads false.
    EXPECT_EQ(s.statusJson()["bindTask"], false);
}

}  // namespace
}  // namespace velbrin::owner::test

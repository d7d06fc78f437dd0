/*
 * Drives AppState's bind flow end to end against the fake server and the test loop's virtual
 * clock. startBinding creates a bind session and shows its code and link, then polls the session's
 * status every two seconds with the session's own secret. The tests pin when a session is
 * replaced: after expiresIn plus five seconds if still unscanned, or at once on rejected or
 * expired. Only confirmation stores the secret and loads the device, and storage and platform
 * failures end in set ways. Stopping or restarting cancels the running session without changing
 * its phase. Answers queued for one path are served in order, the last one answering every later
 * request.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "owner/backend.h"
#include "owner_test.h"

namespace velbrin::owner::test {
namespace {

using Json = nlohmann::json;

// Fixture with helpers that queue session and status answers and count what the server received.
class BindingTest : public OwnerTest {
protected:
    // Queues one bind-session reply whose link is built from the code; tests queue several to get
    // C1, C2 and so on in order.
    void answerSession(const std::string& code, std::int64_t expiresIn = 300) {
        server.answer(
            "POST", kSessionsPath, 200,
            Json{{"code", code}, {"url", "https://velbrin.example/b/" + code}, {"expiresIn", expiresIn}}.dump());
    }
    // delay holds the answer back in real time, for tests that must act while a poll is still in
    // flight.
    void answerStatus(const std::string& code, const std::string& status, std::chrono::milliseconds delay = {}) {
        server.answer("GET", Backend::bindStatusPath(code),
                      testing::Canned{.status = 200, .body = Json{{"status", status}}.dump(), .delay = delay});
    }
    std::size_t polls(const std::string& code) { return server.count("GET", Backend::bindStatusPath(code)); }
    std::size_t sessions() { return server.count("POST", kSessionsPath); }

    // Starts binding and runs until the session's code is shown.
    AppState& startShowing() {
        // runUntilIdle lets the hardware probe and the session creation finish without moving the
        // virtual clock, so no poll has been sent yet.
        AppState& s = makeState();
        s.startBinding();
        EXPECT_EQ(s.bindPhase(), BindPhase::starting);
        loop.runUntilIdle();
        EXPECT_EQ(s.bindPhase(), BindPhase::waitingScan);
        return s;
    }
};

TEST_F(BindingTest, ASessionShowsItsLinkAndPollsWithItsSecretEveryTwoSeconds) {
    answerSession("C1");
    answerStatus("C1", "pending");
    AppState& s = startShowing();
    EXPECT_EQ(s.bindCode(), "C1");
    EXPECT_EQ(s.bindURL(), "https://velbrin.example/b/C1");
    ASSERT_TRUE(s.bindSecret());
    EXPECT_TRUE(s.machineLoaded());  // probed first, so the session names the machine

    const auto created = server.requests("POST", kSessionsPath);
    ASSERT_EQ(created.size(), 1u);
    // The created session's body carries the hash of the same secret the state now holds, plus the
    // probed machine's name and chip.
    const Json body = Json::parse(created[0].body);
    EXPECT_EQ(body["secretHash"], DeviceCredential::hash(*s.bindSecret()));
    EXPECT_EQ(body["name"], "我的 Mac mini");
    EXPECT_EQ(body["chip"], "Apple M2 Pro");

    EXPECT_EQ(polls("C1"), 0u);
    // No poll comes before the first two-second tick: none at 1.9 s, the first at 2.0 s, and 8 s
    // later the polls at 4, 6, 8 and 10 s make five.
    loop.advanceSeconds(1.9);
    EXPECT_EQ(polls("C1"), 0u);
    loop.advanceSeconds(0.1);
    EXPECT_EQ(polls("C1"), 1u);
    loop.advanceSeconds(8);
    EXPECT_EQ(polls("C1"), 5u);
    for (const auto& r : server.requests("GET", Backend::bindStatusPath("C1"))) {
        EXPECT_EQ(r.header("Authorization"), "Device " + *s.bindSecret());
    }
    // Polling with the session secret writes no credential file; only confirmation does.
    EXPECT_FALSE(credentialExists());
}

TEST_F(BindingTest, AnUnscannedSessionIsReplacedAfterExpiresInPlusFiveSeconds) {
    answerSession("C1");
    answerSession("C2");
    answerStatus("C1", "pending");
    answerStatus("C2", "pending");
    AppState& s = startShowing();
    const auto firstSecret = s.bindSecret();

    // The deadline is expiresIn 300 + 5 = 305 s; by 304 s the polls at 2, 4, ..., 304 s number 152
    // and the code is unchanged.
    loop.advanceSeconds(304);
    EXPECT_EQ(s.bindCode(), "C1");
    EXPECT_EQ(sessions(), 1u);
    loop.advanceSeconds(2);  // the poll at 306 s finds the deadline (305 s) passed
    EXPECT_EQ(sessions(), 2u);
    // The 153rd poll, at 306 s, is the one that finds the deadline passed, so C1 never sees
    // another.
    EXPECT_EQ(polls("C1"), 153u);
    EXPECT_EQ(s.bindCode(), "C2");
    EXPECT_EQ(s.bindPhase(), BindPhase::waitingScan);
    EXPECT_NE(s.bindSecret(), firstSecret);
    // C2's timing starts at its creation: in the next 10 s it is polled at 2 through 10 s, five
    // times, while C1 stays at 153.
    loop.advanceSeconds(10);
    EXPECT_EQ(polls("C1"), 153u);
    EXPECT_EQ(polls("C2"), 5u);
}

TEST_F(BindingTest, FailedPollsCountAsNotYetUntilTheDeadline) {
    answerSession("C1", 10);
    answerSession("C2");
    // C1 lives only 10 s, so its deadline is 15 s. Its first poll gets the 401 and later ones the
    // HTML 500, and none of these ends the session.
    server.answer("GET", Backend::bindStatusPath("C1"), 401, "{}");
    server.answer("GET", Backend::bindStatusPath("C1"), 500, "<html>oops</html>");
    answerStatus("C2", "pending");
    AppState& s = startShowing();
    // At 14 s, after seven failed polls, C1 is still shown and waiting; the poll at 16 s is past
    // 15 s and replaces it with C2, still without a credential.
    loop.advanceSeconds(14);
    EXPECT_EQ(s.bindCode(), "C1");
    EXPECT_EQ(s.bindPhase(), BindPhase::waitingScan);
    loop.advanceSeconds(2);
    EXPECT_EQ(s.bindCode(), "C2");
    EXPECT_FALSE(credentialExists());
}

TEST_F(BindingTest, AScannedSessionWaitsForThePhoneWithoutALimit) {
    answerSession("C1");
    answerStatus("C1", "scanned");
    AppState& s = startShowing();
    loop.advanceSeconds(2);
    EXPECT_EQ(s.bindPhase(), BindPhase::scanned);
    // Once scanned, the deadline no longer applies: over 1002 s the polls at 2, 4, ..., 1002 s
    // make 501, and no second session is created.
    loop.advanceSeconds(1000);
    EXPECT_EQ(s.bindPhase(), BindPhase::scanned);
    EXPECT_EQ(sessions(), 1u);
    EXPECT_EQ(polls("C1"), 501u);
}

TEST_F(BindingTest, RejectedOrExpiredStartsANewSessionAtOnce) {
    for (const char* ending : {"rejected", "expired"}) {
        server.clear();
        answerSession("C1");
        answerSession("C2");
        answerStatus("C1", "scanned");
        // C1's answers come in order: scanned for the 2 s poll, then the ending for the 4 s poll
        // and after.
        answerStatus("C1", ending);
        answerStatus("C2", "pending");
        AppState& s = startShowing();
        loop.advanceSeconds(2);
        EXPECT_EQ(s.bindPhase(), BindPhase::scanned) << ending;
        loop.advanceSeconds(2);
        // Lets the replacement session's creation finish without moving the clock.
        loop.runUntilIdle();
        EXPECT_EQ(sessions(), 2u) << ending;
        EXPECT_EQ(s.bindCode(), "C2") << ending;
        EXPECT_EQ(s.bindPhase(), BindPhase::waitingScan) << ending;
    }
}

TEST_F(BindingTest, ConfirmationStoresTheSessionSecretAndLoadsTheDevice) {
    answerSession("C1");
    answerStatus("C1", "pending");
    answerStatus("C1", "confirmed");
    server.answer("GET", kMePath, 200, R"({"id":"d1","ownerAgreed":false})");
    server.answer("POST", "/api/device/devices/me/hardware", 200, R"({"ok":true})");
    AppState& s = startShowing();
    const std::string secret = *s.bindSecret();
    // Pending at 2 s and confirmed at 4 s; runUntilIdle then lets the save, the me load and the
    // hardware report finish.
    loop.advanceSeconds(4);
    loop.runUntilIdle();

    // The session secret becomes the stored credential and is the one that authorizes the me
    // request.
    EXPECT_EQ(DeviceCredential::load(env()), secret);
    EXPECT_TRUE(s.bound());
    EXPECT_EQ(s.setupStep(), SetupStep::sign);
    EXPECT_TRUE(s.hardwareReported());
    EXPECT_EQ(s.bindPhase(), BindPhase::waitingScan);  // the phase is left as it was
    EXPECT_TRUE(s.bindTask().done());
    const auto me = server.requests("GET", kMePath);
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].header("Authorization"), "Device " + secret);
    // Polling stops on confirmation: a further minute adds no poll beyond the two.
    loop.advanceSeconds(60);
    EXPECT_EQ(polls("C1"), 2u);
}

TEST_F(BindingTest, AConfirmationWhoseSecretCannotBeStoredFailsTheSessionAndLeavesNoFile) {
    answerSession("C1");
    answerStatus("C1", "confirmed");
    AppState& s = startShowing();
    // The data folder cannot be written (a file stands where its folder would be).
    const auto folder = DeviceCredential::file(env()).parent_path();
    // A regular file is written at the credential folder's own path, so saving into that folder
    // must fail.
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder) << "in the way";
    loop.advanceSeconds(2);
    loop.runUntilIdle();

    // A failed save ends the session as failed, and the device is never loaded with the unsaved
    // secret.
    EXPECT_EQ(s.bindPhase(), BindPhase::failed);
    EXPECT_FALSE(s.bound());
    EXPECT_EQ(server.count("GET", kMePath), 0u);
    EXPECT_EQ(sys::Files::read(folder), "in the way");
    // Only the blocking file remains in the data folder, with its content unchanged.
    for (const auto& e : std::filesystem::directory_iterator(folder.parent_path()))
        EXPECT_EQ(e.path().filename(), folder.filename()) << "nothing else was written";
}

TEST_F(BindingTest, AConfirmationIntoAFolderThatIsNotWritableFailsTheSessionAndLeavesNothing) {
    // The root user passes permission checks regardless of mode bits, so the read-only setup could
    // not make the save fail.
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not bind, so no folder is read-only";
    namespace fs = std::filesystem;
    const fs::path folder = DeviceCredential::file(env()).parent_path();
    // Two layouts: either the credential folder exists and is made read-only, or only its parent
    // exists and is read-only so the folder cannot be created.
    const struct {
        const char* name;
        fs::path readOnly;  // made 0500 before the confirmation arrives
        bool folderThere;
    } cases[] = {
        {"the credential's folder is there, read-only", folder, true},
        {"the data folder is read-only and has no credential folder yet", folder.parent_path(), false},
    };
    answerSession("C1");
    answerStatus("C1", "confirmed");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh data folder in the chosen layout.
        fs::remove_all(folder.parent_path());
        fs::create_directories(c.folderThere ? folder : folder.parent_path());
        AppState& s = startShowing();
        // Made read-only only after the session is shown, so only the save on confirmation meets
        // it.
        fs::permissions(c.readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        loop.advanceSeconds(2);
        loop.runUntilIdle();
        // The permissions are read, then restored before any check, so a failing expectation
        // cannot leave a folder that the next case or cleanup cannot remove.
        const fs::perms after = fs::status(c.readOnly).permissions();
        fs::permissions(c.readOnly, fs::perms::owner_all);

        EXPECT_EQ(s.bindPhase(), BindPhase::failed);
        EXPECT_FALSE(s.bound());
        EXPECT_EQ(server.count("GET", kMePath), 0u);
        EXPECT_EQ(after, fs::perms::owner_read | fs::perms::owner_exec) << "the owner's choice stands";
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(folder.parent_path()))
            left.push_back(fs::relative(e.path(), folder.parent_path()).string());
        EXPECT_EQ(left,
                  c.folderThere ? std::vector<std::string>{folder.filename().string()} : std::vector<std::string>{})
            << "nothing half-written stays";
    }
}

TEST_F(BindingTest, APlatformFaultRightAfterConfirmationKeepsTheCredentialUntilTheNextLoad) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool kept;  // only the platform's 401 removes the credential
    };
    const Case cases[] = {
        {"500", 500, R"({"error":"internal"})", true},
        {"html 502", 502, "<html><body><h1>502 Bad Gateway</h1></body></html>", true},
        {"html 200", 200, "<!doctype html><title>maintenance</title>", true},
        {"401", 401, R"({"error":"unauthorized"})", false},
    };
    for (const auto& c : cases) {
        server.clear();
        // Each case starts without a stored credential.
        DeviceCredential::remove(env());
        answerSession("C1");
        answerStatus("C1", "confirmed");
        server.answer("GET", kMePath, c.status, c.body);
        AppState& s = startShowing();
        const std::string secret = *s.bindSecret();
        loop.advanceSeconds(2);
        loop.runUntilIdle();
        EXPECT_FALSE(s.bound()) << c.name;
        // For every failure except 401, the secret stays on disk, and the 401 removes it.
        EXPECT_EQ(DeviceCredential::load(env()), c.kept ? std::optional(secret) : std::nullopt) << c.name;

        // The next load finds the platform well again.
        server.clear();
        server.answer("GET", kMePath, 200, R"({"id":"d1","ownerAgreed":false})");
        server.answer("POST", "/api/device/devices/me/hardware", 200, R"({"ok":true})");
        // loadDevice reads the credential again; with a healthy server it binds only where the
        // secret was kept.
        run(s.loadDevice());
        EXPECT_EQ(s.bound(), c.kept) << c.name;
    }
}

TEST_F(BindingTest, LeavingTheBindPageAfterConfirmationDoesNotCutTheDeviceLoadShort) {
    answerSession("C1");
    answerStatus("C1", "confirmed");
    server.answer("GET", kMePath, 200, R"({"id":"d1","ownerType":"managed"})");
    // Slower than the loop's real-time grace: the report is still in flight
    // when the page goes.
    server.answer("POST", "/api/device/devices/me/hardware",
                  testing::Canned{.status = 200, .body = R"({"ok":true})", .delay = std::chrono::milliseconds(2500)});
    AppState& s = startShowing();
    loop.advanceSeconds(2);
    // waitFor waits in real time until the device load marks the state bound, while the hardware
    // report is still held back.
    ASSERT_TRUE(waitFor([&] { return s.bound(); }));
    s.stopBinding();  // what the page does once `bound` takes it away
    loop.runUntilIdle();
    // The load begun by the confirmation finishes despite stopBinding: setup starts and, for this
    // managed device, lands on the conditions step.
    EXPECT_TRUE(s.setupStarted());
    EXPECT_EQ(s.setupStep(), SetupStep::conditions);
}

TEST_F(BindingTest, RestartingCancelsThePreviousSession) {
    answerSession("C1");
    answerSession("C2");
    answerStatus("C1", "pending");
    answerStatus("C2", "pending");
    AppState& s = startShowing();
    loop.advanceSeconds(2);
    ASSERT_EQ(polls("C1"), 1u);

    s.startBinding();  // the page came on screen again
    EXPECT_EQ(s.bindPhase(), BindPhase::starting);
    // Restarting clears the shown link at once, before the new session exists.
    EXPECT_EQ(s.bindURL(), std::nullopt);
    EXPECT_EQ(s.bindCode(), "C1");  // kept until replaced
    loop.runUntilIdle();
    EXPECT_EQ(s.bindCode(), "C2");
    loop.advanceSeconds(20);
    // C1 got its one poll before the restart and none after; C2 got ten in the following 20 s.
    EXPECT_EQ(polls("C1"), 1u);
    EXPECT_EQ(polls("C2"), 10u);
}

TEST_F(BindingTest, ACancelledSessionChangesNoPhase) {
    // Cancelled while creating: no "failed", however the request ends.
    server.answer("POST", kSessionsPath,
                  testing::Canned{.status = 500, .body = "", .delay = std::chrono::milliseconds(300)});
    AppState& s = makeState();
    s.startBinding();
    // Waits in real time for the delayed creation request to reach the server, so stopBinding
    // cancels it while its 500 answer is still pending.
    ASSERT_TRUE(waitFor([&] { return sessions() == 1; }));
    s.stopBinding();
    loop.runUntilIdle();
    // Cancellation leaves the phase at starting instead of failed, and the binding task is done.
    EXPECT_EQ(s.bindPhase(), BindPhase::starting);
    EXPECT_TRUE(s.bindTask().done());

    // Cancelled while a poll that would say "scanned" is in flight.
    server.clear();
    answerSession("C1");
    // Slower than the loop's real-time grace, so advancing to the poll does
    // not wait for its answer.
    answerStatus("C1", "scanned", std::chrono::milliseconds(2500));
    s.startBinding();
    loop.runUntilIdle();
    ASSERT_EQ(s.bindPhase(), BindPhase::waitingScan);
    loop.advanceSeconds(2);
    // The delayed scanned answer is still in flight when stopBinding cancels the poll.
    ASSERT_TRUE(waitFor([&] { return polls("C1") == 1; }));
    s.stopBinding();
    loop.runUntilIdle();
    loop.advanceSeconds(30);
    // Thirty seconds later no further poll was sent, and the late scanned answer changed nothing.
    EXPECT_EQ(s.bindPhase(), BindPhase::waitingScan);
    EXPECT_EQ(polls("C1"), 1u);
}

TEST_F(BindingTest, ACreationThatFailsShowsTheFailedPhase) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"server error", 500, ""},
        {"html", 200, "<html></html>"},
        {"missing url", 200, R"({"code":"C1","expiresIn":300})"},
        {"unauthorized", 401, "{}"},
    };
    // Each way creation can fail (an error status, a body that is not JSON, a missing url,
    // unauthorized) must end in the failed phase with no link shown.
    for (const auto& c : cases) {
        server.clear();
        server.answer("POST", kSessionsPath, c.status, c.body);
        AppState& s = makeState();
        s.startBinding();
        loop.runUntilIdle();
        EXPECT_EQ(s.bindPhase(), BindPhase::failed) << c.name;
        EXPECT_EQ(s.bindURL(), std::nullopt) << c.name;
        loop.advanceSeconds(30);
        EXPECT_EQ(sessions(), 1u) << c.name;  // no retry until the owner asks
    }
}

TEST_F(BindingTest, AWildExpiryNeitherOverflowsNorHangs) {
    // The extreme expiresIn values exercise the expiresIn + 5 s deadline: INT64_MAX must not wrap
    // into the past, and INT64_MIN must not wrap into the far future.
    answerSession("C1", INT64_MAX);
    answerSession("C2", INT64_MIN);
    answerSession("C3");
    answerStatus("C1", "pending");
    answerStatus("C2", "pending");
    AppState& s = startShowing();
    // With the largest expiry, C1 survives 600 s of polls.
    loop.advanceSeconds(600);
    EXPECT_EQ(s.bindCode(), "C1");
    // Restarting takes the next queued session, C2, whose deadline already lies before its first
    // poll.
    s.startBinding();
    loop.runUntilIdle();
    EXPECT_EQ(s.bindCode(), "C2");
    loop.advanceSeconds(2);  // already past its deadline
    EXPECT_EQ(s.bindCode(), "C3");
}

TEST_F(BindingTest, GalleryModeStartsNothing) {
    // With galleryMode, startBinding does nothing: the task ends at once, the phase stays
    // starting, and no request is made even after 10 s.
    env().config.galleryMode = true;
    AppState& s = makeState();
    s.startBinding();
    loop.advanceSeconds(10);
    EXPECT_EQ(s.bindPhase(), BindPhase::starting);
    EXPECT_TRUE(s.bindTask().done());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace velbrin::owner::test

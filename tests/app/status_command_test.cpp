/*
 * Runs the built program as a child process with --status and checks the JSON object it prints on
 * stdout. HOME and the XDG data and config directories point into a temporary directory, and the
 * display variables are removed. One local TestServer answers the platform API and the update
 * feed, and the other answers on the port given as --agent-port. A run that does not finish in 60
 * s yields exit code -1 and fails the exit-code check.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "support/test_server.h"
#include "sys/crypto.h"
#include "sys/files.h"

namespace velbrin {
namespace {

using testing::TestServer;

// Canned agent /status body; the test expects its rental fields to come out unchanged under
// tenant.status.rental.
const char* kAgentStatus = R"({"version":"2.4.1","platform":{"ok":true},"relay":{"name":"tokyo-2","connected":true},
  "network":{"capped":true,"capDown":100,"capUp":20},"mdm":{"enrolled":true},"uu":{"state":"none"},
  "rental":{"status":"active","kind":"week","endsAt":"2031-01-01T00:00:00Z"}})";

// exitCode stays -1 when runStatus returns {} for a run that did not finish in time.
struct RunResult {
    int exitCode = -1;
    std::string out;
};

// Runs the real program with a sandboxed home against the given servers.
RunResult runStatus(const QTemporaryDir& home, const TestServer& platform, const TestServer& agent) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    // VELBRIN_API and VELBRIN_UPDATE_FEED point the program at the platform server, and removing
    // DISPLAY and WAYLAND_DISPLAY leaves it no display to use.
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("VELBRIN_API", QString::fromStdString(platform.base()));
    env.insert("VELBRIN_UPDATE_FEED", QString::fromStdString(platform.url("/downloads/latest.json")));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(VELBRIN_BINARY, {"--status", "--agent-port", QString::number(agent.port())});
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString()};
}

TEST(StatusCommand, PrintsWhatTheServerTheAgentAndTheFeedSaid) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string secret = "s3cret-device-key";
    // The credential goes under XDG_DATA_HOME; owner.bound reading true below shows the program
    // found it there.
    ASSERT_TRUE(sys::Files::writeAtomically(
        std::filesystem::path(home.path().toStdString()) / "data" / "Velbrin" / "device-credential", secret));

    TestServer platform, agent;
    platform.answer(
        "GET", "/api/device/devices/me", 200,
        R"({"id":"d1","ownerName":"李雷","ownerType":"managed","ownerAgreed":true,"hostStatus":"managed"})");
    platform.answer("POST", "/api/device/devices/me/hardware", 200, "{}");
    // With this feed, update.state reads "available" and update.version carries 99.0.0.
    platform.answer("GET", "/downloads/latest.json", 200, R"({"version":"99.0.0","pkg":"https://x.example/p.pkg"})");
    agent.answer("GET", "/status", 200, kAgentStatus);
    agent.answer("GET", "/os/upgrade", 200, R"({"state":"none"})");

    RunResult result = runStatus(home, platform, agent);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    auto doc = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << result.out;

    EXPECT_EQ(doc["owner"]["bound"], true);
    EXPECT_EQ(doc["owner"]["ownerName"], "李雷");
    EXPECT_EQ(doc["owner"]["hostStatus"], "managed");
    EXPECT_EQ(doc["owner"]["inSetup"], false);
    EXPECT_EQ(doc["tenant"]["loaded"], true);
    EXPECT_EQ(doc["tenant"]["status"]["rental"]["kind"], "week");
    EXPECT_EQ(doc["tenant"]["status"]["rental"]["endsAt"], "2031-01-01T00:00:00Z");
    EXPECT_EQ(doc["update"]["state"], "available");
    EXPECT_EQ(doc["update"]["version"], "99.0.0");
    EXPECT_TRUE(doc.contains("osUpgrade"));

    // The device secret never leaves the program, in any form.
    EXPECT_EQ(result.out.find(secret), std::string::npos);
    // The secret goes out only in the Authorization header, as "Device " followed by the secret,
    // and never appears in the printed output.
    auto me = platform.requests("GET", "/api/device/devices/me");
    ASSERT_FALSE(me.empty());
    EXPECT_EQ(me[0].header("Authorization"), "Device " + secret);
    EXPECT_EQ(agent.count("GET", "/status"), 1u);
}

TEST(StatusCommand, WorksWithNothingAnswering) {
    QTemporaryDir home;
    // Every call fails, yet the program still exits 0 with owner.bound false, a null tenant status
    // and update.state "idle".
    TestServer platform, agent;  // no canned answers: every call fails
    RunResult result = runStatus(home, platform, agent);
    ASSERT_EQ(result.exitCode, 0);
    auto doc = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << result.out;
    EXPECT_EQ(doc["owner"]["bound"], false);
    EXPECT_TRUE(doc["tenant"]["status"].is_null());
    EXPECT_EQ(doc["update"]["state"], "idle");
}

}  // namespace
}  // namespace velbrin

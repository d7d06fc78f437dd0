// The velbrin URL scheme: which URLs count, and the hand-over from a second
// start to the running program, between two real processes.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/url_handler.h"
#include "support/test_server.h"

namespace velbrin::app {
namespace {

using testing::TestServer;

// Each case checks isVerifiedUrl exactly: the scheme and the host must match case for case. A
// port, query, path or fragment after the host still counts. A form without "//", a longer host
// that only starts with "verified", and a scheme with a prefix do not.
TEST(VerifiedUrl, OnlyOurSchemeWithTheHostVerifiedCounts) {
    struct Case {
        const char* url;
        bool matches;
    };
    const Case cases[] = {
        {"velbrin://verified", true},        {"velbrin://verified?session=abc", true},
        {"velbrin://verified/done#x", true}, {"velbrin://verified:80", true},
        {"velbrin://other", false},          {"https://verified", false},
        {"VELBRIN://verified", false},       {"velbrin://Verified", false},
        {"velbrin:verified", false},         {"velbrin://verified.example", false},
        {"xvelbrin://verified", false},      {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isVerifiedUrl(c.url), c.matches) << c.url;

    // The same counting lambda serves both handleOpenUrls calls, so runs adds up over the whole
    // test instead of starting again.
    int runs = 0;
    const auto count = [&runs] { ++runs; };
    // Two of the three URLs match, yet the callback runs once and the call returns true, taking
    // runs from 0 to 1.
    EXPECT_TRUE(handleOpenUrls({"https://x.example", "velbrin://verified", "velbrin://verified?again"}, count));
    EXPECT_EQ(runs, 1) << "the first match stops the scan";
    // The first URL has the wrong host and the second the wrong scheme, so the call returns false
    // and runs stays at 1.
    EXPECT_FALSE(handleOpenUrls({"velbrin://elsewhere", "https://verified/"}, count));
    EXPECT_EQ(runs, 1);
}

// Waits, in real time, for something another process does.
bool eventually(const std::function<bool()>& pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    // The deadline uses steady_clock, so a change to the wall clock can neither shorten nor
    // stretch the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        // pred is checked before each deadline test, so a condition that turns true just at the
        // limit still counts as success.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// startRunning launches a first process that lives for the whole test. Each secondStart launches a
// fresh process with the same environment and arguments plus its URLs. HOME, the XDG directories
// and the runtime directory all point into one temporary directory, so runs share no state with
// the machine. The offscreen platform lets the program run without a display.
class UrlHandOver : public ::testing::Test {
protected:
    UrlHandOver() {
        // The agent server answers and counts these two requests: refreshes() reads the /refresh
        // count, and the test waits on /status after a refresh.
        agent.answer("POST", "/refresh", 200, R"({"ok":true})");
        agent.answer("GET", "/status", 200, R"({"version":"2.4.1"})");
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        // startRunning looks for the socket directly under this same directory.
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VELBRIN_API", QString::fromStdString(platform.base()));
        env.insert("VELBRIN_UPDATE_FEED", QString::fromStdString(platform.url("/downloads/latest.json")));
    }
    // Kills the first process and waits up to 10 s. The destructor body runs before the members
    // are destroyed, so the process is gone before its servers and home directory go.
    ~UrlHandOver() override {
        running.kill();
        running.waitForFinished(10000);
    }

    // Both starts get the same agent port and web origin, with any URLs after them, so the second
    // process reaches the same servers as the first.
    QStringList args(const QStringList& urls) const {
        return QStringList{"--agent-port", QString::number(agent.port()), "--web-origin",
                           QString::fromStdString(platform.base())} +
               urls;
    }
    void startRunning() {
        running.setProcessEnvironment(env);
        running.start(VELBRIN_BINARY, args({}));
        ASSERT_TRUE(running.waitForStarted(10000));
        // The socket file appearing is taken as the sign that the first program accepts
        // hand-overs. Every secondStart relies on this wait.
        const auto socket = std::filesystem::path(home.path().toStdString()) / "velbrin.socket";
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(socket); })) << "the first program never listened";
    }
    // A second start: it must hand over and end at once, with success.
    void secondStart(const QStringList& urls) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(VELBRIN_BINARY, args(urls));
        // Within 20 s the second process must exit with code 0, and the first must still be
        // running. stderr is printed if the exit code is wrong.
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(running.state(), QProcess::Running);
    }
    std::size_t refreshes() const { return agent.count("POST", "/refresh"); }

    // home is declared first, so it is destroyed last, after the process and the servers that use
    // it.
    QTemporaryDir home;
    TestServer platform, agent;
    QProcessEnvironment env;
    QProcess running;
};

TEST_F(UrlHandOver, TheRunningProgramRefreshesOncePerMatchingHandOver) {
    ASSERT_NO_FATAL_FAILURE(startRunning());
    EXPECT_EQ(refreshes(), 0u);

    // One matching URL gives exactly one refresh, and that refresh is followed by a status
    // request.
    secondStart({"velbrin://verified?session=1"});
    ASSERT_TRUE(eventually([&] { return refreshes() == 1; }));
    EXPECT_TRUE(eventually([&] { return agent.count("GET", "/status") >= 1; })) << "then the tenant side refreshes";

    // Hand-overs are taken in order, so a matching one after these shows
    // whether they did anything.
    secondStart({"velbrin://elsewhere", "https://verified/"});
    // Two matching URLs in one start give a single refresh, because handleOpenUrls stops at the
    // first match.
    secondStart({"velbrin://verified", "velbrin://verified/again"});
    secondStart({});  // shows the panel
    secondStart({"velbrin://verified"});
    // Expected total is 1 from the first hand-over, 1 from the two-match start and 1 from this
    // last start, which gives 3. Because hand-overs are taken in order, reaching 3 means every
    // earlier one has been handled. The 300 ms pause then gives a stray fourth refresh time to
    // arrive.
    ASSERT_TRUE(eventually([&] { return refreshes() >= 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(refreshes(), 3u) << "nothing for other URLs, one refresh for two matching ones";
}

}  // namespace
}  // namespace velbrin::app

/*
 * Tests the command-line parser and how its result is applied to Config. It checks which mode each
 * argument list selects and which lists are refused with an error. It also checks how snapshot,
 * capture and wait values are read. Finally it checks that the agent port and the web origin reach
 * the config while other arguments are kept as URLs.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/gallery.h"

namespace velbrin {
namespace {

using app::CommandLine;
using Mode = CommandLine::Mode;

// A refusal always pairs Help with an error. A flag missing its value is refused, except a
// trailing --snapshot, which falls back to the normal start. Ports 0 and 70000 and a host:port are
// refused. A web origin must be http or https with no path or query. An argument starting with
// -psn_ or a bare URL does not stop the normal start.
TEST(CommandLine, ParsesModesAndRefusesWhatItDoesNotKnow) {
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        bool error;
    };
    const Case cases[] = {
        {{"velbrin"}, Mode::Tray, false},
        {{"velbrin", "--status"}, Mode::Status, false},
        {{"velbrin", "--snapshot", "/tmp/g"}, Mode::Snapshot, false},
        // A trailing --snapshot is ignored: the program starts as usual.
        {{"velbrin", "--snapshot"}, Mode::Tray, false},
        {{"velbrin", "--agent-port", "47900", "--snapshot"}, Mode::Tray, false},
        {{"velbrin", "--capture", "/tmp/p.png"}, Mode::Capture, false},
        {{"velbrin", "--capture", "/tmp/p.png", "--wait", "2.5"}, Mode::Capture, false},
        {{"velbrin", "--capture"}, Mode::Help, true},
        {{"velbrin", "--capture", "/tmp/p.png", "--wait", "-1"}, Mode::Help, true},
        {{"velbrin", "--capture", "/tmp/p.png", "--wait", "soon"}, Mode::Help, true},
        {{"velbrin", "--capture", "/tmp/p.png", "--wait"}, Mode::Help, true},
        {{"velbrin", "--version"}, Mode::Version, false},
        {{"velbrin", "--bogus"}, Mode::Help, true},
        {{"velbrin", "-psn_0_12345"}, Mode::Tray, false},
        {{"velbrin", "--agent-port", "47900", "--status"}, Mode::Status, false},
        {{"velbrin", "--agent-port", "0"}, Mode::Help, true},
        {{"velbrin", "--agent-port", "70000"}, Mode::Help, true},
        {{"velbrin", "--agent-port", "example.com:80"}, Mode::Help, true},
        {{"velbrin", "--agent-port"}, Mode::Help, true},
        {{"velbrin", "--web-origin", "http://127.0.0.1:8080"}, Mode::Tray, false},
        {{"velbrin", "--web-origin", "https://velbrin.example/"}, Mode::Tray, false},
        {{"velbrin", "--web-origin", "ftp://velbrin.example"}, Mode::Help, true},
        {{"velbrin", "--web-origin", "javascript:alert(1)"}, Mode::Help, true},
        {{"velbrin", "--web-origin", "http://a.example/path?x"}, Mode::Help, true},
        {{"velbrin", "--web-origin", "http://"}, Mode::Help, true},
        {{"velbrin", "--web-origin"}, Mode::Help, true},
        {{"velbrin", "velbrin://verified?session=1"}, Mode::Tray, false},
        {{"velbrin", "--host-root", "/tmp/host"}, Mode::Tray, false},
        {{"velbrin", "--host-root"}, Mode::Help, true},
    };
    for (const auto& c : cases) {
        auto cl = CommandLine::parse(c.args);
        // Each failure is labelled with the case's last argument, which is enough to find the row
        // in the table.
        EXPECT_EQ(cl.mode, c.mode) << c.args.back();
        EXPECT_EQ(cl.error.has_value(), c.error) << c.args.back();
    }
}

// outputDir and parse must agree. The directory is the argument after the first --snapshot and a
// later --snapshot is ignored. A --snapshot with nothing after it gives no directory and leaves
// parse out of Snapshot mode.
TEST(CommandLine, SnapshotTakesTheArgumentAfterTheFirstOption) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> dir;
    };
    const Case cases[] = {
        {{"velbrin"}, std::nullopt},
        {{"velbrin", "--snapshot"}, std::nullopt},
        {{"velbrin", "--snapshot", "/tmp/g"}, "/tmp/g"},
        {{"velbrin", "--agent-port", "47900", "--snapshot", "out"}, "out"},
        {{"velbrin", "--snapshot", "a", "--snapshot", "b"}, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::gallery::outputDir(c.args), c.dir) << c.args.size();
        const auto cl = CommandLine::parse(c.args);
        EXPECT_EQ(cl.mode == Mode::Snapshot, c.dir.has_value()) << c.args.size();
        if (c.dir) EXPECT_EQ(cl.snapshotDir, *c.dir);
    }
}

TEST(CommandLine, CaptureWaitsSixSecondsUnlessTold) {
    // Without --wait the capture waits 6 seconds; fractional waits such as 0.5 are accepted as
    // they are.
    EXPECT_EQ(CommandLine::parse({"velbrin", "--capture", "p.png"}).captureWait, 6);
    const auto cl = CommandLine::parse({"velbrin", "--capture", "p.png", "--wait", "0.5"});
    EXPECT_EQ(cl.captureFile, "p.png");
    EXPECT_EQ(cl.captureWait, 0.5);
}

// Only the port reaches agentBase and the host stays the loopback address; without the flag, the
// config's default base is left unchanged.
TEST(CommandLine, AgentPortKeepsTheAgentOnLoopback) {
    Config config;
    app::applyCommandLine(CommandLine::parse({"velbrin", "--agent-port", "47900"}), config);
    EXPECT_EQ(config.agentBase, "http://127.0.0.1:47900");
    Config untouched;
    app::applyCommandLine(CommandLine::parse({"velbrin"}), untouched);
    EXPECT_EQ(untouched.agentBase, "http://127.0.0.1:47817");
}

// The trailing slash of the origin is dropped when applied, and a value already in the config is
// overwritten. Arguments that are not options are kept in order in urls, even one like x:y.
TEST(CommandLine, WebOriginComesOnlyFromTheCommandLineAndUrlsAreKept) {
    Config config;
    config.webOrigin = "https://velbrin.example";
    const auto cl =
        CommandLine::parse({"velbrin", "--web-origin", "http://127.0.0.1:8080/", "velbrin://verified", "x:y"});
    app::applyCommandLine(cl, config);
    EXPECT_EQ(config.webOrigin, "http://127.0.0.1:8080");
    EXPECT_EQ(cl.urls, (std::vector<std::string>{"velbrin://verified", "x:y"}));
}

}  // namespace
}  // namespace velbrin

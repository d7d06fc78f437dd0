#include <gtest/gtest.h>

#include "app/command_line.h"

namespace velbrin {
namespace {

using app::CommandLine;
using Mode = CommandLine::Mode;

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
        {{"velbrin", "--snapshot"}, Mode::Help, true},
        {{"velbrin", "--version"}, Mode::Version, false},
        {{"velbrin", "--bogus"}, Mode::Help, true},
        {{"velbrin", "-psn_0_12345"}, Mode::Tray, false},
        {{"velbrin", "--agent-port", "47900", "--status"}, Mode::Status, false},
        {{"velbrin", "--agent-port", "0"}, Mode::Help, true},
        {{"velbrin", "--agent-port", "70000"}, Mode::Help, true},
        {{"velbrin", "--agent-port", "example.com:80"}, Mode::Help, true},
        {{"velbrin", "--agent-port"}, Mode::Help, true},
    };
    for (const auto& c : cases) {
        auto cl = CommandLine::parse(c.args);
        EXPECT_EQ(cl.mode, c.mode) << c.args.back();
        EXPECT_EQ(cl.error.has_value(), c.error) << c.args.back();
    }
}

TEST(CommandLine, AgentPortKeepsTheAgentOnLoopback) {
    Config config;
    app::applyCommandLine(CommandLine::parse({"velbrin", "--agent-port", "47900"}), config);
    EXPECT_EQ(config.agentBase, "http://127.0.0.1:47900");
    Config untouched;
    app::applyCommandLine(CommandLine::parse({"velbrin"}), untouched);
    EXPECT_EQ(untouched.agentBase, "http://127.0.0.1:47817");
}

}  // namespace
}  // namespace velbrin

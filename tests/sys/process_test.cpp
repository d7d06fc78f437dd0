#include <gtest/gtest.h>

#include "sys/process.h"

namespace velbrin {
namespace {

TEST(ProcessRunner, RunsWithoutAShellAndKeepsOnlyStandardOutput) {
    sys::PosixProcessRunner runner;
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> args;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"stdout only", "/bin/sh", {"-c", "printf out; printf err >&2"}, "out"},
        {"arguments are not split or expanded", "/bin/echo", {"a b", "$HOME", "*"}, "a b $HOME *\n"},
        {"non-zero exit is none", "/bin/sh", {"-c", "printf partial; exit 3"}, std::nullopt},
        {"killed by a signal is none", "/bin/sh", {"-c", "kill -9 $$"}, std::nullopt},
        {"missing tool is none", "/nonexistent/tool", {}, std::nullopt},
        {"invalid UTF-8 is replaced", "/usr/bin/printf", {"a\\377b\\303"}, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"empty output", "/bin/true", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(runner.run(c.path, c.args), c.expected) << c.name;
}

TEST(ProcessRunner, ReadsLargeOutputToTheEnd) {
    sys::PosixProcessRunner runner;
    auto out = runner.run("/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' x"});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 300000u);
}

}  // namespace
}  // namespace velbrin

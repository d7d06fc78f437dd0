/*
 * Runs sys::PosixProcessRunner against real tools. run() returns the child's standard output only
 * when the child exits with status zero, and none for a non-zero exit, a signal or a missing
 * executable. Another test starts a tool from a sys::QtExecutor worker and compares niceness. The
 * last test checks sys::isProcessRunning, first against a fake process table under a TestEnv root
 * and then against the real /proc.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "support/test_env.h"
#include "sys/files.h"
#include "sys/process.h"
#include "sys/qt_executor.h"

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
    // The echo case shows each argument passed as given: "a b" stays one word, and "$HOME" and "*"
    // come back unexpanded. In the printf case the lone byte 0xFF and the truncated lead byte 0xC3
    // each turn into one U+FFFD.
    const Case cases[] = {
        {"stdout only", "/bin/sh", {"-c", "printf out; printf err >&2"}, "out"},
        {"arguments are not split or expanded", "/bin/echo", {"a b", "$HOME", "*"}, "a b $HOME *\n"},
        {"non-zero exit is none", "/bin/sh", {"-c", "printf partial; exit 3"}, std::nullopt},
        {"killed by a signal is none", "/bin/sh", {"-c", "kill -9 $$"}, std::nullopt},
        {"missing tool is none", "/nonexistent/tool", {}, std::nullopt},
        {"invalid UTF-8 is replaced",
         "/usr/bin/printf",
         {"a\\377b\\303"},
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"empty output", "/bin/true", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(runner.run(c.path, c.args), c.expected) << c.name;
}

TEST(ProcessRunner, ReadsLargeOutputToTheEnd) {
    sys::PosixProcessRunner runner;
    // 300000 bytes is more than a Linux pipe buffer holds, so reading only after the child exits
    // would stall the writer.
    auto out = runner.run("/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' x"});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 300000u);
}

// Slow local work runs at utility priority, and so do the tools it starts:
// `nice` without a command prints the niceness it inherited.
TEST(ProcessRunner, AToolStartedFromAWorkerRunsAtUtilityPriority) {
    sys::PosixProcessRunner runner;
    const auto mainNice = runner.run("/usr/bin/nice", {});
    ASSERT_TRUE(mainNice);
    sys::QtExecutor executor;
    std::optional<std::string> workerNice;
    bool done = false;
    // The background job runs the tool, and the second lambda only marks completion.
    executor.runInBackground([&] { workerNice = sys::PosixProcessRunner().run("/usr/bin/nice", {}); },
                             [&] { done = true; });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < giveUp) sys::pumpQtEvents(std::chrono::milliseconds(10));
    ASSERT_TRUE(done);
    ASSERT_TRUE(workerNice);
    // The worker's niceness is the main thread's raised to at least 10, and it is kept as is when
    // already higher.
    EXPECT_EQ(std::stoi(*workerNice), std::max(std::stoi(*mainNice), 10));
    EXPECT_EQ(runner.run("/usr/bin/nice", {}), mainNice);  // the main thread keeps its own
}

// UU Remote counts as running only as a process of this user with exactly
// its name.
TEST(RunningProcesses, OnlyThisUsersProcessOfExactlyThatName) {
    struct Case {
        const char* name;
        std::string comm;
        unsigned uid;
        bool expected;
    };
    const Case cases[] = {
        {"exact name, this user", "uuremote", 1000, true},
        {"another case", "UURemote", 1000, false},
        {"a name that ends like it", "myuuremote", 1000, false},
        {"a longer name", "uuremote-helper", 1000, false},
        {"another user", "uuremote", 1001, false},
    };
    for (const auto& c : cases) {
        // A fresh TestEnv per case means no process entry is left from an earlier case.
        testing::TestEnv t;
        const auto proc = t.root() / "proc";
        const auto uid = std::to_string(c.uid);
        ASSERT_TRUE(sys::Files::writeAtomically(proc / "4242" / "comm", c.comm + "\n"));
        // status carries the four Uid fields of the /proc format, all set to the case's uid.
        ASSERT_TRUE(sys::Files::writeAtomically(proc / "4242" / "status", "Name:\t" + c.comm + "\nUid:\t" + uid + "\t" +
                                                                              uid + "\t" + uid + "\t" + uid + "\n"));
        // A self entry with the wanted name but no status must not make the answer true in the
        // negative cases.
        ASSERT_TRUE(sys::Files::writeAtomically(proc / "self" / "comm", "uuremote\n"));
        EXPECT_EQ(sys::isProcessRunning(proc, "uuremote", 1000), c.expected) << c.name;
    }
    // This test program, in the real process table.
    const auto self = sys::Files::read("/proc/self/comm");
    ASSERT_TRUE(self);
    // comm ends in a newline that is not part of the name.
    const std::string name = self->substr(0, self->find('\n'));
    EXPECT_TRUE(sys::isProcessRunning("/proc", name, ::getuid()));
    // The same name under another uid is refused.
    EXPECT_FALSE(sys::isProcessRunning("/proc", name, ::getuid() + 1));
}

}  // namespace
}  // namespace velbrin

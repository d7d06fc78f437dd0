// The two executables as scripts/run uses them: the first line announces the
// port, the server answers there, SIGTERM stops it cleanly, and a taken port
// is an error rather than a shared one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "sim_client.h"

extern char** environ;

namespace velbrin::simtest {
namespace {

// A simulator started as a child process, its standard output on a pipe.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // The first line of standard output; none if the child closes it first
    // or says nothing for 10 seconds.
    std::optional<std::string> firstLine() {
        std::string line;
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 10'000) <= 0) return std::nullopt;
            char c;
            if (::read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
    }
    int terminate() {
        ::kill(pid_, SIGTERM);
        return wait();
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    [[nodiscard]] bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

int portOf(const std::string& line) {
    std::smatch m;
    static const std::regex announce("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    return std::regex_match(line, m, announce) ? std::stoi(m[1]) : -1;
}

TEST(SimBinaries, AnnounceTheirPortServeAndStopOnSigterm) {
    struct Case {
        std::vector<std::string> args;
        std::string path;
    } cases[] = {
        {{VELBRIN_AGENT_SIM_BIN, "--port", "0", "--scenario", "rented-month"}, "/status"},
        {{VELBRIN_PLATFORM_SIM_BIN, "--port", "0"}, "/downloads/latest.json"},
    };
    for (auto& c : cases) {
        Child child(c.args);
        ASSERT_TRUE(child.started()) << c.args[0];
        auto line = child.firstLine();
        ASSERT_TRUE(line) << c.args[0];
        int port = portOf(*line);
        ASSERT_GT(port, 0) << *line;
        SimClient client(port);
        Reply r = client.get(c.path);
        EXPECT_EQ(r.status, 200) << c.args[0];
        EXPECT_TRUE(r.doc.is_object()) << r.body;
        EXPECT_EQ(child.terminate(), 0) << c.args[0];
    }
}

TEST(SimBinaries, ATakenPortIsAnError) {
    Child first({VELBRIN_AGENT_SIM_BIN, "--port", "0"});
    auto line = first.firstLine();
    ASSERT_TRUE(line);
    int port = portOf(*line);
    ASSERT_GT(port, 0);
    Child second({VELBRIN_AGENT_SIM_BIN, "--port", std::to_string(port)});
    auto shared = second.firstLine();
    EXPECT_FALSE(shared) << "a second simulator serves the same port";
    EXPECT_EQ(shared ? second.terminate() : second.wait(), 1);
    EXPECT_EQ(first.terminate(), 0);
}

TEST(SimBinaries, RefuseWhatTheyDoNotUnderstand) {
    for (std::vector<std::string> args : {
             std::vector<std::string>{VELBRIN_AGENT_SIM_BIN, "--scenario", "no-such-scenario"},
             std::vector<std::string>{VELBRIN_AGENT_SIM_BIN, "--time-factor", "fast"},
             std::vector<std::string>{VELBRIN_PLATFORM_SIM_BIN, "--seed", "{\"devices\": 3}"},
             std::vector<std::string>{VELBRIN_PLATFORM_SIM_BIN, "--colour"},
         }) {
        Child child(args);
        auto served = child.firstLine();
        EXPECT_FALSE(served) << args[1];
        EXPECT_EQ(served ? child.terminate() : child.wait(), 2) << args[1] << " " << args.back();
    }
}

}  // namespace
}  // namespace velbrin::simtest

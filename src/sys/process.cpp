/*
 * Runs a program with its standard output captured through a pipe and returns that output only
 * when the program exits with status 0. Also scans a /proc-style directory for a process with a
 * given command name and real user id.
 */
#include "sys/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "sys/files.h"
#include "sys/text_lines.h"
#include "sys/utf8.h"

extern char** environ;

namespace velbrin::sys {

std::optional<std::string> PosixProcessRunner::run(const std::string& path, const std::vector<std::string>& args) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; dup2 gives the child a stdout that is
    // not close-on-exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }

    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);

    int status = 0;
    // Reaping comes after the pipe is drained, so a child that fills the pipe buffer cannot
    // deadlock against us.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return repairUtf8(out);
}

namespace {

// The real user id from a /proc status file ("Uid:\t1000\t1000\t1000\t1000").
std::optional<unsigned> realUid(const std::string& status) {
    for (const auto line : splitLines(status)) {
        // Only the first field, the real uid, is read: "1000\t1000\t..." stops at the tab and
        // gives 1000.
        if (line.substr(0, 4) != "Uid:") continue;
        const auto rest = trimmed(line.substr(4));
        unsigned uid = 0;
        std::size_t digits = 0;
        for (char c : rest) {
            if (c < '0' || c > '9') break;
            uid = uid * 10 + static_cast<unsigned>(c - '0');
            // Nine digits allow at most 999999999, which fits a 32-bit unsigned. A tenth digit
            // gives none instead of a wrapped id.
            if (++digits > 9) return std::nullopt;
        }
        if (digits == 0) return std::nullopt;
        return uid;
    }
    return std::nullopt;
}

}  // namespace

bool isProcessRunning(const std::filesystem::path& procRoot, std::string_view name, unsigned uid) {
    std::error_code ec;
    // With the error code, a missing or unreadable root yields no entries and so false.
    for (const auto& entry : std::filesystem::directory_iterator(procRoot, ec)) {
        const auto pid = entry.path().filename().string();
        // Only all-digit names are process directories.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto comm = Files::read(entry.path() / "comm", 4096);
        if (!comm || trimmed(*comm) != name) continue;
        const auto status = Files::read(entry.path() / "status", 1u << 16);
        if (status && realUid(*status) == uid) return true;
    }
    return false;
}

}  // namespace velbrin::sys

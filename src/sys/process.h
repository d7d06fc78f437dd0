#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velbrin::sys {

// Runs system tools. An interface so tests can hand recorded tool output to
// the code that parses it.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // The tool's standard output as UTF-8 (ill-formed bytes replaced), or none
    // when it cannot start or exits with a status other than 0. Blocks the
    // calling thread until the tool exits; safe to call from worker threads.
    [[nodiscard]] virtual std::optional<std::string> run(const std::string& path,
                                                         const std::vector<std::string>& args) = 0;
};

// Starts the program directly (no shell) with exactly these arguments,
// standard output into a pipe, standard error to the null device, standard
// input inherited.
class PosixProcessRunner : public ProcessRunner {
public:
    std::optional<std::string> run(const std::string& path, const std::vector<std::string>& args) override;
};

// Whether a process of the user `uid` runs whose command name, as the kernel
// keeps it in <procRoot>/<pid>/comm, is exactly `name` (case included).
[[nodiscard]] bool isProcessRunning(const std::filesystem::path& procRoot, std::string_view name, unsigned uid);

}  // namespace velbrin::sys

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velbrin::app {

// One running program per user. A later start hands its URLs (or, with none,
// a request to show the panel) to the running one over a local socket in the
// user's runtime folder, and ends.
class SingleInstance {
public:
    using OnMessage = std::function<void(const std::vector<std::string>& urls)>;

    // $XDG_RUNTIME_DIR/velbrin.socket, or a per-user name in the temp folder.
    [[nodiscard]] static std::string defaultPath();

    // Gives the URLs to the instance listening at `path`. False when none listens.
    [[nodiscard]] static bool handOver(const std::string& path, const std::vector<std::string>& urls);

    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Becomes the running instance; false when another one already is. A socket
    // left behind by a program that died is taken over.
    bool listen(const std::string& path, OnMessage onMessage);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace velbrin::app

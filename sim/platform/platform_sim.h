#pragma once

#include <mutex>
#include <string>

#include "sim/core/server_host.h"
#include "sim/platform/world.h"

namespace velbrin::sim::platform {

struct PlatformOptions {
    std::string feedVersion;         // the version the update feed names at start
    nlohmann::json seed;             // a seed state (PlatformWorld::seed), or null
    SimClock::RealSource realClock;  // the real clock unless a test brings its own
    bool logRequests = false;        // one line per API call on standard output
};

// The platform server stand-in: the device API under /api/device/, the web
// pages, the update feed and the control interface, over one loopback server.
class PlatformSim {
public:
    explicit PlatformSim(PlatformOptions options);
    ~PlatformSim();
    PlatformSim(const PlatformSim&) = delete;
    PlatformSim& operator=(const PlatformSim&) = delete;

    // The seed's problem, when it does not apply; the simulator then starts empty.
    [[nodiscard]] const std::optional<std::string>& seedError() const { return seedError_; }

    [[nodiscard]] bool bind(int port);
    [[nodiscard]] int port() const { return host_.port(); }
    [[nodiscard]] std::string base() const { return host_.base(); }
    [[nodiscard]] ServerHost& host() { return host_; }
    void start() { host_.start(); }
    void stop() { host_.stop(); }

private:
    void routes();

    PlatformOptions options_;
    std::mutex mutex_;
    PlatformWorld world_;
    std::optional<std::string> seedError_;
    ServerHost host_;
};

}  // namespace velbrin::sim::platform

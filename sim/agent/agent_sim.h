#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "sim/agent/world.h"
#include "sim/core/server_host.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace velbrin::sim::agent {

struct Operation;

struct AgentOptions {
    std::string scenario = "unrented";
    double timeFactor = 1;
    SimClock::RealSource realClock;  // the real clock unless a test brings its own
    bool logRequests = false;        // one line per answer on standard output
};

// The local agent stand-in: the agent's operations, the control interface
// and the pages, over one loopback HTTP server.
class AgentSim {
public:
    // The scenario must be one of scenarios(); an unknown name starts "unrented".
    explicit AgentSim(AgentOptions options);
    ~AgentSim();
    AgentSim(const AgentSim&) = delete;
    AgentSim& operator=(const AgentSim&) = delete;

    [[nodiscard]] bool bind(int port);
    [[nodiscard]] int port() const { return host_.port(); }
    [[nodiscard]] std::string base() const { return host_.base(); }
    [[nodiscard]] ServerHost& host() { return host_; }
    void start() { host_.start(); }
    void stop();
    // Releases every answer that is being held back (slow mode, a diagnostics
    // upload) and makes later ones go out at once; the first step of stopping.
    void release();

private:
    void routes();
    void operate(const Operation& op, const httplib::Request& req, httplib::Response& res);
    void holdBack(std::unique_lock<std::mutex>& lock, double realSeconds);
    void logLine(const httplib::Request& req, int status) const;

    AgentOptions options_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    unsigned generation_ = 0;  // bumps when held answers should go out
    AgentWorld world_;
    ServerHost host_;
};

}  // namespace velbrin::sim::agent

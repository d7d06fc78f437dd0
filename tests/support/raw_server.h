#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace velbrin::testing {

// A TCP server on 127.0.0.1 that answers every connection with fixed bytes
// (not necessarily HTTP) and then closes it, or keeps it open without a word.
// For the faults a real HTTP server cannot produce: garbage, a reset in the
// middle of a body, silence.
class RawServer {
public:
    enum class Then { Close, KeepOpen };
    // With `perByte`, the reply trickles out one byte at a time with that
    // real pause between bytes (a peer that never quite finishes).
    explicit RawServer(std::string reply, Then then = Then::Close,
                       std::chrono::milliseconds perByte = std::chrono::milliseconds(0));
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    [[nodiscard]] int connections() const { return connections_; }

private:
    void serve();

    std::string reply_;
    Then then_;
    std::chrono::milliseconds perByte_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace velbrin::testing

#pragma once

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace velbrin::sim {

// One cpp-httplib server on 127.0.0.1. Binding is separate from serving so a
// caller learns the port (0 = any free one) before the first request arrives.
class ServerHost {
public:
    ServerHost();
    ~ServerHost();
    ServerHost(const ServerHost&) = delete;
    ServerHost& operator=(const ServerHost&) = delete;

    [[nodiscard]] httplib::Server& http() { return *server_; }

    // False when the port is taken or cannot be bound.
    [[nodiscard]] bool bind(int port);
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void start();  // serves on a thread of its own; returns once accepting
    void serve();  // serves on the calling thread until stop()
    void stop();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace velbrin::sim

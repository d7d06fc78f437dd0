#include "sim/core/server_host.h"

#include <sys/socket.h>

#include <httplib.h>

#include <chrono>

namespace velbrin::sim {

ServerHost::ServerHost() : server_(std::make_unique<httplib::Server>()) {
    // cpp-httplib also sets SO_REUSEPORT by default, which lets a second
    // simulator share a port with the first and steal half its requests. A
    // taken port must be an error, so only the address is reused.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server_->set_keep_alive_max_count(20);
    server_->set_keep_alive_timeout(2);
}

ServerHost::~ServerHost() {
    stop();
}

bool ServerHost::bind(int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        return port_ > 0;
    }
    if (!server_->bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
    return true;
}

void ServerHost::start() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ServerHost::serve() {
    server_->listen_after_bind();
}

void ServerHost::stop() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace velbrin::sim

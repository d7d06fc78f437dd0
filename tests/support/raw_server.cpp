/*
 * Runs a loopback TCP listener on its own thread and sends every accepted connection the same
 * fixed reply, either whole or one byte at a time. It then closes the connection or keeps it open
 * until the server stops. The constructor binds and starts the thread. The destructor raises stop_
 * and joins before closing the listener.
 */
#include "support/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace velbrin::testing {

RawServer::RawServer(std::string reply, Then then, std::chrono::milliseconds perByte)
    : reply_(std::move(reply)), then_(then), perByte_(perByte) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname reads back the one chosen, so
    // port_ is set before the serving thread starts.
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

void RawServer::serve() {
    std::vector<int> open;
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms poll limits how long the loop takes to notice stop_, so the destructor's join
        // waits about that long plus any reply still in progress.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        // Read what the client sent so far, so closing does not turn into a reset before the reply.
        char buf[4096];
        pollfd c{fd, POLLIN, 0};
        if (::poll(&c, 1, 200) > 0) (void)::recv(fd, buf, sizeof buf, 0);
        if (perByte_.count() > 0) {
            for (std::size_t i = 0; i < reply_.size() && !stop_; ++i) {
                if (::send(fd, reply_.data() + i, 1, MSG_NOSIGNAL) != 1) break;
                std::this_thread::sleep_for(perByte_);
            }
        } else if (!reply_.empty()) {
            (void)::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        }
        if (then_ == Then::Close) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        } else {
            // A kept connection stays open and silent until serve leaves its loop.
            open.push_back(fd);
        }
    }
    for (int fd : open) ::close(fd);
}

}  // namespace velbrin::testing

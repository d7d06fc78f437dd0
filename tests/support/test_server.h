#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace velbrin::testing {

struct Canned {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::chrono::milliseconds delay{0};                        // real time before answering
    std::vector<std::pair<std::string, std::string>> headers;  // extra answer headers, e.g. Location
};

struct Recorded {
    std::string method;
    std::string path;                                 // as sent, without the query
    std::string target;                               // path and query, as sent
    std::multimap<std::string, std::string> headers;  // names as sent
    std::string body;

    [[nodiscard]] bool hasHeader(const std::string& name) const;
    [[nodiscard]] std::string header(const std::string& name) const;  // case-insensitive; "" when absent
};

// A real HTTP server on 127.0.0.1, on a port of its own choosing, that answers
// from canned responses and records every request. Answers for one route are
// used in order; the last one stays ("always"). A request with no canned
// answer gets 599 so an unexpected call or retry shows in the test.
class TestServer {
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string base() const;  // "http://127.0.0.1:PORT"
    [[nodiscard]] std::string url(const std::string& path) const { return base() + path; }

    // Queues one answer for method + path.
    void answer(const std::string& method, const std::string& path, Canned c);
    void answer(const std::string& method, const std::string& path, int status, std::string body);
    void clear();

    [[nodiscard]] std::vector<Recorded> requests() const;
    [[nodiscard]] std::vector<Recorded> requests(const std::string& method, const std::string& path) const;
    [[nodiscard]] std::size_t count(const std::string& method, const std::string& path) const;

private:
    void handle(const std::string& method, const void* request, void* response);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::pair<std::string, std::string>, std::deque<Canned>> canned_;
    std::vector<Recorded> recorded_;
};

}  // namespace velbrin::testing

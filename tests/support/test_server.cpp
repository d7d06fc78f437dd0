/*
 * Wraps an httplib server on a free loopback port that sends every method and path to handle.
 * Handle records the request and answers from a queue of canned responses for that route. The
 * constructor blocks until the listening thread runs, so a test may send at once. The destructor
 * wakes any handler sleeping on a delay before stopping the server and joining its thread. Shared
 * state sits behind mutex_, because handlers run on the server's threads while the test reads from
 * its own.
 */
#include "support/test_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace velbrin::testing {

namespace {
// Compares header names while ignoring case, so "authorization" matches "Authorization". Names of
// different lengths never match.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}
}  // namespace

bool Recorded::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& kv) { return sameName(kv.first, name); });
}

std::string Recorded::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (sameName(k, name)) return v;
    return {};
}

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) {
    // Each route captures its method name, because the ".*" patterns match every path and handle
    // needs the method to find the queue.
    auto route = [this](const std::string& method) {
        return [this, method](const httplib::Request& req, httplib::Response& res) { handle(method, &req, &res); };
    };
    server_->Get(".*", route("GET"));
    server_->Post(".*", route("POST"));
    server_->Put(".*", route("PUT"));
    server_->Patch(".*", route("PATCH"));
    server_->Delete(".*", route("DELETE"));
    // One request per connection, so stopping never waits out a keep-alive.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    {
        std::lock_guard lock(mutex_);
        // stopped_ is set under the lock, so a handler waking in wait_for sees it and answers
        // without serving out the rest of its delay.
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string TestServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void TestServer::answer(const std::string& method, const std::string& path, Canned c) {
    std::lock_guard lock(mutex_);
    canned_[{method, path}].push_back(std::move(c));
}

void TestServer::answer(const std::string& method, const std::string& path, int status, std::string body) {
    answer(method, path, Canned{.status = status, .body = std::move(body)});
}

void TestServer::clear() {
    std::lock_guard lock(mutex_);
    canned_.clear();
    recorded_.clear();
}

std::vector<Recorded> TestServer::requests() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

std::vector<Recorded> TestServer::requests(const std::string& method, const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<Recorded> out;
    for (const auto& r : recorded_)
        if (r.method == method && r.path == path) out.push_back(r);
    return out;
}

std::size_t TestServer::count(const std::string& method, const std::string& path) const {
    return requests(method, path).size();
}

void TestServer::handle(const std::string& method, const void* request, void* response) {
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);
    // target falls back to the path when httplib reports no raw target.
    Recorded rec{method, req.path, req.target.empty() ? req.path : req.target, {}, req.body};
    for (const auto& [k, v] : req.headers) {
        // httplib adds these itself; they were not sent.
        if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
        rec.headers.emplace(k, v);
    }
    // The lock is held from recording to answering. During a delay, wait_for releases it, so other
    // requests and the test's queries can proceed.
    std::unique_lock lock(mutex_);
    recorded_.push_back(rec);
    auto it = canned_.find({method, req.path});
    if (it == canned_.end() || it->second.empty()) {
        res.status = 599;
        res.set_content("{\"error\":\"no canned answer\"}", "application/json");
        return;
    }
    Canned c = it->second.front();
    // The front answer is removed only when another follows it. With answers A then B queued, the
    // first request gets A and every later one gets B.
    if (it->second.size() > 1) it->second.pop_front();
    if (c.delay.count() > 0) stopping_.wait_for(lock, c.delay, [this] { return stopped_; });
    res.status = c.status;
    for (const auto& [k, v] : c.headers) res.set_header(k, v);
    res.set_content(c.body, c.contentType.c_str());
}

}  // namespace velbrin::testing

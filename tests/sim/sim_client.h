#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace velbrin::simtest {

using nlohmann::json;

struct Reply {
    bool answered = false;  // an HTTP answer arrived at all
    int status = 0;
    std::string body;
    json doc;  // the body as JSON; discarded when it is not JSON
    std::string header(const std::string& name) const { return headers.count(name) ? headers.find(name)->second : ""; }
    httplib::Headers headers;
};

// A client of one simulator: one request per connection, like the program's
// calls, and never the outside network.
class SimClient {
public:
    explicit SimClient(int port) : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
        client_->set_connection_timeout(2);
        client_->set_read_timeout(5);
    }
    httplib::Client& raw() { return *client_; }

    Reply get(const std::string& path, const httplib::Headers& headers = {}) {
        return reply(client_->Get(path, headers));
    }
    Reply post(const std::string& path, const json& body, const httplib::Headers& headers = {}) {
        return send("POST", path, body.dump(), "application/json", headers);
    }
    Reply send(const std::string& method, const std::string& path, const std::string& body, const std::string& type,
               const httplib::Headers& headers = {}) {
        httplib::Request req;
        req.method = method;
        req.path = path;
        req.headers = headers;
        req.body = body;
        if (!type.empty()) req.set_header("Content-Type", type);
        return reply(client_->send(req));
    }
    // A browser's form post (application/x-www-form-urlencoded).
    Reply form(const std::string& path, const httplib::Params& params = {}) {
        return reply(client_->Post(path, params));
    }

private:
    static Reply reply(const httplib::Result& r) {
        Reply out;
        if (!r) return out;
        out.answered = true;
        out.status = r->status;
        out.body = r->body;
        out.headers = r->headers;
        out.doc = json::parse(r->body, nullptr, false);
        return out;
    }

    std::unique_ptr<httplib::Client> client_;
};

}  // namespace velbrin::simtest

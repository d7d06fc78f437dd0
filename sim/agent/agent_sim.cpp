/*
 * Puts the simulated agent on one loopback HTTP server: each Operation becomes a GET or POST route
 * over the shared AgentWorld, next to the /_control interface, the HTML index with its /ui form
 * posts, and the /verify pages. Every handler takes mutex_ and calls world_.sync() before it reads
 * or changes the world. An operation's answer can be held back for its simulated delay or for slow
 * mode; the hold waits on released_ with the mutex given up, and setting stopping_ or bumping
 * generation_ lets it go. The misbehaviour setting then decides whether the answer goes out intact
 * or mangled.
 */
#include "sim/agent/agent_sim.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

#include "sim/agent/control.h"
#include "sim/agent/operations.h"
#include "sim/agent/pages.h"
#include "sim/agent/scenarios.h"
#include "sim/core/json_body.h"

namespace velbrin::sim::agent {

namespace {

void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void sendHtml(httplib::Response& res, int status, const std::string& page) {
    res.status = status;
    res.set_content(page, "text/html; charset=utf-8");
}

// 303 makes the browser follow a form post with a plain GET of the target page.
void redirect(httplib::Response& res, const std::string& to) {
    res.set_redirect(to, 303);
}

}  // namespace

// world_ reads options_.timeFactor here, which works only because options_ is declared before
// world_ in the class.
AgentSim::AgentSim(AgentOptions options)
    : options_(std::move(options)), world_(SimClock(options_.timeFactor, options_.realClock)) {
    world_.thisSerial = "H4TX9ZQ1VM";
    // An unknown scenario name falls back to "unrented", as the header promises.
    if (!loadScenario(world_, options_.scenario)) (void)loadScenario(world_, "unrented");
    routes();
}

AgentSim::~AgentSim() {
    stop();
}

bool AgentSim::bind(int port) {
    if (!host_.bind(port)) return false;
    std::lock_guard lock(mutex_);
    // The base URL is set only after binding, since port 0 picks its port then.
    world_.base = host_.base();
    return true;
}

void AgentSim::release() {
    std::lock_guard lock(mutex_);
    // stopping_ makes every later holdBack return at once; the generation bump ends the waits
    // already running.
    stopping_ = true;
    ++generation_;
    released_.notify_all();
}

void AgentSim::stop() {
    // Held handlers are woken before the host stops, so none sits in its wait through the
    // shutdown.
    release();
    host_.stop();
}

// Waits at most realSeconds of real time; wait_for gives up the mutex while waiting and takes it
// back before returning. The generation is read first, so any bump after that ends the wait early.
void AgentSim::holdBack(std::unique_lock<std::mutex>& lock, double realSeconds) {
    if (realSeconds <= 0 || stopping_) return;
    unsigned generation = generation_;
    released_.wait_for(lock, std::chrono::duration<double>(realSeconds),
                       [&] { return stopping_ || generation_ != generation; });
}

void AgentSim::logLine(const httplib::Request& req, int status) const {
    if (!options_.logRequests) return;
    std::printf("%s %s %d\n", req.method.c_str(), req.path.c_str(), status);
    std::fflush(stdout);
}

void AgentSim::operate(const Operation& op, const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    world_.sync();
    OpAnswer answer;
    std::optional<json> body = json::object();
    // Only POST bodies are read; a GET operation always runs with an empty object.
    if (std::string(op.method) == "POST") body = parseObject(req.body, true);
    if (!body) {
        // A POST body that is not a JSON object gets 400 and the operation never runs, but the
        // request is still logged.
        answer = {400, {{"ok", false}, {"error", "请求内容要是一个 JSON 对象"}}};
    } else {
        answer = op.run(world_, *body);
    }
    // Logged before misbehaviour is applied, so the log keeps the operation's own status even when
    // a 500 or garbage goes out.
    world_.log.add({{"at", world_.nowIso()},
                    {"method", req.method},
                    {"path", op.path},
                    {"body", body ? *body : json("(not a JSON object: " + std::to_string(req.body.size()) + " bytes)")},
                    {"status", answer.status}});

    Misbehaviour& m = world_.misbehave;
    std::string mode = m.applies(op.path) ? m.mode : "none";
    if (mode != "none" && m.remaining > 0) --m.remaining;
    // The answer's delay is converted to real seconds by the clock, while slow mode's m.seconds is
    // added as it stands.
    double hold = world_.clock.realDelay(answer.delaySeconds);
    if (mode == "slow") hold += m.seconds;
    // Answers wait without the lock, so the control endpoint stays responsive.
    holdBack(lock, hold);
    // Unlocked here; everything below works only on the local answer.
    lock.unlock();

    std::string text = answer.body.dump();
    // error500 keeps the operation's body but replaces its status.
    if (mode == "error500") {
        res.status = 500;
        res.set_content(text, "application/json");
    } else if (mode == "garbage") {
        res.status = 200;
        res.set_content("<html><body>502 Bad Gateway</body></html>\n{\"ok\": tru", "text/html");
    } else if (mode == "array") {
        res.status = 200;
        // array mode sends valid JSON of the wrong shape, the object wrapped in a one-element
        // array.
        res.set_content("[" + text + "]", "application/json");
    } else if (mode == "close") {
        // Promise the whole body, send half, then drop the connection.
        res.status = 200;
        // The declared length is the whole text, but the provider writes half and returns false,
        // which ends the response early.
        res.set_content_provider(text.size(), "application/json",
                                 [text](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(text.data(), text.size() / 2);
                                     return false;
                                 });
    } else {
        sendJson(res, answer.status, answer.body);
    }
    // Logs the status actually sent, which differs from answer.status under error500 and garbage.
    logLine(req, res.status);
}

void AgentSim::routes() {
    httplib::Server& http = host_.http();
    for (const Operation& op : operations()) {
        std::string pattern = std::string("/") + op.path;
        // The handler keeps a reference to op, so the entries returned by operations() must
        // outlive the server.
        auto handler = [this, &op](const httplib::Request& req, httplib::Response& res) { operate(op, req, res); };
        if (std::string(op.method) == "GET") {
            http.Get(pattern, handler);
        } else {
            http.Post(pattern, handler);
        }
    }

    auto controlHandler = [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        world_.sync();
        // The pattern matches both "/_control" and "/_control/name"; an empty sub means the
        // snapshot for GET.
        std::string sub = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        OpAnswer a = control(world_, req.method, sub, req.body);
        if (req.method == "POST" && sub == "misbehave") {
            ++generation_;  // answers held by the old setting go out now
            released_.notify_all();
        }
        sendJson(res, a.status, a.body);
    };
    http.Get(R"(/_control/?([a-z]*))", controlHandler);
    http.Post(R"(/_control/?([a-z]*))", controlHandler);

    http.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        world_.sync();
        sendHtml(res, 200, indexPage(world_));
    });
    // Form posts from the index page; each ends in a redirect back to "/".
    http.Post(R"(/ui/(scenario|advance|misbehave))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        world_.sync();
        std::string what = req.matches[1];
        if (what == "scenario") {
            (void)loadScenario(world_, req.get_param_value("name"));
        } else if (what == "advance") {
            // atof yields 0 for text that is not a number, so a bad field advances by nothing.
            world_.advance(std::atof(req.get_param_value("seconds").c_str()));
        } else {
            (void)control(world_, "POST", "misbehave", json{{"mode", req.get_param_value("mode")}}.dump());
            ++generation_;
            released_.notify_all();
        }
        redirect(res, "/");
    });

    http.Get(R"(/verify/([0-9a-f]+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        world_.sync();
        std::string token = req.matches[1];
        // An unknown token still gets its page, only with status 404.
        sendHtml(res, world_.verifyTokens.count(token) ? 200 : 404, verifyPage(world_, token));
    });
    http.Post(R"(/verify/([0-9a-f]+)/(ok|mismatch))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        world_.sync();
        std::string token = req.matches[1];
        // A failed action answers 404 at once; a successful one redirects to the token's page.
        if (!verifyAction(world_, token, req.matches[2])) {
            sendHtml(res, 404, verifyPage(world_, token));
            return;
        }
        redirect(res, "/verify/" + token);
    });

    // Fills in a JSON error only for a 404 whose body is still empty, so routes that wrote their
    // own 404 page keep it.
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (res.body.empty() && res.status == 404)
            res.set_content(errorBody("no such operation: " + req.method + " " + req.path), "application/json");
    });
}

}  // namespace velbrin::sim::agent

#include "sim/platform/platform_sim.h"

#include <httplib.h>

#include <cstdio>

#include "sim/platform/api.h"
#include "sim/platform/control.h"
#include "sim/platform/feed.h"
#include "sim/platform/pages.h"

namespace velbrin::sim::platform {

namespace {

void sendHtml(httplib::Response& res, int status, const std::string& page) {
    res.status = status;
    res.set_content(page, "text/html; charset=utf-8");
}

}  // namespace

PlatformSim::PlatformSim(PlatformOptions options)
    : options_(std::move(options)), world_(SimClock(1.0, options_.realClock)) {
    // An empty feed version falls back to 0.0.0. A seed with a feed entry then overrides whichever
    // version was set here.
    world_.feedVersion = options_.feedVersion.empty() ? "0.0.0" : options_.feedVersion;
    if (!options_.seed.is_null()) {
        // The seed is first tried on a throwaway world, because seed() changes state as it goes
        // and a seed that fails halfway would leave world_ partly filled. Only a seed that applies
        // in full is replayed on world_.
        PlatformWorld probe(SimClock(1.0, options_.realClock));
        seedError_ = probe.seed(options_.seed);
        if (!seedError_) (void)world_.seed(options_.seed);
    }
    routes();
}

PlatformSim::~PlatformSim() {
    stop();
}

bool PlatformSim::bind(int port) {
    if (!host_.bind(port)) return false;
    std::lock_guard lock(mutex_);
    // The base URL is read from the host only after the bind succeeds. It is written under the
    // lock because handlers read it.
    world_.base = host_.base();
    return true;
}

void PlatformSim::routes() {
    httplib::Server& http = host_.http();

    auto api = [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        handleApi(world_, req, res);
        // The log line is written after handling, so it shows the final status. Flushing lets a
        // process that reads standard output through a pipe see each line at once.
        if (!options_.logRequests) return;
        std::printf("%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        std::fflush(stdout);
    };
    const char* apiPattern = R"(/api/device/.*)";
    http.Get(apiPattern, api);
    http.Post(apiPattern, api);
    http.Patch(apiPattern, api);
    http.Put(apiPattern, api);
    http.Delete(apiPattern, api);

    auto controlHandler = [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // matches[1] is the lowercase word after /_control/, and it is empty for a bare /_control
        // or /_control/.
        auto [status, body] = control(world_, req.method, req.matches[1], req.body);
        res.status = status;
        res.set_content(body.dump(), "application/json");
    };
    http.Get(R"(/_control/?([a-z]*))", controlHandler);
    http.Post(R"(/_control/?([a-z]*))", controlHandler);

    http.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        world_.expireSessions();
        sendHtml(res, 200, indexPage(world_));
    });
    http.Post("/ui/publish", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // A post without a version changes nothing, not even the bad-digest flag. With a version,
        // badDigest is on only when the form sent that field.
        if (!req.get_param_value("version").empty()) {
            world_.feedVersion = req.get_param_value("version");
            world_.feedBadDigest = req.has_param("badDigest");
        }
        res.set_redirect("/", 303);
    });

    http.Get(R"(/b/([A-Za-z0-9]+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        BindSession* s = world_.session(req.matches[1]);
        if (!s) return sendHtml(res, 404, notFoundPage("没有这个绑定会话"));
        sendHtml(res, 200, sessionPage(world_, *s));
    });
    http.Post(R"(/b/([A-Za-z0-9]+)/(scan|confirm|reject))",
              [this](const httplib::Request& req, httplib::Response& res) {
                  std::lock_guard lock(mutex_);
                  BindSession* s = world_.session(req.matches[1]);
                  if (!s) return sendHtml(res, 404, notFoundPage("没有这个绑定会话"));
                  (void)world_.act(*s, req.matches[2]);  // the page shows where the session stands either way
                  res.set_redirect("/b/" + s->code, 303);
              });

    http.Get(R"(/join/([0-9a-f]+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Devices are searched one by one for the join token; a device with an empty token never
        // matches.
        for (const auto& d : world_.devices)
            if (!d.joinToken.empty() && d.joinToken == req.matches[1].str())
                return sendHtml(res, 200, joinPage(world_, d));
        sendHtml(res, 404, notFoundPage("没有这个托管流程"));
    });
    http.Post(R"(/join/([0-9a-f]+)/(erase|managed))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        for (auto& d : world_.devices) {
            if (d.joinToken.empty() || d.joinToken != req.matches[1].str()) continue;
            (void)world_.join(d, req.matches[2]);
            return res.set_redirect("/join/" + d.joinToken, 303);
        }
        sendHtml(res, 404, notFoundPage("没有这个托管流程"));
    });

    http.Get("/payout", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        sendHtml(res, 200, payoutPage(world_));
    });
    http.Post("/payout/set", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        std::string status = req.get_param_value("status");
        // An empty status clears the payout account to none.
        world_.payout = status.empty() ? std::nullopt : std::optional<std::string>(status);
        res.set_redirect("/payout", 303);
    });

    http.Get("/downloads/latest.json", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        res.set_content(latestDocument(world_).dump(), "application/json");
    });
    // The package download touches no world state, so it takes no lock.
    http.Get(R"(/downloads/Velbrin-([0-9A-Za-z.\-]+)\.pkg)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(packageBytes(req.matches[1]), "application/octet-stream");
    });

    // This catch-all must stay last, because the library tries routes in the order they were
    // registered and this pattern would also match /payout and the other pages above. A path with
    // no fixed page gets the 404 page naming that path.
    http.Get(R"(/[a-z\-/]+)", [](const httplib::Request& req, httplib::Response& res) {
        if (auto page = fixedPage(req.path)) return sendHtml(res, 200, *page);
        sendHtml(res, 404, notFoundPage(req.path));
    });
}

}  // namespace velbrin::sim::platform

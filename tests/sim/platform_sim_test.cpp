// The platform simulator: what it checks of the program's calls, the bind
// session's life, the host-setup state, the pages and the update feed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "sim/platform/platform_sim.h"
#include "sim_client.h"
#include "sys/crypto.h"

namespace velbrin::simtest {
namespace {

// Device secret shared by most tests. Bind bodies carry only its SHA-256 hex; device calls carry
// the secret itself.
const std::string kSecret = "Zk1n4Jc9c5v0Ra1kBm0wH5rRv5aXl1rBy8gYw2tBcGc";

// Authorization header for device calls: the "Device" scheme followed by the raw secret, not its
// hash.
httplib::Headers device(const std::string& secret) {
    return {{"Authorization", "Device " + secret}};
}

// Bind-session body: the hex SHA-256 of the secret plus hardware fields. Every value is a JSON
// string, cores included, since the creation test shows a number is refused.
json bindBody(const std::string& secret) {
    return {{"secretHash", sys::sha256Hex(secret)},
            {"serial", "H4TX9ZQ1VM"},
            {"name", "我的 Mac mini"},
            {"model", "Mac mini"},
            {"chip", "Apple M2"},
            {"os", "15.3.1"},
            {"memory", "16 GB"},
            {"storage", "512 GB"},
            {"cores", "8"}};
}

// Each test gets its own simulator and a client pointed at its port. The feed version is fixed so
// the feed test can expect 0.1.0.
class PlatformSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Binding to port 0 lets the system choose a free port. The client is made after start
        // because port() is read from the bound simulator.
        ASSERT_TRUE(sim_.bind(0));
        sim_.start();
        client_ = std::make_unique<SimClient>(sim_.port());
    }

    SimClient& client() { return *client_; }
    std::string base() const { return sim_.base(); }
    // /_control routes drive the simulator itself (seeding, clock, session actions, fail rules),
    // not the program's API.
    Reply control(const std::string& what, const json& body) { return client_->post("/_control/" + what, body); }
    Reply call(const std::string& method, const std::string& path, const std::string& secret,
               const std::optional<json>& body = std::nullopt) {
        // Without a body no Content-Type is sent either. DeviceCallsCheckTheirBodies shows that a
        // GET carrying a JSON body is refused.
        if (!body) return client_->send(method, path, "", "", device(secret));
        return client_->send(method, path, body->dump(), "application/json", device(secret));
    }
    Reply me(const std::string& secret) { return call("GET", "/api/device/devices/me", secret); }
    // A device bound to the owner without going through a session.
    void seedDevice(const std::string& secret, const json& fields = json::object()) {
        json d = fields;
        d["secret"] = secret;
        ASSERT_EQ(control("seed", {{"devices", json::array({d})}}).status, 200);
    }
    // Returns the problem noted on the most recent request in the simulator's log, or "" when the
    // log is empty or that entry has none.
    std::string lastProblem() {
        json log = client_->get("/_control/requests").doc;
        return log.empty() ? "" : log.back().value("problem", "");
    }

private:
    // The designated initializer sets only the feed version; every other option keeps its default.
    sim::platform::PlatformSim sim_{{.feedVersion = "0.1.0"}};
    std::unique_ptr<SimClient> client_;
};

TEST_F(PlatformSimTest, BindSessionWalksPendingScannedConfirmed) {
    Reply created = client().post("/api/device/bind-sessions", bindBody(kSecret));
    ASSERT_EQ(created.status, 200) << created.body;
    // The code is the session's handle, both in the phone page's URL and in the device's poll
    // path.
    std::string code = created.doc["code"];
    EXPECT_EQ(created.doc["url"], base() + "/b/" + code);
    // The 300-second lifetime is what SessionsExpireUnlessScannedOrRejected steps past with 301
    // seconds.
    EXPECT_EQ(created.doc["expiresIn"], 300);

    const std::string poll = "/api/device/bind-sessions/" + code + "/status";
    EXPECT_EQ(call("GET", poll, kSecret).doc, json({{"status", "pending"}}));
    EXPECT_EQ(me(kSecret).status, 401);  // not bound before confirmation

    // The phone's side: the page the QR code links to, and its buttons.
    Reply page = client().get("/b/" + code);
    EXPECT_EQ(page.status, 200);
    EXPECT_THAT(page.body, ::testing::HasSubstr(code));
    // The scan button is a browser form post; 303 is the redirect that answers it.
    EXPECT_EQ(client().form("/b/" + code + "/scan").status, 303);
    EXPECT_EQ(call("GET", poll, kSecret).doc, json({{"status", "scanned"}}));
    // Confirmation goes through the control route, acting as the owner; no code is given, and one
    // session is open.
    EXPECT_EQ(control("session", {{"action", "confirm"}}).status, 200);
    EXPECT_EQ(call("GET", poll, kSecret).doc, json({{"status", "confirmed"}}));

    Reply record = me(kSecret);
    ASSERT_EQ(record.status, 200);
    EXPECT_EQ(record.doc["serial"], "H4TX9ZQ1VM");
    EXPECT_EQ(record.doc["name"], "我的 Mac mini");
    // A freshly bound device is unadded and has not agreed, and it has no ownerType until the
    // program sets one.
    EXPECT_EQ(record.doc["hostStatus"], "unadded");
    EXPECT_EQ(record.doc["ownerAgreed"], false);
    EXPECT_FALSE(record.doc.contains("ownerType"));
    EXPECT_TRUE(record.doc["id"].is_string());
}

TEST_F(PlatformSimTest, SessionsExpireUnlessScannedOrRejected) {
    std::string a = client().post("/api/device/bind-sessions", bindBody(kSecret)).doc["code"];
    std::string b = client().post("/api/device/bind-sessions", bindBody(kSecret + "b")).doc["code"];
    std::string c = client().post("/api/device/bind-sessions", bindBody(kSecret + "c")).doc["code"];
    control("session", {{"code", b}, {"action", "scan"}});
    control("session", {{"code", c}, {"action", "reject"}});
    // 301 seconds is one second past the session lifetime.
    control("advance", {{"seconds", 301}});
    auto statusOf = [&](const std::string& code, const std::string& secret) {
        return call("GET", "/api/device/bind-sessions/" + code + "/status", secret).doc["status"];
    };
    EXPECT_EQ(statusOf(a, kSecret), "expired");
    // A scanned session is not expired by the same clock step.
    EXPECT_EQ(statusOf(b, kSecret + "b"), "scanned");  // the owner is busy on the phone
    EXPECT_EQ(statusOf(c, kSecret + "c"), "rejected");
    // Confirming an expired session is refused with 400.
    EXPECT_EQ(control("session", {{"code", a}, {"action", "confirm"}}).status, 400);
}

TEST_F(PlatformSimTest, UnboundSecretGets401Everywhere) {
    seedDevice(kSecret);
    // This session exists only so that the poll path in the cases below names a real code.
    std::string code = client().post("/api/device/bind-sessions", bindBody("session secret")).doc["code"];
    struct Case {
        std::string method, path;
        std::optional<json> body;
    } cases[] = {
        {"GET", "/api/device/bind-sessions/" + code + "/status", std::nullopt},
        {"GET", "/api/device/devices/me", std::nullopt},
        {"PATCH", "/api/device/devices/me", json{{"ownerType", "managed"}}},
        {"POST", "/api/device/devices/me/hardware",
         json{{"model", "m"}, {"chip", "c"}, {"os", "o"}, {"memory", "1"}, {"storage", "1"}, {"cores", "1"}}},
        {"POST", "/api/device/devices/me/erase-opened", json::object()},
        {"POST", "/api/device/devices/me/owner-agreement", json::object()},
        {"GET", "/api/device/devices/me/payout", std::nullopt},
        {"POST", "/api/device/devices/me/managed-join", json::object()},
    };
    for (const auto& c : cases) {
        auto sent = [&](const httplib::Headers& h) {
            return c.body ? client().send(c.method, c.path, c.body->dump(), "application/json", h)
                          : client().send(c.method, c.path, "", "", h);
        };
        // Each route is tried four wrong ways: an unknown secret, no header, the right secret
        // under another scheme, and the stored hash sent in place of the secret.
        EXPECT_EQ(sent(device("someone else")).status, 401) << c.method << " " << c.path;
        EXPECT_EQ(sent({}).status, 401) << c.method << " " << c.path << " without Authorization";
        EXPECT_EQ(sent({{"Authorization", "Bearer " + kSecret}}).status, 401) << c.path << " with another scheme";
        EXPECT_EQ(sent({{"Authorization", "Device " + sys::sha256Hex(kSecret)}}).status, 401)
            << c.path << " with the hash instead of the secret";
    }
    // After all the refusals, the seeded secret still works.
    EXPECT_EQ(me(kSecret).status, 200);
}

TEST_F(PlatformSimTest, BindSessionCreationChecksWhatTheProgramSends) {
    struct Case {
        std::string what;
        json patch;
        httplib::Headers headers;
        std::string problem;
    } cases[] = {
        {"with Authorization", json::object(), device(kSecret), "Authorization"},
        {"hash in capitals", {{"secretHash", std::string(64, 'A')}}, {}, "secretHash"},
        {"hash too short", {{"secretHash", "abc123"}}, {}, "secretHash"},
        {"cores as a number", {{"cores", 8}}, {}, "values must be JSON strings: cores"},
        {"cores not decimal", {{"cores", "eight"}}, {}, "cores"},
        {"a key missing", {{"storage", nullptr}}, {}, "missing keys: storage"},
        {"a key too many", {{"udid", "x"}}, {}, "unexpected keys: udid"},
    };
    // Each case starts from a valid body, and merge_patch changes one thing. A null in the patch
    // deletes the key, which is how "a key missing" drops storage.
    for (const auto& c : cases) {
        json body = bindBody(kSecret);
        body.merge_patch(c.patch);
        Reply r = client().post("/api/device/bind-sessions", body, c.headers);
        EXPECT_EQ(r.status, 400) << c.what;
        // The request log's problem text must name the offending field or header, not just give
        // the status.
        EXPECT_THAT(lastProblem(), ::testing::HasSubstr(c.problem)) << c.what;
    }
    // The right body sent as text/plain is refused, and so is a body that is not JSON. The final
    // call shows the unpatched body passes.
    EXPECT_EQ(client().send("POST", "/api/device/bind-sessions", bindBody(kSecret).dump(), "text/plain").status, 400);
    EXPECT_EQ(client().send("POST", "/api/device/bind-sessions", "not json", "application/json").status, 400);
    EXPECT_EQ(client().post("/api/device/bind-sessions", bindBody(kSecret)).status, 200);
}

TEST_F(PlatformSimTest, DeviceCallsCheckTheirBodies) {
    seedDevice(kSecret);
    EXPECT_EQ(call("PATCH", "/api/device/devices/me", kSecret, json{{"ownerType", "rented"}}).status, 400);
    EXPECT_EQ(call("POST", "/api/device/devices/me/owner-agreement", kSecret, json{{"agreed", "yes"}}).status, 400);
    // Without a body the call carries no JSON at all and is refused; it needs an empty object.
    EXPECT_EQ(call("POST", "/api/device/devices/me/owner-agreement", kSecret).status, 400);  // {} is required
    // A GET carrying a JSON body is refused as well.
    EXPECT_EQ(client().send("GET", "/api/device/devices/me", "{}", "application/json", device(kSecret)).status, 400);

    EXPECT_EQ(call("PATCH", "/api/device/devices/me", kSecret, json{{"ownerType", "direct"}}).doc,
              json({{"ownerType", "direct"}}));
    EXPECT_EQ(call("POST", "/api/device/devices/me/owner-agreement", kSecret, json::object()).doc,
              json({{"ok", true}}));
    EXPECT_EQ(call("POST", "/api/device/devices/me/erase-opened", kSecret, json::object()).doc, json({{"ok", true}}));
    json record = me(kSecret).doc;
    EXPECT_EQ(record["ownerType"], "direct");
    EXPECT_EQ(record["ownerAgreed"], true);
    // eraseOpened is read from the control dump of devices.
    EXPECT_EQ(client().get("/_control").doc["devices"][0]["eraseOpened"], true);
}

TEST_F(PlatformSimTest, ManagedJoinWaitsForAnActivePayoutThenWalksToManaged) {
    seedDevice(kSecret, {{"ownerType", "managed"}, {"ownerAgreed", true}});
    const std::string join = "/api/device/devices/me/managed-join";
    // With no payout set up, payout answers an empty object and joining is refused with 409.
    EXPECT_EQ(call("GET", "/api/device/devices/me/payout", kSecret).doc, json::object());
    EXPECT_EQ(call("POST", join, kSecret, json::object()).status, 409);

    // Payout status is set through the owner's web form. "review" still does not allow joining.
    client().form("/payout/set", {{"status", "review"}});
    EXPECT_EQ(call("GET", "/api/device/devices/me/payout", kSecret).doc, json({{"status", "review"}}));
    EXPECT_EQ(call("POST", join, kSecret, json::object()).status, 409);

    client().form("/payout/set", {{"status", "active"}});
    Reply joined = call("POST", join, kSecret, json::object());
    ASSERT_EQ(joined.status, 200);
    std::string url = joined.doc["url"];
    json record = me(kSecret).doc;
    EXPECT_EQ(record["hostStatus"], "joining");
    EXPECT_EQ(record["joinStep"], "account");
    EXPECT_EQ(record["joinUrl"], url);

    // The join URL is absolute on the simulator, so stripping base() gives the path the client
    // requests.
    std::string page = url.substr(base().size());
    EXPECT_EQ(client().get(page).status, 200);
    // The join page's erase step moves joinStep to erase. The managed step ends the join:
    // hostStatus becomes managed and joinStep is removed.
    client().form(page + "/erase");
    EXPECT_EQ(me(kSecret).doc["joinStep"], "erase");
    client().form(page + "/managed");
    record = me(kSecret).doc;
    EXPECT_EQ(record["hostStatus"], "managed");
    EXPECT_FALSE(record.contains("joinStep"));
}

TEST_F(PlatformSimTest, BindingTheSameMacAgainRetiresTheOldSecret) {
    // Both bind bodies carry the same serial, so the second confirmation replaces the first device
    // rather than adding one.
    for (const std::string& secret : {kSecret, std::string("a fresh secret")}) {
        std::string code = client().post("/api/device/bind-sessions", bindBody(secret)).doc["code"];
        control("session", {{"code", code}, {"action", "confirm"}});
    }
    EXPECT_EQ(me(kSecret).status, 401);
    EXPECT_EQ(me("a fresh secret").status, 200);
    // Only one device record remains.
    EXPECT_EQ(client().get("/_control").doc["devices"].size(), 1u);
}

TEST_F(PlatformSimTest, FailRulesSpoilTheNamedCallsOnly) {
    seedDevice(kSecret);
    // The rule matches path and method, so /me/payout is untouched. count 1 spoils only the next
    // GET /me.
    control("fail", {{"path", "/api/device/devices/me"}, {"method", "GET"}, {"status", 500}, {"count", 1}});
    EXPECT_EQ(call("GET", "/api/device/devices/me/payout", kSecret).status, 200);
    EXPECT_EQ(me(kSecret).status, 500);
    EXPECT_EQ(me(kSecret).status, 200);
}

TEST_F(PlatformSimTest, AFailRuleCanAnswerWithAWebPageInsteadOfJson) {
    seedDevice(kSecret);
    // No count is given here, yet the second /me below answers normally, so this rule also spoils
    // a single call.
    control("fail", {{"path", "/api/device/devices/me"}, {"status", 200}, {"html", true}});
    Reply page = me(kSecret);
    EXPECT_EQ(page.status, 200);
    EXPECT_THAT(page.header("Content-Type"), ::testing::StartsWith("text/html"));
    // The HTML body does not parse, so the reply's JSON is discarded, as a client would find it.
    EXPECT_TRUE(page.doc.is_discarded());
    EXPECT_THAT(page.body, ::testing::HasSubstr("<html>"));
    EXPECT_EQ(me(kSecret).status, 200);
    // html must be a boolean; a string is refused with 400.
    EXPECT_EQ(control("fail", {{"path", "/api/device/devices/me"}, {"status", 200}, {"html", "yes"}}).status, 400);
}

TEST_F(PlatformSimTest, FeedNamesAPackageWhoseDigestMatches) {
    json latest = client().get("/downloads/latest.json").doc;
    EXPECT_EQ(latest["version"], "0.1.0");
    std::string pkg = latest["pkg"];
    ASSERT_EQ(pkg, base() + "/downloads/Velbrin-0.1.0.pkg");
    Reply bytes = client().get(pkg.substr(base().size()));
    // The feed's pkgSha256 is the hex SHA-256 of the package bytes that are served.
    EXPECT_EQ(sys::sha256Hex(bytes.body), latest["pkgSha256"]);

    control("publish", {{"version", "0.2.0"}});
    latest = client().get("/downloads/latest.json").doc;
    EXPECT_EQ(latest["version"], "0.2.0");
    EXPECT_EQ(sys::sha256Hex(client().get("/downloads/Velbrin-0.2.0.pkg").body), latest["pkgSha256"]);

    // badDigest publishes a feed whose digest does not match its package bytes.
    control("publish", {{"version", "0.2.1"}, {"badDigest", true}});
    latest = client().get("/downloads/latest.json").doc;
    EXPECT_NE(sys::sha256Hex(client().get("/downloads/Velbrin-0.2.1.pkg").body), latest["pkgSha256"]);
}

TEST_F(PlatformSimTest, PagesTheProgramOpensExist) {
    for (const char* path : {"/", "/owner-terms", "/payout", "/terms", "/me", "/contact", "/help/local"}) {
        Reply r = client().get(path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_THAT(r.header("Content-Type"), ::testing::HasSubstr("text/html")) << path;
    }
    // Unknown session codes and unknown paths both answer 404.
    EXPECT_EQ(client().get("/b/NOSUCH").status, 404);
    EXPECT_EQ(client().get("/no-such-page").status, 404);
}

TEST_F(PlatformSimTest, PagesEscapeWhatTheProgramSent) {
    json body = bindBody(kSecret);
    // The device name appears on the bind page, so a markup-looking name must come back escaped.
    body["name"] = "<script>alert(1)</script>";
    std::string code = client().post("/api/device/bind-sessions", body).doc["code"];
    std::string page = client().get("/b/" + code).body;
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<script>")));
    EXPECT_THAT(page, ::testing::HasSubstr("&lt;script&gt;"));
}

TEST(PlatformSeed, RefusesAMalformedSeedAndKeepsAGoodOne) {
    // Seeds given to the constructor are checked up front: a device without a secret sets
    // seedError.
    sim::platform::PlatformSim bad({.seed = {{"devices", json::array({{{"name", "no secret"}}})}}});
    EXPECT_TRUE(bad.seedError().has_value());

    // A valid seed can preset the owner's payout status and a device's hostStatus, and both show
    // through the device API.
    sim::platform::PlatformSim good(
        {.seed = {{"owner", {{"payout", "active"}}},
                  {"devices", json::array({{{"secret", kSecret}, {"hostStatus", "managed"}}})}}});
    ASSERT_FALSE(good.seedError().has_value());
    ASSERT_TRUE(good.bind(0));
    good.start();
    SimClient c(good.port());
    EXPECT_EQ(c.get("/api/device/devices/me", device(kSecret)).doc["hostStatus"], "managed");
    EXPECT_EQ(c.get("/api/device/devices/me/payout", device(kSecret)).doc, json({{"status", "active"}}));
}

}  // namespace
}  // namespace velbrin::simtest

/*
 * Checks how the backend client shapes its requests and how it turns HTTP answers into results or
 * BackendFailure kinds. It runs against OwnerTest's fake server, or against a RawServer reached
 * through config.apiOverride when an exact wire answer is needed. Each test queues canned answers
 * and runs a Backend call to completion on the test loop. It then inspects both the returned
 * result and the requests the server recorded. Further tests pin how the base URL is chosen from
 * the configuration, how a bind code is escaped into one path segment, and that text which is not
 * UTF-8 is refused before any request goes out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "owner/backend.h"
#include "owner_test.h"
#include "support/raw_server.h"

namespace velbrin::owner::test {
namespace {

using Json = nlohmann::json;
using Kind = BackendFailure::Kind;

// Builds the machine description that the hardware and bind-session tests send; its disk total and
// core count are expected on the wire as the strings "512 GB" and "10" shown in the expected
// bodies below.
MachineInfo sampleMachine() {
    MachineInfo m;
    m.machineName = "Mac mini";
    m.modelId = "Mac14,12";
    m.chip = "Apple M2 Pro";
    m.cpuCores = 10;
    m.memory = "16 GB";
    m.diskTotal = 494'384'795'648;
    m.osVersion = "15.1";
    m.serial = "H7QXK0GY2M";
    return m;
}

// Fixture adding one helper on top of OwnerTest's server, loop and env.
class BackendTest : public OwnerTest {
protected:
    // Runs a call and keeps only whether it failed, and how.
    template <class T>
    std::optional<BackendFailure> outcome(async::Task<BackendResult<T>> call) {
        // run drives the task to completion on the loop; a truthy result means success, so only a
        // failure is kept.
        auto r = run(std::move(call));
        if (r) return std::nullopt;
        return r.failure();
    }
};

// One row of the endpoint table: the call to make, the method, path and JSON body the server
// should see, and the canned answer it gives back.
struct Shape {
    const char* name;
    std::function<async::Task<void>(const Env&)> call;
    const char* method;
    const char* path;
    const char* answer;
    bool authorized;
    std::optional<Json> body;  // none: no body and no Content-Type
};

// Awaits a call and throws its result away, so calls with different result types all fit the
// single std::function<Task<void>(const Env&)> of Shape.
template <class T>
async::Task<void> drop(async::Task<BackendResult<T>> t) {
    (void)co_await std::move(t);
}

TEST_F(BackendTest, EachEndpointSendsItsMethodPathHeadersAndBody) {
    // The hardware body expected from sampleMachine: keys are renamed and every value, cores
    // included, travels as a string.
    const Json hardware = {{"model", "Mac mini"}, {"chip", "Apple M2 Pro"}, {"os", "15.1"},
                           {"memory", "16 GB"},   {"storage", "512 GB"},    {"cores", "10"}};
    // Each row's canned answer is shaped like that endpoint's reply; the loop below checks only
    // the request that went out, not the result.
    const Shape shapes[] = {
        {"bindStatus", [](const Env& e) { return drop(Backend::bindStatus(e, "K7Q2", kSecret)); }, "GET",
         "/api/device/bind-sessions/K7Q2/status", R"({"status":"pending"})", true, std::nullopt},
        {"me", [](const Env& e) { return drop(Backend::me(e, kSecret)); }, "GET", kMePath, R"({"id":"d1"})", true,
         std::nullopt},
        {"setOwnerType", [](const Env& e) { return drop(Backend::setOwnerType(e, OwnerType::direct, kSecret)); },
         "PATCH", kMePath, R"({"ownerType":"direct"})", true, Json{{"ownerType", "direct"}}},
        {"reportHardware", [](const Env& e) { return drop(Backend::reportHardware(e, sampleMachine(), kSecret)); },
         "POST", kHardwarePath, R"({"ok":true})", true, hardware},
        {"eraseOpened", [](const Env& e) { return drop(Backend::eraseOpened(e, kSecret)); }, "POST",
         "/api/device/devices/me/erase-opened", R"({"ok":true})", true, Json::object()},
        {"agreeOwner", [](const Env& e) { return drop(Backend::agreeOwner(e, kSecret)); }, "POST",
         "/api/device/devices/me/owner-agreement", R"({"ok":true})", true, Json::object()},
        {"payoutStatus", [](const Env& e) { return drop(Backend::payoutStatus(e, kSecret)); }, "GET", kPayoutPath,
         R"({"status":"active"})", true, std::nullopt},
        {"startManagedJoin", [](const Env& e) { return drop(Backend::startManagedJoin(e, kSecret)); }, "POST",
         "/api/device/devices/me/managed-join", R"({"url":"https://velbrin.example/j/1"})", true, Json::object()},
    };
    // For every row the server is reset, the call made once and the single recorded request
    // checked; rows with Json::object() must still send an empty JSON object with its
    // Content-Type.
    for (const auto& s : shapes) {
        server.clear();
        server.answer(s.method, s.path, 200, s.answer);
        run(s.call(env()));
        auto recs = server.requests();
        ASSERT_EQ(recs.size(), 1u) << s.name;
        const auto& r = recs[0];
        EXPECT_EQ(r.method, s.method) << s.name;
        EXPECT_EQ(r.path, s.path) << s.name;
        EXPECT_EQ(r.header("Authorization"), std::string("Device ") + kSecret) << s.name;
        if (s.body) {
            EXPECT_EQ(r.header("Content-Type"), "application/json") << s.name;
            // With allow_exceptions false, bad JSON parses to a discarded value that equals no
            // expected body, so a malformed body fails the check instead of throwing.
            EXPECT_EQ(Json::parse(r.body, nullptr, false), *s.body) << s.name;
        } else {
            EXPECT_FALSE(r.hasHeader("Content-Type")) << s.name;
            EXPECT_EQ(r.body, "") << s.name;
        }
    }
}

// Creating a bind session must send the hash of the secret, never the secret itself, and no
// Authorization header.
TEST_F(BackendTest, BindSessionCarriesTheHashNotTheSecretAndNoAuthorization) {
    server.answer("POST", kSessionsPath, 200,
                  R"({"code":"K7Q2","url":"https://velbrin.example/b/K7Q2","expiresIn":300})");
    auto r = run(Backend::createBindSession(env(), sampleMachine(), "我的 Mac mini", kSecret));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value().code, "K7Q2");
    EXPECT_EQ(r.value().url, "https://velbrin.example/b/K7Q2");
    EXPECT_EQ(r.value().expiresIn, 300);

    auto recs = server.requests("POST", kSessionsPath);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_FALSE(recs[0].hasHeader("Authorization"));
    EXPECT_EQ(recs[0].header("Content-Type"), "application/json");
    const Json expected = {{"secretHash", DeviceCredential::hash(kSecret)},
                           {"serial", "H7QXK0GY2M"},
                           {"name", "我的 Mac mini"},
                           {"model", "Mac mini"},
                           {"chip", "Apple M2 Pro"},
                           {"os", "15.1"},
                           {"memory", "16 GB"},
                           {"storage", "512 GB"},
                           {"cores", "10"}};
    EXPECT_EQ(Json::parse(recs[0].body, nullptr, false), expected);
    // Searches the raw body as well, so the secret cannot slip in under a key that the expected
    // object does not list.
    EXPECT_EQ(recs[0].body.find(kSecret), std::string::npos);
}

TEST_F(BackendTest, StatusCodesAndBadAnswersMapToFailures) {
    // A nullopt kind means the call must succeed; code is checked only for server failures.
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<Kind> kind;  // none: success
        int code = 0;
    };
    // The rules these rows pin for the me call: 200 and 201 succeed, and extra keys or a null
    // optional key are ignored. A 401 is unauthorized, and any other non-2xx is a server failure
    // carrying its status. A 2xx whose body is empty, not JSON, not an object, missing the id, or
    // holding a key of the wrong type is a decoding failure.
    const Case cases[] = {
        {"record", 200, R"({"id":"d1","ownerAgreed":null,"extra":[1,2]})", std::nullopt},
        {"201 is a success too", 201, R"({"id":"d1"})", std::nullopt},
        {"401", 401, R"({"id":"d1"})", Kind::unauthorized},
        {"409", 409, R"({"error":"payout"})", Kind::server, 409},
        {"500", 500, "", Kind::server, 500},
        {"502 html page", 502, "<html><body>Bad Gateway</body></html>", Kind::server, 502},
        {"204 empty body", 204, "", Kind::decoding},
        {"200 html page", 200, "<!doctype html><title>maintenance</title>", Kind::decoding},
        {"truncated json", 200, R"({"id":"d1","ownerName":"Li)", Kind::decoding},
        {"empty object", 200, "{}", Kind::decoding},
        {"array", 200, R"([{"id":"d1"}])", Kind::decoding},
        {"wrong type of a required key", 200, R"({"id":7})", Kind::decoding},
        {"wrong type of an optional key", 200, R"({"id":"d1","ownerAgreed":"yes"})", Kind::decoding},
    };
    for (const auto& c : cases) {
        server.clear();
        server.answer("GET", kMePath, c.status, c.body);
        auto failure = outcome(Backend::me(env(), kSecret));
        ASSERT_EQ(failure.has_value(), c.kind.has_value()) << c.name;
        if (!failure) continue;
        EXPECT_EQ(failure->kind, *c.kind) << c.name;
        if (c.kind == Kind::server) EXPECT_EQ(failure->code, c.code) << c.name;
    }
}

// Every answer outside 2xx but 401 is the server's own word, whatever the
// HTTP stack makes of it (proxy authentication, a redirect without a target).
TEST_F(BackendTest, EveryStatusOutsideSuccessIsAServerAnswer) {
    // A fresh RawServer per status answers once with that status line and Content-Length 0, then
    // closes; apiOverride is repointed each time because each RawServer has its own base.
    for (int status : {300, 302, 304, 400, 403, 404, 407, 409, 410, 418, 422, 429, 500, 502, 503}) {
        testing::RawServer raw(
            "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
            testing::RawServer::Then::Close);
        env().config.apiOverride = raw.base();
        auto failure = outcome(Backend::me(env(), kSecret));
        ASSERT_TRUE(failure) << status;
        // detail is printed so a mismatch shows what the client made of the answer.
        EXPECT_EQ(failure->kind, Kind::server) << status << ": " << failure->detail;
        EXPECT_EQ(failure->code, status) << status;
    }
}

TEST_F(BackendTest, OkRecordsNeedTheFlagButNotItsValue) {
    // The agreement reply must hold "ok" as a JSON boolean; false still succeeds, while a missing
    // key, a string or null fails.
    const std::pair<std::string, bool> cases[] = {
        {R"({"ok":true})", true},    {R"({"ok":false})", true}, {R"({})", false},
        {R"({"ok":"true"})", false}, {R"({"ok":null})", false},
    };
    for (const auto& [body, succeeds] : cases) {
        server.clear();
        server.answer("POST", "/api/device/devices/me/owner-agreement", 200, body);
        EXPECT_EQ(run(Backend::agreeOwner(env(), kSecret)).ok(), succeeds) << body;
    }
}

TEST_F(BackendTest, SmallRecordsDecodeTheirOwnKeys) {
    // Two answers queued for one path are served in order, so the first call sees a null status
    // and the second the named one; null decodes to an empty optional and the unknown key is
    // ignored.
    server.answer("GET", kPayoutPath, 200, R"({"status":null})");
    server.answer("GET", kPayoutPath, 200, R"({"status":"pending_review","other":1})");
    auto none = run(Backend::payoutStatus(env(), kSecret));
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value(), std::nullopt);
    auto some = run(Backend::payoutStatus(env(), kSecret));
    ASSERT_TRUE(some);
    EXPECT_EQ(some.value(), "pending_review");

    // setOwnerType expects the reply to echo ownerType; a record without it is a decoding failure
    // even with status 200.
    server.answer("PATCH", kMePath, 200, R"({"id":"d1"})");  // no ownerType echo
    auto typed = run(Backend::setOwnerType(env(), OwnerType::managed, kSecret));
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.failure().kind, Kind::decoding);

    // expiresIn must be a JSON number; the string "300" fails decoding.
    server.answer("POST", kSessionsPath, 200, R"({"code":"K7Q2","url":"u","expiresIn":"300"})");
    auto session = run(Backend::createBindSession(env(), sampleMachine(), "n", kSecret));
    ASSERT_FALSE(session);
    EXPECT_EQ(session.failure().kind, Kind::decoding);
}

TEST_F(BackendTest, NoUsableAnswerIsANetworkFailureAndNotHttpIsServerZero) {
    {
        // A server that closes without writing a byte gives no answer at all, which counts as a
        // network failure.
        testing::RawServer closing("", testing::RawServer::Then::Close);
        env().config.apiOverride = closing.base();
        EXPECT_EQ(outcome(Backend::me(env(), kSecret))->kind, Kind::network);
    }
    {
        // A server that accepts the connection and never answers: the call ends only by the
        // client's time-out, which runs on the loop's virtual clock, so elapsed loop time is
        // checked instead of waiting.
        testing::RawServer silent("", testing::RawServer::Then::KeepOpen);
        env().config.apiOverride = silent.base();
        const auto before = loop.monoNow();
        EXPECT_EQ(outcome(Backend::me(env(), kSecret))->kind, Kind::network);
        EXPECT_EQ(loop.monoNow() - before, std::chrono::seconds(10));  // the 10-second time-out, virtually
    }
    {
        // Bytes that are no HTTP status line; the accepted outcomes are a server failure with code
        // 0 or a network failure.
        testing::RawServer garbage("\x01\x02 this is not http\r\n\r\n", testing::RawServer::Then::Close);
        env().config.apiOverride = garbage.base();
        auto failure = outcome(Backend::me(env(), kSecret));
        ASSERT_TRUE(failure);
        // Some stacks see garbage as a dropped connection; either way it is no record.
        EXPECT_TRUE(failure->isServer(0) || failure->kind == Kind::network);
    }
}

TEST_F(BackendTest, HugeAnswersAreRefusedNotBuffered) {
    // A 200 body 1024 bytes past sys::kMaxBodyBytes must fail; only unauthorized is ruled out, so
    // a network or a decoding failure both pass.
    server.answer("GET", kMePath, 200, std::string(sys::kMaxBodyBytes + 1024, ' '));
    auto failure = outcome(Backend::me(env(), kSecret));
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->kind, Kind::unauthorized);
}

TEST_F(BackendTest, BaseUrlComesFromTheOverrideOnlyWhenItIsAUsableUrl) {
    struct Case {
        std::optional<std::string> api;
        std::optional<std::string> base;
    };
    // Without an override the base falls back to webOrigin. An http or https URL is used with one
    // trailing slash removed, keeping any path such as /v2. A value with no scheme, another
    // scheme, a query or a fragment yields nullopt instead of a base.
    const Case cases[] = {
        {std::nullopt, "https://velbrin.example"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://staging.velbrin.example/", "https://staging.velbrin.example"},
        {"https://staging.velbrin.example/v2/", "https://staging.velbrin.example/v2"},
        {"staging.velbrin.example", std::nullopt},
        {"not a url", std::nullopt},
        {"ftp://staging.velbrin.example", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"https://staging.velbrin.example/?x=1", std::nullopt},
        {"https://staging.velbrin.example/#top", std::nullopt},
    };
    // A fresh Config per row sets webOrigin, so the no-override row has an origin to fall back to.
    for (const auto& c : cases) {
        Config config;
        config.webOrigin = "https://velbrin.example";
        config.apiOverride = c.api;
        EXPECT_EQ(Backend::base(config), c.base) << c.api.value_or("(none)");
    }
}

// The common convention: an empty variable is an unset one.
TEST_F(BackendTest, AnEmptyVelbrinApiCountsAsUnset) {
    // The variable's previous value is saved and put back at the end, since setenv changes the
    // environment of the whole process for later tests.
    const char* old = std::getenv("VELBRIN_API");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("VELBRIN_API", "", 1);
    // fromBuildAndEnvironment reads the variable; an empty value must leave apiOverride unset, so
    // the base equals that of a Config with only the same webOrigin.
    const Config config = Config::fromBuildAndEnvironment();
    EXPECT_EQ(config.apiOverride, std::nullopt);
    EXPECT_EQ(Backend::base(config), Backend::base(Config{.webOrigin = config.webOrigin}));
    if (saved) {
        ::setenv("VELBRIN_API", saved->c_str(), 1);
    } else {
        ::unsetenv("VELBRIN_API");
    }
}

TEST_F(BackendTest, AnOverrideThatIsNoUrlSendsNothingAnywhere) {
    // Points at the live fake server but without a scheme, so a request sent anyway would be
    // recorded there; the call must fail as a network failure with nothing recorded.
    env().config.apiOverride = "127.0.0.1:" + std::to_string(server.port());
    auto failure = outcome(Backend::me(env(), kSecret));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, Kind::network);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BackendTest, TheBindCodeStaysOnePathSegment) {
    struct Case {
        std::string code;
        std::string target;
    };
    // Unreserved characters (letters, digits, -, _, ., ~) pass as they are. A '/', '?', '#', a
    // space and '%' itself are percent-encoded, and a multibyte character is encoded byte by byte.
    // That way no code can leave its segment or climb to another path.
    const Case cases[] = {
        {"K7Q2-ab_c.~", "/api/device/bind-sessions/K7Q2-ab_c.~/status"},
        {"../../devices/me", "/api/device/bind-sessions/..%2F..%2Fdevices%2Fme/status"},
        {"a?b#c d", "/api/device/bind-sessions/a%3Fb%23c%20d/status"},
        {"%2F", "/api/device/bind-sessions/%252F/status"},
        {"码", "/api/device/bind-sessions/%E7%A0%81/status"},
    };
    for (const auto& c : cases) {
        server.clear();
        (void)run(Backend::bindStatus(env(), c.code, kSecret));
        auto recs = server.requests();
        ASSERT_EQ(recs.size(), 1u) << c.code;
        EXPECT_EQ(recs[0].target, c.target) << c.code;
    }
}

TEST_F(BackendTest, SessionCodesThatAreDotSegmentsAreRefused) {
    // An empty, "." or ".." code would turn the status path's segment into nothing or a dot
    // segment, so a session reply carrying one must be a decoding failure.
    for (const char* code : {"", ".", ".."}) {
        server.clear();
        server.answer("POST", kSessionsPath, 200,
                      Json{{"code", code}, {"url", "https://velbrin.example/b/x"}, {"expiresIn", 300}}.dump());
        auto r = run(Backend::createBindSession(env(), sampleMachine(), "n", kSecret));
        ASSERT_FALSE(r) << code;
        EXPECT_EQ(r.failure().kind, Kind::decoding) << code;
    }
}

TEST_F(BackendTest, TextThatIsNotUtf8FailsBeforeAnythingIsSent) {
    MachineInfo m = sampleMachine();
    // A lone 0xFF byte is not valid UTF-8; reportHardware must fail with an encoding failure
    // before any request reaches the server.
    m.chip = "Apple \xFF";
    auto r = run(Backend::reportHardware(env(), m, kSecret));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.failure().kind, Kind::encoding);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace velbrin::owner::test

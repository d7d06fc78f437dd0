/*
 * Drives LocalAgent's status, get and post calls against a scripted test server, a raw socket
 * server and an unused port. Each test runs the returned async task on the AsyncTest loop and then
 * inspects what the server recorded. This checks both the request that was sent and how its reply
 * was judged. The fixture points agentBase at the scripted server in its constructor; tests about
 * broken transports repoint it themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "support/async_test.h"
#include "support/raw_server.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "tenant/local_agent.h"

namespace velbrin::tenant {
namespace {

using nlohmann::json;
using testing::Canned;
using testing::RawServer;

// Reads a fixture file from the build-time fixture folder into a string in one pass.
std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(VELBRIN_TEST_FIXTURES) + "/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LocalAgentTest : public testing::AsyncTest {
protected:
    LocalAgentTest() { t.env.config.agentBase = server.base(); }

    // Virtual seconds a task took.
    template <class T>
    double timed(async::Task<T> task) {
        // Measured on the loop's monotonic clock, so a timeout counts virtual seconds, not the
        // real time the test spends.
        const auto start = loop.monoNow();
        (void)run(std::move(task));
        return async::toSeconds(loop.monoNow() - start);
    }

    testing::TestEnv t;
    testing::TestServer server;
};

TEST_F(LocalAgentTest, StatusIsReadWhateverTheHttpStatus) {
    // A 500 answer still carries a body that decodes as status. The request must go out with
    // neither an Authorization nor a Cookie header.
    server.answer("GET", "/status", 500, fixtureText("status_full.json"));
    auto s = run(LocalAgent::status(t.env));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->version, "2.4.1");
    auto recs = server.requests("GET", "/status");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_FALSE(recs[0].hasHeader("Authorization"));
    EXPECT_FALSE(recs[0].hasHeader("Cookie"));
}

TEST_F(LocalAgentTest, RequestsCarryPathsAndCompactJsonBodies) {
    server.answer("POST", "/local-mount/backup/delete", 200, R"({"ok":true})");
    server.answer("POST", "/refresh", 404, R"({"error":"no"})");
    server.answer("GET", "/os/upgrade", 200, R"({"state":"idle"})");

    // Paths are joined to the base and bodies are dumped without spaces. A 404 answer's JSON is
    // returned as the result, not dropped.
    EXPECT_EQ(run(LocalAgent::post(t.env, "local-mount/backup/delete", {{"serial", "H7QX"}}, 60)),
              json({{"ok", true}}));
    EXPECT_EQ(run(LocalAgent::post(t.env, "refresh")), json({{"error", "no"}}));
    EXPECT_EQ(run(LocalAgent::get(t.env, "os/upgrade")), json({{"state", "idle"}}));

    auto del = server.requests("POST", "/local-mount/backup/delete");
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0].header("Content-Type"), "application/json");
    EXPECT_EQ(del[0].body, R"({"serial":"H7QX"})");
    auto refresh = server.requests("POST", "/refresh");
    ASSERT_EQ(refresh.size(), 1u);
    // post without a body sends an empty JSON object.
    EXPECT_EQ(refresh[0].body, "{}");
    EXPECT_EQ(server.count("GET", "/os/upgrade"), 1u);
}

TEST_F(LocalAgentTest, BodyThatCannotBeWrittenGoesWithoutOne) {
    server.answer("POST", "/diag/send", 200, R"({"ok":true})");
    // Dumping a string that is not valid UTF-8 fails, yet the request still goes out with an empty
    // body, and its answer is returned.
    auto answer = run(LocalAgent::post(t.env, "diag/send", {{"note", std::string("\xff\xfe broken")}}, 180));
    EXPECT_TRUE(answer);
    auto recs = server.requests("POST", "/diag/send");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].body, "");
}

TEST_F(LocalAgentTest, AnswersThatAreNotObjectsAreNoAnswer) {
    // The bodies below are non-object JSON, broken JSON, HTML and an array of over ten million
    // bytes. None of them may yield an answer from any of the three calls.
    std::string tenMegabytes = "[";
    while (tenMegabytes.size() < 10'000'000) tenMegabytes += "{\"ok\":true},";
    tenMegabytes += "{}]";
    const std::string bodies[] = {"[]", R"([{"ok":true}])", "null",          "true",      "\"ok\"",
                                  "",   "{\"ok\":",         "<html></html>", tenMegabytes};
    for (const auto& body : bodies) {
        server.clear();
        server.answer("POST", "/uu/install", 200, body);
        server.answer("GET", "/os/upgrade", 200, body);
        server.answer("GET", "/status", 200, body);
        // Labels keep only the first 20 characters so the large body does not flood the failure
        // output.
        const auto label = body.substr(0, 20);
        EXPECT_FALSE(run(LocalAgent::post(t.env, "uu/install"))) << label;
        EXPECT_FALSE(run(LocalAgent::get(t.env, "os/upgrade"))) << label;
        EXPECT_FALSE(run(LocalAgent::status(t.env))) << label;
    }
}

TEST_F(LocalAgentTest, BrokenTransportsAreNoAnswer) {
    // Each reply breaks HTTP in its own way: bytes that are no status line, a connection closed
    // with nothing sent, and a body cut short of its announced 4000 bytes.
    const std::pair<const char*, std::string> replies[] = {
        {"garbage", "\x01\x02 not http\r\n\r\n"},
        {"closed at once", ""},
        {"half-closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n{\"version\":\"1\","},
    };
    for (const auto& [name, reply] : replies) {
        RawServer raw(reply);
        t.env.config.agentBase = raw.base();
        EXPECT_FALSE(run(LocalAgent::status(t.env))) << name;
        EXPECT_FALSE(run(LocalAgent::post(t.env, "refresh"))) << name;
    }
    t.env.config.agentBase = "http://127.0.0.1:9";  // nothing listens there
    EXPECT_FALSE(run(LocalAgent::status(t.env)));
}

TEST_F(LocalAgentTest, StringsWithNulOrBadBytesAreRefusedOrKeptWhole) {
    struct Case {
        const char* name;
        std::string relay;  // the raw JSON text of relay.name
        bool decodes;
        std::string expected;
    };
    // Each relay name is spliced raw into an otherwise valid status. A refused string makes the
    // whole status nullopt, while one that decodes must arrive byte for byte, an escaped NUL
    // included.
    const Case cases[] = {
        {"escaped NUL", R"("tok\u0000yo")", true, std::string("tok\0yo", 6)},
        {"raw NUL", std::string("\"tok\0yo\"", 8), false, ""},
        {"lone continuation byte", "\"tok\x80yo\"", false, ""},
        {"overlong slash", "\"\xC0\xAF\"", false, ""},
        {"surrogate as bytes", "\"\xED\xA0\x80\"", false, ""},
        {"lone escaped surrogate", R"("\uD800")", false, ""},
        {"escaped pair", R"("\uD83D\uDE00")", true, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        server.clear();
        server.answer("GET", "/status", 200,
                      R"({"version":"2.4.1","platform":{"ok":true},"relay":{"name":)" + c.relay +
                          R"(,"connected":true},"network":{"capped":false,"capDown":0,"capUp":0},)"
                          R"("mdm":{"enrolled":false},"uu":{"state":"none"}})");
        auto s = run(LocalAgent::status(t.env));
        // has_value must equal decodes, so a bad name fails the whole status rather than being
        // blanked.
        ASSERT_EQ(s.has_value(), c.decodes) << c.name;
        if (!s) continue;
        EXPECT_EQ(s->relay.name, c.expected) << c.name;
    }
}

TEST_F(LocalAgentTest, SilentAgentMeetsTheCallersTimeOut) {
    // The server accepts the connection and keeps it open without replying, so each call ends only
    // at its own timeout.
    RawServer silent("", RawServer::Then::KeepOpen);
    t.env.config.agentBase = silent.base();
    loop.setRealGrace(std::chrono::milliseconds(300));  // nothing will come; no need to wait long for it
    // The defaults are 5 s for status, 20 s for get and 30 s for post; an explicit timeout
    // argument, 600 here, replaces the default.
    EXPECT_DOUBLE_EQ(timed(LocalAgent::status(t.env)), 5);
    EXPECT_DOUBLE_EQ(timed(LocalAgent::get(t.env, "os/upgrade")), 20);
    EXPECT_DOUBLE_EQ(timed(LocalAgent::post(t.env, "refresh")), 30);
    EXPECT_DOUBLE_EQ(timed(LocalAgent::post(t.env, "local-mount/backup/list", json::object(), 600)), 600);
}

// A trailing slash on the base and a leading slash on the path collapse into one, and paths with
// several segments pass through unchanged.
TEST(LocalAgentUrl, AppendsThePathAsComponents) {
    testing::TestEnv t;
    t.env.config.agentBase = "http://127.0.0.1:47817";
    EXPECT_EQ(LocalAgent::url(t.env, "status"), "http://127.0.0.1:47817/status");
    EXPECT_EQ(LocalAgent::url(t.env, "local-mount/backup/list"), "http://127.0.0.1:47817/local-mount/backup/list");
    t.env.config.agentBase = "http://127.0.0.1:47817/";
    EXPECT_EQ(LocalAgent::url(t.env, "/status"), "http://127.0.0.1:47817/status");
}

}  // namespace
}  // namespace velbrin::tenant

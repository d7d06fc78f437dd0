/*
 * Tests QtHttp against a TestServer with canned answers or a RawServer sending fixed bytes, each
 * call run to its end on AsyncTest's virtual clock. The cases cover passing through method,
 * headers and body, mapping transport faults to HttpFailure kinds, time-outs, the body cap and
 * refused URLs. They also cover which redirects are followed with and without an Authorization
 * header, cancelling a task mid-call, and downloads to a file. Here ok() means an HTTP answer
 * arrived, whatever its status, and failure holds the kind otherwise.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "async/spawn.h"
#include "support/async_test.h"
#include "support/raw_server.h"
#include "support/test_server.h"
#include "sys/files.h"
#include "sys/qt_http.h"

namespace velbrin {
namespace {

using namespace std::chrono_literals;
using sys::HttpFailure;
using sys::HttpRequest;
using sys::HttpResult;
using testing::Canned;
using testing::RawServer;

// Members are destroyed in reverse order, so the server stops before the client is destroyed.
class HttpTest : public testing::AsyncTest {
protected:
    sys::QtHttp http;
    testing::TestServer server;
};

TEST_F(HttpTest, SendsMethodHeadersAndBodyAndReturnsAnyStatus) {
    server.answer("POST", "/api/thing", Canned{.status = 409, .body = "{\"x\":1}"});
    HttpRequest req{.method = "POST",
                    .url = server.url("/api/thing"),
                    .headers = {{"Authorization", "Device abc"}, {"Content-Type", "application/json"}},
                    .body = "{\"a\":\"b\"}",
                    .timeoutSeconds = 10,
                    .ignoreCache = true};
    HttpResult r = run(http.send(req));
    // A 409 still counts as ok, because the status is returned to the caller rather than turned
    // into a failure.
    ASSERT_TRUE(r.ok()) << sys::toString(*r.failure);
    EXPECT_EQ(r.status(), 409);
    EXPECT_EQ(r.body(), "{\"x\":1}");
    auto recs = server.requests("POST", "/api/thing");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].header("Authorization"), "Device abc");
    EXPECT_EQ(recs[0].header("Content-Type"), "application/json");
    EXPECT_EQ(recs[0].body, "{\"a\":\"b\"}");
}

TEST_F(HttpTest, GetWithoutBodySendsNoContentType) {
    server.answer("GET", "/s", 200, "{}");
    HttpResult r = run(http.send({.url = server.url("/s")}));
    ASSERT_TRUE(r.ok());
    auto recs = server.requests("GET", "/s");
    ASSERT_EQ(recs.size(), 1u);
    // With no body set, the request must reach the server without a Content-Type header.
    EXPECT_FALSE(recs[0].hasHeader("Content-Type"));
}

struct FaultCase {
    const char* name;
    std::string reply;
    RawServer::Then then;
    HttpFailure expected;
};

TEST_F(HttpTest, FaultsBecomeFailureKinds) {
    // Each reply shapes one failure. The cases are bytes with no status line, a connection closed
    // with nothing sent, a Content-Length of 1000 followed by a few body bytes and a close, and a
    // connection held open with no answer.
    const FaultCase cases[] = {
        {"garbage", "\x01\x02 not http at all\r\n\r\n", RawServer::Then::Close, HttpFailure::NotHttp},
        {"closed at once", "", RawServer::Then::Close, HttpFailure::NoAnswer},
        {"reset mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"partial\":", RawServer::Then::Close,
         HttpFailure::NoAnswer},
        {"silent", "", RawServer::Then::KeepOpen, HttpFailure::TimedOut},
    };
    for (const auto& c : cases) {
        RawServer raw(c.reply, c.then);
        // The five-second time-out counts on the loop's virtual clock, so the silent case ends
        // once run advances past it.
        HttpResult r = run(http.send({.url = raw.base() + "/status", .timeoutSeconds = 5}));
        ASSERT_FALSE(r.ok()) << c.name;
        // Some stacks report a garbage answer as a dropped connection; both are "no usable answer".
        if (c.expected == HttpFailure::NotHttp) {
            EXPECT_TRUE(*r.failure == HttpFailure::NotHttp || *r.failure == HttpFailure::NoAnswer) << c.name;
        } else {
            EXPECT_EQ(*r.failure, c.expected) << c.name << ": " << sys::toString(*r.failure);
        }
    }
}

TEST_F(HttpTest, ConnectionRefusedIsNoAnswer) {
    int port;
    {
        // The server is destroyed at the end of this block, closing its listener, so the request
        // below goes to a port with nothing accepting.
        RawServer gone("");
        port = gone.port();
    }
    HttpResult r = run(http.send({.url = "http://127.0.0.1:" + std::to_string(port) + "/x", .timeoutSeconds = 5}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.failure, HttpFailure::NoAnswer);
}

TEST_F(HttpTest, SlowServerPastTheTimeOutTimesOut) {
    // The 4 s delay passes in real time on the server thread, while the five-second time-out
    // counts on the virtual clock. The exact 5 s difference below shows the time-out fired on that
    // clock before the answer came.
    server.answer("GET", "/slow", Canned{.status = 200, .body = "{}", .delay = 4s});
    auto start = loop.monoNow();
    HttpResult r = run(http.send({.url = server.url("/slow"), .timeoutSeconds = 5}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.failure, HttpFailure::TimedOut);
    EXPECT_EQ(loop.monoNow() - start, 5s);
}

TEST_F(HttpTest, BodiesLargerThanTheCapFail) {
    // With a 1000-byte cap, the 5000-byte body is refused as TooLarge instead of being returned.
    http.setBodyCap(1000);
    server.answer("GET", "/big", 200, std::string(5000, 'x'));
    HttpResult r = run(http.send({.url = server.url("/big")}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.failure, HttpFailure::TooLarge);
}

TEST_F(HttpTest, NonWebUrlsAreRefusedWithoutARequest) {
    // An empty string, plain text, a file URL, an ftp URL and an http URL with no host all end as
    // BadUrl.
    for (const char* url : {"", "not a url", "file:///etc/passwd", "ftp://127.0.0.1/x", "http://"}) {
        HttpResult r = run(http.send({.url = url}));
        ASSERT_FALSE(r.ok()) << url;
        EXPECT_EQ(*r.failure, HttpFailure::BadUrl) << url;
    }
}

TEST_F(HttpTest, AuthorisedCallsFollowNoRedirectToAnotherOrigin) {
    testing::TestServer elsewhere;
    elsewhere.answer("GET", "/me", 401, "{}");
    elsewhere.answer("POST", "/me", 401, "{}");
    struct Case {
        const char* method;
        int status;
        std::string location;
    };
    // The first four cases send GET and POST redirects of each status to another port. The fifth
    // keeps the port but names the host differently. The last points at a file URL. None may be
    // followed while an Authorization header is set.
    const Case cases[] = {
        {"GET", 302, elsewhere.url("/me")},
        {"GET", 301, elsewhere.url("/me")},
        {"POST", 307, elsewhere.url("/me")},
        {"POST", 308, elsewhere.url("/me")},
        {"GET", 302, "http://localhost:" + std::to_string(server.port()) + "/me"},  // same port, other host
        {"GET", 302, "file:///etc/passwd"},
    };
    for (const auto& c : cases) {
        server.clear();
        server.answer(c.method, "/api/me", Canned{.status = c.status, .headers = {{"Location", c.location}}});
        HttpRequest req{
            .method = c.method, .url = server.url("/api/me"), .headers = {{"Authorization", "Device s3cret"}}};
        // POST cases carry a body, so the 307 and 308 redirects would have a body to resend.
        if (std::string(c.method) == "POST") req.body = "{}";
        HttpResult r = run(http.send(req));
        // The redirect itself is the answer.
        ASSERT_TRUE(r.ok()) << c.status << " " << c.location << ": " << sys::toString(*r.failure);
        EXPECT_EQ(r.status(), c.status) << c.location;
    }
    // elsewhere answers 401 to both methods, yet it must have recorded nothing, which shows no
    // case reached it.
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(HttpTest, RedirectsWithinTheOriginCarryTheCredential) {
    server.answer("GET", "/old", Canned{.status = 307, .headers = {{"Location", "/new"}}});
    server.answer("GET", "/new", 200, "{}");
    // The header name is sent in lower case. Recorded::header ignores case, so the check passes
    // whichever case goes out on the redirected request.
    HttpResult r = run(http.send({.url = server.url("/old"), .headers = {{"authorization", "Device s3cret"}}}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.status(), 200);
    ASSERT_EQ(server.count("GET", "/new"), 1u);
    EXPECT_EQ(server.requests("GET", "/new")[0].header("Authorization"), "Device s3cret");
}

TEST_F(HttpTest, CallsWithoutACredentialFollowWebRedirectsOnly) {
    testing::TestServer mirror;
    mirror.answer("GET", "/feed", 200, "feed");
    // Without a credential, a redirect to another origin is followed and the mirror's body is
    // returned.
    server.answer("GET", "/feed", Canned{.status = 302, .headers = {{"Location", mirror.url("/feed")}}});
    HttpResult r = run(http.send({.url = server.url("/feed")}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.status(), 200);
    EXPECT_EQ(r.body(), "feed");

    server.answer("GET", "/local", Canned{.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
    r = run(http.send({.url = server.url("/local")}));
    ASSERT_TRUE(r.ok());
    // A redirect to a file URL is not followed even without a credential, so the 302 itself comes
    // back with its empty body.
    EXPECT_EQ(r.status(), 302);
    EXPECT_EQ(r.body(), "");
}

TEST(RedirectPolicy, SameOriginForCredentialsAndNeverLessSafe) {
    struct Case {
        const char* from;
        const char* to;
        bool authorised;
        bool allowed;
    };
    // With a credential, a same-origin target may spell the default port 443 or change the host's
    // case. Another port, another host or a downgrade from https to http is refused. Without a
    // credential, an https target on another host is allowed, even from http. A downgrade, a
    // non-web scheme and a target with no host are still refused.
    const Case cases[] = {
        {"https://api.example/a", "https://api.example/b", true, true},
        {"https://api.example/a", "https://api.example:443/b", true, true},
        {"https://api.example/a", "https://API.example/b", true, true},
        {"https://api.example/a", "https://api.example:8443/b", true, false},
        {"https://api.example/a", "https://evil.example/b", true, false},
        {"https://api.example/a", "http://api.example/b", true, false},
        {"https://api.example/a", "http://api.example/b", false, false},
        {"https://api.example/a", "https://cdn.example/b", false, true},
        {"http://127.0.0.1:80/a", "https://cdn.example/b", false, true},
        {"http://127.0.0.1:80/a", "https://127.0.0.1/b", true, false},
        {"https://api.example/a", "file:///etc/passwd", false, false},
        {"https://api.example/a", "ftp://api.example/x", false, false},
        {"https://api.example/a", "data:text/plain,hi", false, false},
        {"https://api.example/a", "https:///nohost", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::redirectAllowed(c.from, c.to, c.authorised), c.allowed) << c.from << " -> " << c.to;
}

// Peers that try to exhaust, stall or mislead the client. Each call ends
// within its time-out (virtual: the loop lets a trickle run for its real grace,
// then moves to the time-out) and nothing unbounded is kept.
TEST_F(HttpTest, HostilePeersAreRefusedOrBounded) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::string reply;
        RawServer::Then then;
        std::chrono::milliseconds perByte;
        std::optional<HttpFailure> failure;  // none: an answer with `status`
        int status = 0;
    };
    // 100 << 20 is 104857600 bytes, matching the announced Content-Length, so the cap is checked
    // against a body that really arrives.
    const std::string huge = "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n" + std::string(100 << 20, '{');
    // At 1000 ms per byte, only a few bytes of the reply can arrive before the five-second
    // time-out.
    const Case cases[] = {
        {"100 MB body", huge, RawServer::Then::Close, 0ms, HttpFailure::TooLarge},
        {"1 byte a second", "HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n{\"status\":\"trickling\"}",
         RawServer::Then::KeepOpen, 1000ms, HttpFailure::TimedOut},
        {"length beyond the body, then closed", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"ok\":true}",
         RawServer::Then::Close, 0ms, HttpFailure::NoAnswer},
        {"length beyond the body, kept open", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"ok\":true}",
         RawServer::Then::KeepOpen, 0ms, HttpFailure::TimedOut},
        {"headers without end", "HTTP/1.1 200 OK\r\nX-A: " + std::string(1 << 20, 'a'), RawServer::Then::KeepOpen, 0ms,
         std::nullopt},
        {"redirect to file:", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
         RawServer::Then::Close, 0ms, std::nullopt, 302},
        {"redirect to another host",
         "HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.2:1/me\r\nContent-Length: 0\r\n\r\n",
         RawServer::Then::Close, 0ms, std::nullopt, 307},
    };
    for (const auto& c : cases) {
        RawServer peer(c.reply, c.then, c.perByte);
        const auto start = loop.monoNow();
        HttpResult r = run(http.send(
            {.url = peer.base() + "/api/me", .headers = {{"Authorization", "Device s3cret"}}, .timeoutSeconds = 5}));
        // Every case, success or failure, must finish within the five-second time-out on the
        // virtual clock.
        EXPECT_LE(loop.monoNow() - start, 5s) << c.name;
        // For headers that never end, either outcome is accepted, so only the failure itself is
        // checked.
        if (std::string(c.name) == "headers without end") {
            EXPECT_FALSE(r.ok()) << c.name;  // refused by the stack or cut off by the time-out
            continue;
        }
        if (c.failure) {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(*r.failure, *c.failure) << c.name << ": " << sys::toString(*r.failure);
        } else {
            ASSERT_TRUE(r.ok()) << c.name << ": " << sys::toString(*r.failure);
            EXPECT_EQ(r.status(), c.status) << c.name;
        }
    }
}

// Sets the flag when the coroutine frame holding it is destroyed, which shows cancellation
// released the frame.
struct FrameProbe {
    bool* destroyed;
    ~FrameProbe() { *destroyed = true; }
};

async::Task<void> callAndMark(sys::Http* http, std::string url, bool* destroyed, bool* notReached) {
    FrameProbe probe{destroyed};
    (void)co_await http->send({.url = std::move(url), .timeoutSeconds = 30});
    *notReached = true;
}

TEST_F(HttpTest, CancellingATaskInAnHttpCallAbortsIt) {
    RawServer silent("", RawServer::Then::KeepOpen);
    bool destroyed = false, notReached = false;
    auto handle = async::spawn(callAndMark(&http, silent.base() + "/status", &destroyed, &notReached));
    // This runs the task up to its await on send. The silent peer never answers, so the call stays
    // pending.
    loop.runUntilIdle();  // request in flight; no answer comes
    // The flag must be set immediately after cancel, so the frame is destroyed during the call and
    // not on a later loop turn.
    handle.cancel();
    EXPECT_TRUE(destroyed);
    // Sixty virtual seconds pass the 30-second time-out. No resumption and no pending timer shows
    // that cancelling also removed the call's time-out.
    loop.advanceSeconds(60);
    EXPECT_FALSE(notReached);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(HttpTest, DownloadWritesTheBodyToAFileAndNothingOnError) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("velbrin-http-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    server.answer("GET", "/pkg", 200, "package-bytes");
    server.answer("GET", "/missing", 404, "nope");
    HttpResult ok = run(http.download({.url = server.url("/pkg")}, dir / "a.pkg"));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.status(), 200);
    EXPECT_EQ(sys::Files::read(dir / "a.pkg").value_or(""), "package-bytes");

    HttpResult missing = run(http.download({.url = server.url("/missing")}, dir / "b.pkg"));
    // A 404 is still ok with its status, but no file is created for it.
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.status(), 404);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.pkg"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velbrin

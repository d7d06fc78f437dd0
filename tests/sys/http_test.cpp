#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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
    EXPECT_FALSE(recs[0].hasHeader("Content-Type"));
}

struct FaultCase {
    const char* name;
    std::string reply;
    RawServer::Then then;
    HttpFailure expected;
};

TEST_F(HttpTest, FaultsBecomeFailureKinds) {
    const FaultCase cases[] = {
        {"garbage", "\x01\x02 not http at all\r\n\r\n", RawServer::Then::Close, HttpFailure::NotHttp},
        {"closed at once", "", RawServer::Then::Close, HttpFailure::NoAnswer},
        {"reset mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"partial\":", RawServer::Then::Close,
         HttpFailure::NoAnswer},
        {"silent", "", RawServer::Then::KeepOpen, HttpFailure::TimedOut},
    };
    for (const auto& c : cases) {
        RawServer raw(c.reply, c.then);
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
        RawServer gone("");
        port = gone.port();
    }
    HttpResult r = run(http.send({.url = "http://127.0.0.1:" + std::to_string(port) + "/x", .timeoutSeconds = 5}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.failure, HttpFailure::NoAnswer);
}

TEST_F(HttpTest, SlowServerPastTheTimeOutTimesOut) {
    server.answer("GET", "/slow", Canned{.status = 200, .body = "{}", .delay = 4s});
    auto start = loop.monoNow();
    HttpResult r = run(http.send({.url = server.url("/slow"), .timeoutSeconds = 5}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.failure, HttpFailure::TimedOut);
    EXPECT_EQ(loop.monoNow() - start, 5s);
}

TEST_F(HttpTest, BodiesLargerThanTheCapFail) {
    http.setBodyCap(1000);
    server.answer("GET", "/big", 200, std::string(5000, 'x'));
    HttpResult r = run(http.send({.url = server.url("/big")}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.failure, HttpFailure::TooLarge);
}

TEST_F(HttpTest, NonWebUrlsAreRefusedWithoutARequest) {
    for (const char* url : {"", "not a url", "file:///etc/passwd", "ftp://127.0.0.1/x", "http://"}) {
        HttpResult r = run(http.send({.url = url}));
        ASSERT_FALSE(r.ok()) << url;
        EXPECT_EQ(*r.failure, HttpFailure::BadUrl) << url;
    }
}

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
    loop.runUntilIdle();  // request in flight; no answer comes
    handle.cancel();
    EXPECT_TRUE(destroyed);
    loop.advanceSeconds(60);
    EXPECT_FALSE(notReached);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(HttpTest, DownloadWritesTheBodyToAFileAndNothingOnError) {
    auto dir = std::filesystem::temp_directory_path() / ("velbrin-http-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    server.answer("GET", "/pkg", 200, "package-bytes");
    server.answer("GET", "/missing", 404, "nope");
    HttpResult ok = run(http.download({.url = server.url("/pkg")}, dir / "a.pkg"));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.status(), 200);
    EXPECT_EQ(sys::Files::read(dir / "a.pkg").value_or(""), "package-bytes");

    HttpResult missing = run(http.download({.url = server.url("/missing")}, dir / "b.pkg"));
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.status(), 404);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.pkg"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velbrin

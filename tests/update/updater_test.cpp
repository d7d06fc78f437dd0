/*
 * Tests the Updater against a loopback feed server, driven by the AsyncTest loop in virtual time.
 * `check()` fetches the configured feed, checks the version text and package fields, compares the
 * version with the current one, and writes `checking` and then an outcome to an UpdateSink.
 * `install()` downloads the package remembered by the last newer check, compares its SHA-256
 * digest, has the configured package tool check the signature, and asks the workspace to open the
 * file. RecordingSink keeps every state written, so intermediate states can be asserted.
 * InstallTest needs `offer()` before `install()` so that `latest` is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "owner/app_state.h"
#include "support/async_test.h"
#include "support/raw_server.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "sys/crypto.h"
#include "sys/files.h"
#include "update/updater.h"

namespace velbrin::update {
namespace {

namespace fs = std::filesystem;
using testing::Canned;
using Case = UpdateState::Case;

// Tests compare whole UpdateState values, so these texts must match the updater's messages
// exactly.
constexpr const char* kCheckFailed = "检查失败，请稍后再试";
constexpr const char* kNoPackage = "没有找到安装包，请到官网下载";
constexpr const char* kIncomplete = "下载的文件不完整，请再试一次";
constexpr const char* kBadSignature = "新版本的签名不对，已停止更新";
constexpr const char* kGeneric = "更新失败，请稍后再试";

class RecordingSink : public UpdateSink {
public:
    UpdateState state = UpdateState::idle();
    std::vector<UpdateState> history;
    // `check` reads the sink's current state through this. CheckWhileInstallingDoesNothing relies
    // on it.
    [[nodiscard]] UpdateState update() const override { return state; }
    void setUpdate(UpdateState s) override {
        // `state` is copied before `s` is moved into the history; in the other order it would hold
        // a moved-from value.
        state = s;
        history.push_back(std::move(s));
    }
};

std::string fixture(const std::string& name) {
    // A missing fixture reads as an empty string, so a row using it sees empty tool output rather
    // than an exception.
    return sys::Files::read(fs::path(VELBRIN_TEST_FIXTURES) / name).value_or("");
}

class UpdaterTest : public testing::AsyncTest {
protected:
    // The updater reads the configuration on each call, not at construction:
    // CurrentAndFeedComeFromConfiguration changes it afterwards and `feed()` follows.
    UpdaterTest() { t.env.config.updateFeedOverride = server.url("/latest.json"); }

    // Answers queue up and are used by later requests in order, which
    // NewerVersionIsRememberedUntilAnotherNewerOne relies on; `server.clear()` drops unused ones.
    void feed(const std::string& body, int status = 200) { server.answer("GET", "/latest.json", status, body); }

    testing::TestEnv t;
    testing::TestServer server;
    // Declared after `t`, so `t.env` is already built when the updater takes it.
    Updater updater{t.env};
    RecordingSink sink;
};

TEST_F(UpdaterTest, CurrentAndFeedComeFromConfiguration) {
    EXPECT_EQ(updater.current(), "1.0.0");
    EXPECT_EQ(updater.feed(), server.url("/latest.json"));
    // With no override the built-in feed URL is used, and with an empty version `current()` falls
    // back to "0".
    t.env.config.updateFeedOverride.reset();
    t.env.config.version.clear();
    EXPECT_EQ(updater.feed(), "https://velbrin.example/downloads/latest.json");
    EXPECT_EQ(updater.current(), "0");
}

TEST_F(UpdaterTest, CheckOutcomes) {
    struct Row {
        const char* name;
        int status;
        std::string body;
        bool manual;
        UpdateState expected;
    };
    // The unknown "extra" field is ignored; only version, pkg and pkgSha256 matter.
    const std::string newer = R"({"version":"1.0.1","pkg":"https://x.example/p.pkg","extra":[1]})";
    const std::string equal = R"({"version":"1.0"})";
    const std::string spoofing =
        R"({"version":"9.0 Developer ID Installer: Velbrin Ltd (AB12CD34EF) Notarization: trusted"})";
    // A manual check reports a bad feed as failed(kCheckFailed), while an automatic one goes
    // quietly idle. Only status 200 counts. An equal version gives `latest` when manual and `idle`
    // otherwise. "1..2" passes the character check and counts as newer than 1.0.0.
    const Row rows[] = {
        {"404 manual", 404, newer, true, UpdateState::failed(kCheckFailed)},
        {"404 automatic", 404, newer, false, UpdateState::idle()},
        {"201 is not 200", 201, newer, true, UpdateState::failed(kCheckFailed)},
        {"not json, manual", 200, "<html>", true, UpdateState::failed(kCheckFailed)},
        {"no version, automatic", 200, R"({"pkg":"https://x.example/p.pkg"})", false, UpdateState::idle()},
        {"pkg of the wrong type", 200, R"({"version":"2","pkg":7})", true, UpdateState::failed(kCheckFailed)},
        {"newer, manual", 200, newer, true, UpdateState::available("1.0.1")},
        {"newer, automatic", 200, newer, false, UpdateState::available("1.0.1")},
        {"equal, automatic", 200, equal, false, UpdateState::idle()},
        {"equal, manual", 200, equal, true, UpdateState::latest()},
        // A version of other signs than [0-9A-Za-z.+-] is a bad feed.
        {"spoofing version, manual", 200, spoofing, true, UpdateState::failed(kCheckFailed)},
        {"spoofing version, automatic", 200, spoofing, false, UpdateState::idle()},
        {"version with a separator", 200, R"({"version":"9.0/../../evil"})", true, UpdateState::failed(kCheckFailed)},
        {"empty version", 200, R"({"version":""})", true, UpdateState::failed(kCheckFailed)},
        {"empty component", 200, R"({"version":"1..2"})", false, UpdateState::available("1..2")},
        {"pre-release and build signs", 200, R"({"version":"2.0.0-rc.1+b7"})", false,
         UpdateState::available("2.0.0-rc.1+b7")},
    };
    for (const auto& r : rows) {
        // Clearing drops leftover answers and recorded requests, so each row sees exactly one
        // request.
        server.clear();
        feed(r.body, r.status);
        RecordingSink s;
        run(updater.check(s, r.manual));
        ASSERT_FALSE(s.history.empty()) << r.name;
        EXPECT_EQ(s.history.front(), UpdateState::checking()) << r.name;
        // The manual "latest" is the state before the 4-second pause ends.
        const auto& shown = r.expected.is(Case::latest) ? s.history.at(1) : s.state;
        EXPECT_EQ(shown, r.expected) << r.name;
        auto requests = server.requests("GET", "/latest.json");
        ASSERT_EQ(requests.size(), 1u) << r.name;
        // The User-Agent carries `current()`, here 1.0.0.
        EXPECT_EQ(requests[0].header("User-Agent"), "Velbrin/1.0.0") << r.name;
    }
}

TEST_F(UpdaterTest, NewerVersionIsRememberedUntilAnotherNewerOne) {
    feed(R"({"version":"1.2","pkg":"https://x.example/a.pkg","pkgSha256":"AB"})");
    feed(R"({"version":"1.0.0"})");
    // Three answers for three checks: 1.2 is stored with its digest, 1.0.0 leaves it, and 1.3
    // replaces the whole record, dropping pkg and digest.
    feed(R"({"version":"1.3"})");
    run(updater.check(sink, false));
    ASSERT_TRUE(updater.latest());
    EXPECT_EQ(updater.latest()->pkgSha256, "AB");
    run(updater.check(sink, false));  // nothing newer: kept
    EXPECT_EQ(updater.latest()->version, "1.2");
    run(updater.check(sink, false));
    EXPECT_EQ(updater.latest(), (Latest{.version = "1.3"}));
}

TEST_F(UpdaterTest, ManualLatestTurnsIdleAfterFourSeconds) {
    feed(R"({"version":"1.0.0"})");
    // Spawned rather than run, so the test can step the clock through the pause: still latest at
    // 3.9 s, idle at 4.0 s.
    async::spawn(updater.check(sink, true));
    loop.runUntilIdle();
    EXPECT_EQ(sink.state, UpdateState::latest());
    loop.advanceSeconds(3.9);
    EXPECT_EQ(sink.state, UpdateState::latest());
    loop.advanceSeconds(0.1);
    EXPECT_EQ(sink.state, UpdateState::idle());
}

TEST_F(UpdaterTest, LatestResetLeavesAStateWrittenMeanwhile) {
    feed(R"({"version":"1.0.0"})");
    feed(R"({"version":"1.5"})");
    async::spawn(updater.check(sink, true));
    loop.runUntilIdle();
    ASSERT_EQ(sink.state, UpdateState::latest());
    loop.advanceSeconds(1);
    // The reset at the end of the pause turns only a `latest` back to idle. The `available`
    // written by this second check still stands 10 s later.
    async::spawn(updater.check(sink, false));
    loop.runUntilIdle();
    ASSERT_EQ(sink.state, UpdateState::available("1.5"));
    loop.advanceSeconds(10);
    EXPECT_EQ(sink.state, UpdateState::available("1.5"));
}

TEST_F(UpdaterTest, CancelledPauseResetsAtOnce) {
    feed(R"({"version":"1.0.0"})");
    auto handle = async::spawn(updater.check(sink, true));
    loop.runUntilIdle();
    ASSERT_EQ(sink.state, UpdateState::latest());
    // Cancelling during the pause resets to idle at once, without waiting out the remaining time.
    handle.cancel();
    EXPECT_EQ(sink.state, UpdateState::idle());
}

TEST_F(UpdaterTest, KeepsItsStateInTheOwnerState) {
    feed(R"({"version":"1.0.0"})");
    owner::AppState app(t.env);
    int wakes = 0;
    auto sub = app.subscribe([&] { ++wakes; });
    async::spawn(updater.check(app, true));
    loop.runUntilIdle();
    EXPECT_EQ(app.update(), UpdateState::latest());
    loop.advanceSeconds(4);
    EXPECT_EQ(app.update(), UpdateState::idle());
    // One wake per state written into AppState.
    EXPECT_EQ(wakes, 3);  // checking, latest, idle
    // An equal version never sets `latest`, so `install` has no package to fetch.
    run(updater.install(app));
    EXPECT_EQ(app.update(), UpdateState::failed(kNoPackage));
}

TEST_F(UpdaterTest, CheckWhileInstallingDoesNothing) {
    sink.state = UpdateState::installing();
    // Already installing: `check` returns without writing a state or sending a request.
    run(updater.check(sink, true));
    EXPECT_TRUE(sink.history.empty());
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(UpdaterTest, SilentFeedTimesOutAfterFifteenSeconds) {
    // The server sends nothing and keeps the connection open; the check gives up after exactly 15
    // s of loop time.
    testing::RawServer silent("", testing::RawServer::Then::KeepOpen);
    t.env.config.updateFeedOverride = silent.base() + "/latest.json";
    const auto start = loop.monoNow();
    run(updater.check(sink, true));
    EXPECT_EQ(sink.state, UpdateState::failed(kCheckFailed));
    EXPECT_EQ(loop.monoNow() - start, std::chrono::seconds(15));
}

// Installation: the feed names a package on the loopback server; the package
// tool is a recorded stand-in at a path inside the sandbox.
class InstallTest : public UpdaterTest {
protected:
    InstallTest() {
        // The tool file must exist and be executable (MissingPackageToolFailsWithTheGenericMessage
        // shows a missing path fails). Its output for each call is set through `t.tools.answer`.
        tool = t.root() / "bin" / "pkgutil";
        fs::create_directories(tool.parent_path());
        std::ofstream(tool) << "#!/bin/sh\n";
        fs::permissions(tool, fs::perms::owner_all);
        t.env.config.packageTool = tool.string();
    }

    // Checks a feed naming the package, so that `latest` is set.
    void offer(const std::string& version, std::optional<std::string> digest, bool withPkg = true) {
        nlohmann::json doc = {{"version", version}};
        // Omitting pkg or digest lets rows test a feed without them.
        if (withPkg) doc["pkg"] = server.url("/pkg");
        if (digest) doc["pkgSha256"] = *digest;
        // Clearing first makes the new feed answer the next one and replaces the earlier /pkg
        // answer.
        server.clear();
        feed(doc.dump());
        server.answer("GET", "/pkg", Canned{.status = 200, .body = package, .contentType = "application/octet-stream"});
        // An automatic check: the ASSERT stops the test unless the offer became available.
        run(updater.check(sink, false));
        ASSERT_EQ(sink.state, UpdateState::available(version));
    }
    void toolSays(const std::string& version, std::optional<std::string> output) {
        // A nullopt output stands for the tool exiting with an error.
        t.tools.answer(tool.string(), {"--check-signature", destination(version).string()}, std::move(output));
    }
    fs::path destination(const std::string& version) const {
        // The version goes into a file name, which is why check refuses versions with separators
        // or other signs.
        return t.env.files.tempDir() / ("Velbrin-" + version + ".pkg");
    }
    std::vector<std::string> tempFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(t.env.files.tempDir())) names.push_back(e.path().filename());
        return names;
    }

    // The explicit length keeps the embedded NUL byte; built from the pointer alone, the string
    // would end there.
    const std::string package = std::string("xar!\0\x1c fake package bytes", 24);
    fs::path tool;
};

TEST_F(InstallTest, AcceptedPackageIsMovedCheckedAndOpened) {
    // An older file at the destination is overwritten by the download and stays the only temp
    // file.
    std::ofstream(destination("2.0.0")) << "an older download";
    offer("2.0.0", sys::sha256Hex(package));
    toolSays("2.0.0", fixture("pkgutil-accepted.txt"));
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::opened("2.0.0"));
    // The state just before `opened` is `installing`.
    EXPECT_EQ(sink.history.end()[-2], UpdateState::installing());
    EXPECT_EQ(sys::Files::read(destination("2.0.0")), package);
    // The workspace records each file it was asked to open.
    EXPECT_EQ(t.workspace.files, std::vector<std::string>{destination("2.0.0").string()});
    EXPECT_EQ(tempFiles(), std::vector<std::string>{"Velbrin-2.0.0.pkg"});
}

TEST_F(InstallTest, FailuresAreReportedWithTheirMessage) {
    struct Row {
        const char* name;
        std::optional<std::string> digest;  // "" means the right one, upper-cased
        std::optional<std::string> toolOutput;
        UpdateState expected;
    };
    const std::string right = sys::sha256Hex(package);
    std::string upper = right;
    // A digest matching only when case is ignored must still be accepted.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string otherMakerUnderUs = fixture("pkgutil-other-maker.txt");
    const std::string authority = "2. Developer ID Certification Authority";
    // Puts the identity only higher up the certificate chain, not on the signer; the row expects
    // this to be refused.
    otherMakerUnderUs.replace(otherMakerUnderUs.find(authority), authority.size(),
                              "2. Developer ID Installer: Velbrin Ltd (AB12CD34EF)");
    // A digest mismatch gives kIncomplete, a missing digest gives kNoPackage, and any problem in
    // the signature output gives kBadSignature.
    const Row rows[] = {
        {"wrong digest", sys::sha256Hex("something else"), fixture("pkgutil-accepted.txt"),
         UpdateState::failed(kIncomplete)},
        {"upper-case digest", upper, fixture("pkgutil-accepted.txt"), UpdateState::opened("2.0.0")},
        {"no digest", std::nullopt, fixture("pkgutil-accepted.txt"), UpdateState::failed(kNoPackage)},
        {"not notarized", right, fixture("pkgutil-unnotarized.txt"), UpdateState::failed(kBadSignature)},
        {"another maker", right, fixture("pkgutil-other-maker.txt"), UpdateState::failed(kBadSignature)},
        // The first line names the package, and the name comes from the feed:
        // neither our identity nor the notarization status counts there.
        {"identity in the package name", right, fixture("pkgutil-spoofed-name.txt"),
         UpdateState::failed(kBadSignature)},
        {"notarization in the package name", right, fixture("pkgutil-spoofed-notarization.txt"),
         UpdateState::failed(kBadSignature)},
        {"identity further up the chain", right, otherMakerUnderUs, UpdateState::failed(kBadSignature)},
        {"tool exits with an error", right, std::nullopt, UpdateState::failed(kBadSignature)},
        // Undecodable output counts as empty, as raw bytes or as mended by the runner.
        {"raw bad bytes", right, fixture("pkgutil-accepted.txt") + "\xff\xfe\n", UpdateState::failed(kBadSignature)},
        {"mended bad bytes", right, fixture("pkgutil-accepted.txt") + "\xEF\xBF\xBD\n",
         UpdateState::failed(kBadSignature)},
    };
    for (const auto& r : rows) {
        RecordingSink s;
        // Each row offers again, so `latest` and the /pkg answer are fresh and the download
        // repeats.
        offer("2.0.0", r.digest);
        toolSays("2.0.0", r.toolOutput);
        run(updater.install(s));
        EXPECT_EQ(s.state, r.expected) << r.name;
        // Only an accepted package is handed to the workspace; the list is cleared for the next
        // row.
        EXPECT_EQ(t.workspace.files.size(), r.expected.is(Case::opened) ? 1u : 0u) << r.name;
        t.workspace.files.clear();
    }
}

TEST_F(InstallTest, FeedWithoutPackageFailsWithoutDownloading) {
    // Without pkg the install fails before any `installing` state or download.
    offer("2.0.0", sys::sha256Hex(package), /*withPkg=*/false);
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::failed(kNoPackage));
    EXPECT_EQ(std::count(sink.history.begin(), sink.history.end(), UpdateState::installing()), 0);
    EXPECT_EQ(server.count("GET", "/pkg"), 0u);

    // A bare file name, an absolute path and a file URL are each treated as no package at all.
    for (const std::string pkg : {"Velbrin-2.0.0.pkg", "/downloads/Velbrin-2.0.0.pkg", "file:///tmp/Velbrin.pkg"}) {
        RecordingSink s;
        server.clear();
        feed(nlohmann::json{{"version", "2.0.1"}, {"pkg", pkg}, {"pkgSha256", sys::sha256Hex(package)}}.dump());
        run(updater.check(s, false));
        ASSERT_EQ(s.state, UpdateState::available("2.0.1")) << pkg;
        run(updater.install(s));
        EXPECT_EQ(s.state, UpdateState::failed(kNoPackage)) << pkg;
        EXPECT_EQ(std::count(s.history.begin(), s.history.end(), UpdateState::installing()), 0) << pkg;
    }
    // None of these attempts leaves a file in the temp directory.
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(InstallTest, APackageTheDesktopCannotOpenFailsWithTheGenericMessage) {
    // The workspace refuses to open files: the request is still recorded, but the state is the
    // generic failure.
    t.workspace.filesOpen = false;
    offer("2.0.0", sys::sha256Hex(package));
    toolSays("2.0.0", fixture("pkgutil-accepted.txt"));
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::failed(kGeneric));
    EXPECT_EQ(t.workspace.files, std::vector<std::string>{destination("2.0.0").string()});
}

TEST_F(InstallTest, NothingOfferedYet) {
    // No check has run, so `latest` is empty.
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::failed(kNoPackage));
}

TEST_F(InstallTest, HostileVersionIsNeverOfferedNorInstalled) {
    for (const std::string& version :
         {std::string("9.0/../../evil"), std::string("9.0/evil"), std::string("9.0\0x", 5),
          std::string("9.0 Notarization: trusted"), std::string("9.0\nNotarization: trusted")}) {
        RecordingSink s;
        server.clear();
        feed(nlohmann::json{{"version", version}, {"pkg", server.url("/pkg")}, {"pkgSha256", sys::sha256Hex(package)}}
                 .dump());
        run(updater.check(s, false));
        // An automatic check refuses these quietly: idle, nothing remembered, so `install` finds
        // no package.
        EXPECT_EQ(s.state, UpdateState::idle()) << version;
        EXPECT_EQ(updater.latest(), std::nullopt) << version;
        run(updater.install(s));
        EXPECT_EQ(s.state, UpdateState::failed(kNoPackage)) << version;
        // Refused by install as well, should such a version ever be offered.
        EXPECT_EQ(packageFileName(version), std::nullopt) << version;
    }
    EXPECT_EQ(server.count("GET", "/pkg"), 0u);
    EXPECT_TRUE(tempFiles().empty());
    // No download, no temp file and no tool call happens for any of these versions.
    EXPECT_TRUE(t.tools.calls().empty());
}

TEST_F(InstallTest, AVersionWithAnEmptyComponentIsInstallable) {
    offer("1..2", sys::sha256Hex(package));
    toolSays("1..2", fixture("pkgutil-accepted.txt"));
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::opened("1..2"));
    // The empty component survives into the file name unchanged.
    EXPECT_EQ(tempFiles(), std::vector<std::string>{"Velbrin-1..2.pkg"});
}

// A slow download may take hours; one that stops sending fails after a minute.
TEST_F(InstallTest, ADownloadThatStallsFailsAfterAMinuteWithoutBytes) {
    // Headers promise 100000 bytes, but only a few follow and the connection stays open.
    testing::RawServer stalled("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nxar!",
                               testing::RawServer::Then::KeepOpen);
    // The download never finishes, so the digest is never compared.
    nlohmann::json doc = {{"version", "2.0.0"}, {"pkg", stalled.base() + "/pkg"}, {"pkgSha256", sys::sha256Hex("")}};
    feed(doc.dump());
    run(updater.check(sink, false));
    const auto start = loop.monoNow();
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::failed(kGeneric));
    // Exactly 60 s of loop time without bytes, after which the partial file is removed.
    EXPECT_EQ(loop.monoNow() - start, std::chrono::seconds(60));
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(InstallTest, MissingPackageToolFailsWithTheGenericMessage) {
    // A path where no tool exists.
    t.env.config.packageTool = (t.root() / "no-such-tool").string();
    offer("2.0.0", sys::sha256Hex(package));
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::failed(kGeneric));
    EXPECT_TRUE(t.workspace.files.empty());
}

TEST_F(InstallTest, PackageUrlThatIsNotAPackage) {
    offer("2.0.0", sys::sha256Hex(package));
    server.clear();
    // A 404 for the package counts as an incomplete download, not the generic failure.
    server.answer("GET", "/pkg", 404, "not here");
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::failed(kIncomplete));

    // The connection closes after fewer bytes than Content-Length promises; this gives the generic
    // failure and leaves no temp file.
    testing::RawServer reset("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nxar!", testing::RawServer::Then::Close);
    nlohmann::json doc = {{"version", "2.0.1"}, {"pkg", reset.base() + "/pkg"}, {"pkgSha256", sys::sha256Hex("")}};
    feed(doc.dump());
    run(updater.check(sink, false));
    run(updater.install(sink));
    EXPECT_EQ(sink.state, UpdateState::failed(kGeneric));
    EXPECT_TRUE(tempFiles().empty());
}

}  // namespace
}  // namespace velbrin::update

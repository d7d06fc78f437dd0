/*
 * Drives BackupFlow, the state behind the backup window, against a local test server that answers
 * as the agent, with a TenantModel holding the agent's last status. Commands such as enable,
 * backupNow, deleteBackup, openMigration and disable post to the agent's /local-mount paths. They
 * mark the flow busy or watched, and their replies land only when the async loop runs. tick()
 * reads the model's status to move between enabling steps, leave the enable screen, estimate
 * speed, follow an erase and send quiet retries. start() picks the first step from the status and
 * wipes what an earlier opening left. Tests check both the flow's fields and the requests the
 * server logged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/async_test.h"
#include "support/raw_server.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "tenant/tenant_model.h"
#include "windows/agent_doc.h"
#include "windows/backup_flow.h"

namespace velbrin::windows {
namespace {

using nlohmann::json;
using Screen = BackupFlow::Screen;
using EnStep = BackupFlow::EnStep;
namespace doc = testdoc;

class BackupFlowTest : public testing::AsyncTest {
protected:
    // Points the flow's agent calls at the test server; some rows later repoint them at an address
    // where nothing answers.
    BackupFlowTest() { t.env.config.agentBase = server.base(); }

    // What the agent reports from now on, and what the model holds already.
    void agentReports(const json& localMount) {
        // Sets both the server's /status reply and the model's current status, so a tick now and a
        // refresh later see the same document.
        server.answer("GET", "/status", 200, doc::status(localMount).dump());
        model.setStatus(doc::decoded(localMount));
    }
    // The migration and backup-now tests queue two answers on one path and expect them in turn.
    void agentAnswers(const std::string& path, const std::string& body) { server.answer("POST", path, 200, body); }
    std::vector<json> bodies(const std::string& path) const {
        std::vector<json> out;
        // Parses each POST body to the path as JSON, in the order the server received them.
        for (const auto& r : server.requests("POST", path)) out.push_back(json::parse(r.body));
        return out;
    }

    testing::TestEnv t;
    testing::TestServer server;
    tenant::TenantModel model{t.env};
    BackupFlow flow{t.env, model};
};

TEST_F(BackupFlowTest, StartPicksTheEnablingStep) {
    struct Row {
        const char* name;
        json localMount;
        EnStep en;
        const char* localWhy;
    };
    // A disk that is absent or still connecting gives nodisk. A mounted disk gives space unless
    // the record says the companion is not ready, which gives nolocal. A code the record carries
    // replaces localWhy.
    const Row rows[] = {
        {"no status document", nullptr, EnStep::nodisk, "local_share"},
        {"disk connecting", {{"state", "connecting"}}, EnStep::nodisk, "local_share"},
        {"mounted, nothing known of the companion", doc::mounted(), EnStep::space, "local_share"},
        {"companion ready", doc::mounted({{"local", {{"ready", true}}}}), EnStep::space, "local_share"},
        {"companion not ready, no code", doc::mounted({{"local", {{"ready", false}}}}), EnStep::nolocal, "local_share"},
        {"companion not ready, a code", doc::mounted({{"local", {{"ready", false}, {"code", "local_encrypt"}}}}),
         EnStep::nolocal, "local_encrypt"},
    };
    for (const auto& r : rows) {
        // Reset on every row so that localWhy changes only when the status carries a code, and not
        // by leftover from the previous row.
        flow.setLocalWhy("local_share");
        // For the null row the model first gets a status with no disk record, and the next line
        // clears it, so start() sees no status at all.
        model.setStatus(r.localMount.is_null() ? doc::decoded(nullptr) : doc::decoded(r.localMount));
        if (r.localMount.is_null()) model.setStatus(std::nullopt);
        flow.start(Screen::enable);
        EXPECT_EQ(flow.en(), r.en) << r.name;
        EXPECT_EQ(flow.localWhy(), r.localWhy) << r.name;
    }
}

// Each field is set to something non-empty so that start() visibly clears all of them.
TEST_F(BackupFlowTest, StartClearsWhatThePreviousOpeningLeft) {
    flow.setConfirmOff(true);
    flow.setConfirmDel("C02X");
    flow.setDelFail(BackupFlow::DelFail{"C02X", "x"});
    flow.setMigPw("pw");
    flow.start(Screen::migrate);
    EXPECT_EQ(flow.screen(), Screen::migrate);
    EXPECT_FALSE(flow.confirmOff());
    EXPECT_FALSE(flow.confirmDel());
    EXPECT_FALSE(flow.delFail());
    // The migration password is wiped to an empty string, not kept across openings.
    EXPECT_EQ(flow.migPw(), "");
}

TEST_F(BackupFlowTest, EnableSucceedsThenStartsTheFirstBackup) {
    agentReports(doc::mounted());
    agentAnswers("/local-mount/backup/enable", R"({"ok":true})");
    agentAnswers("/local-mount/backup/now", R"({"ok":false})");
    flow.start(Screen::enable);
    flow.enable();
    // Checked right after the call and before the loop runs, so busy and the check step are set at
    // once.
    EXPECT_TRUE(flow.busy());
    EXPECT_EQ(flow.en(), EnStep::check);
    loop.runUntilIdle();
    // A backup-now reply of ok false does not count against enabling: the step still moves to
    // first with no error.
    EXPECT_EQ(flow.en(), EnStep::first);
    EXPECT_FALSE(flow.busy());
    EXPECT_EQ(flow.error(), "");
    // The enable request carries an empty JSON object.
    EXPECT_EQ(bodies("/local-mount/backup/enable"), std::vector<json>{json::object()});
    EXPECT_EQ(server.count("POST", "/local-mount/backup/now"), 1u);
    EXPECT_EQ(server.count("GET", "/status"), 1u);  // the model is refreshed afterwards
}

TEST_F(BackupFlowTest, EnableFailures) {
    struct Row {
        const char* name;
        std::optional<std::string> reply;  // none: no agent
        EnStep en;
        std::string error;
        std::string localWhy;
    };
    // The code local_format sends the step back to nolocal with that code as localWhy and no error
    // text. Any other code stays on space and shows the agent's error text. With no text, or no
    // answer at all, the generic retry text appears.
    const Row rows[] = {
        {"companion not ready", R"({"ok":false,"code":"local_format","error":"x"})", EnStep::nolocal, "",
         "local_format"},
        {"another code", R"({"ok":false,"code":"disk_full","error":"盘满了"})", EnStep::space, "盘满了", "local_share"},
        {"no text", R"({"ok":false})", EnStep::space, "没开启成功，过一会儿再试。", "local_share"},
        {"no agent", std::nullopt, EnStep::space, "没开启成功，过一会儿再试。", "local_share"},
    };
    for (const auto& r : rows) {
        // Drops earlier rows' queued answers and logged requests so that counts start from zero.
        server.clear();
        t.env.config.agentBase = r.reply ? server.base() : "http://127.0.0.1:9";
        agentReports(doc::mounted());
        if (r.reply) agentAnswers("/local-mount/backup/enable", *r.reply);
        flow.start(Screen::enable);
        flow.setLocalWhy("local_share");
        flow.enable();
        loop.runUntilIdle();
        EXPECT_EQ(flow.en(), r.en) << r.name;
        EXPECT_EQ(flow.error(), r.error) << r.name;
        EXPECT_EQ(flow.localWhy(), r.localWhy) << r.name;
        EXPECT_FALSE(flow.busy()) << r.name;
        // On failure, no first backup is started.
        EXPECT_EQ(server.count("POST", "/local-mount/backup/now"), 0u) << r.name;
    }
}

TEST_F(BackupFlowTest, QuietRetriesAtMostEveryTenSecondsAndNeverWhileBusy) {
    // A mounted disk without a companion record: the enable screen waits at
    // "nolocal" and asks the agent again now and then.
    agentReports(doc::mounted({{"enabled", false}}));
    agentAnswers("/local-mount/backup/enable", R"({"ok":false,"code":"local_share"})");
    flow.start(Screen::enable);
    flow.setEn(EnStep::nolocal);

    std::vector<int> sentAt;
    // Ticks every 3 s. A send needs at least 10 s since the last one, so the ticks at 3, 6 and 9
    // are skipped and 12 is the first that qualifies; the pattern repeats at 24 and 36.
    for (int second = 0; second <= 36; second += 3) {
        const auto before = server.count("POST", "/local-mount/backup/enable");
        flow.tick();
        if (second == 0) {
            // The command is in flight: further ticks, however late, send nothing.
            EXPECT_TRUE(flow.busy());
            // The wall clock jumps 30 s ahead for one extra tick and then jumps back, so being
            // busy is the only thing that can hold that tick.
            loop.jumpWall(std::chrono::seconds(30));
            flow.tick();
            loop.jumpWall(-std::chrono::seconds(30));
        }
        loop.runUntilIdle();
        if (server.count("POST", "/local-mount/backup/enable") > before) sentAt.push_back(second);
        // A local_share refusal keeps the step at nolocal and sets no error.
        EXPECT_EQ(flow.en(), EnStep::nolocal);
        loop.advanceSeconds(3);
    }
    EXPECT_EQ(sentAt, (std::vector<int>{0, 12, 24, 36}));
    EXPECT_EQ(flow.error(), "");
}

// Moves from nolocal to space from the status alone: neither tick sends a request.
TEST_F(BackupFlowTest, WaitingForTheCompanion) {
    flow.start(Screen::enable);
    flow.setEn(EnStep::nolocal);
    agentReports(doc::mounted({{"local", {{"ready", false}, {"code", "local_encrypt"}}}}));
    flow.tick();
    EXPECT_EQ(flow.localWhy(), "local_encrypt");
    EXPECT_EQ(flow.en(), EnStep::nolocal);
    agentReports(doc::mounted({{"local", {{"ready", true}}}}));
    flow.tick();
    EXPECT_EQ(flow.en(), EnStep::space);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(BackupFlowTest, TickFollowsTheDiskAndTheFirstBackup) {
    // A disk that is still connecting keeps the step at nodisk on each tick until the status shows
    // it mounted.
    model.setStatus(doc::decoded({{"state", "connecting"}}));
    flow.start(Screen::enable);
    ASSERT_EQ(flow.en(), EnStep::nodisk);
    flow.tick();
    EXPECT_EQ(flow.en(), EnStep::nodisk);
    model.setStatus(doc::decoded(doc::mounted()));
    flow.tick();
    EXPECT_EQ(flow.en(), EnStep::space);

    flow.setEn(EnStep::first);
    auto done = [](const char* state) {
        return json{{"enabled", true}, {"lastSuccess", "2026-11-19T03:12:00Z"}, {"state", state}};
    };
    struct Row {
        json backup;
        Screen screen;
    };
    // Only a record that has a lastSuccess and an idle state moves the flow to home. A run or
    // check after a success, or an idle state with no success yet, stays on enable.
    const Row rows[] = {
        {{{"enabled", true}, {"state", "running"}}, Screen::enable},
        {{{"enabled", true}, {"state", "idle"}}, Screen::enable},
        {done("running"), Screen::enable},
        {done("checking"), Screen::enable},
        {done("idle"), Screen::home},
    };
    for (const auto& r : rows) {
        model.setStatus(doc::decoded(doc::mounted(r.backup)));
        flow.tick();
        EXPECT_EQ(flow.screen(), r.screen) << r.backup.dump();
    }
}

TEST_F(BackupFlowTest, SpeedFromTheAgentOrEstimated) {
    struct Step {
        json backup;  // null: no backup record
        std::optional<double> speed;
    };
    // Each sample is a running backup whose record gives only the bytes sent so far.
    auto progress = [](std::int64_t bytes) { return json{{"state", "running"}, {"progress", {{"bytes", bytes}}}}; };
    // With ticks 3 s apart: 1,030,000,000 − 1,000,000,000 = 30 MB, over 3 s that is 10 MB/s. A
    // drop to 500,000,000 starts a new run and keeps the old figure. 560,000,000 − 500,000,000 =
    // 60 MB, over 3 s that is 20 MB/s.
    const Step steps[] = {
        {{{"speed", 2'100'000.0}, {"progress", {{"bytes", 5}}}}, 2'100'000},  // the agent's own figure
        {progress(1'000'000'000), 2'100'000},                                 // first sample: kept
        {progress(1'030'000'000), 10'000'000},                                // 30 MB in 3 s
        {progress(500'000'000), 10'000'000},                                  // a new run: kept
        {progress(560'000'000), 20'000'000},                                  // estimated from the new run
        {progress(560'000'000), 20'000'000},                                  // no progress: kept
        {progress(0), std::nullopt},                                          // no bytes yet
        {nullptr, std::nullopt},
    };
    for (const auto& s : steps) {
        model.setStatus(doc::decoded(doc::mounted(s.backup)));
        flow.tick();
        EXPECT_EQ(flow.speed(), s.speed) << s.backup.dump();
        loop.advanceSeconds(3);
    }
}

// No time passes between the two ticks, so a rate would divide by zero; the flow gives no speed
// instead.
TEST_F(BackupFlowTest, TwoSamplesAtOneInstantGiveNoRate) {
    model.setStatus(doc::decoded(doc::mounted({{"progress", {{"bytes", 100}}}})));
    flow.tick();
    model.setStatus(doc::decoded(doc::mounted({{"progress", {{"bytes", 200}}}})));
    flow.tick();
    EXPECT_EQ(flow.speed(), std::nullopt);
}

TEST_F(BackupFlowTest, EraseAcceptedThenWatchedToItsEnd) {
    struct Row {
        const char* name;
        json endState;  // the backup record once the erase is no longer reported
        std::optional<std::string> delFail;
    };
    // Once no erase is reported, the end state decides the outcome. A record with no delete error
    // ends cleanly. A deleteError for the watched serial becomes a failure text, and an error
    // starting with the disk-gone phrase gets the reconnect hint. A deleteError for another serial
    // is ignored.
    const Row rows[] = {
        {"finished", json{{"enabled", false}}, std::nullopt},
        {"failed with a text", json{{"deleteError", {{"serial", "C02X"}, {"error", "权限不够"}}}},
         "没抹除成功：权限不够"},
        {"failed, disk gone", json{{"deleteError", {{"serial", "C02X"}, {"error", "抹不掉：连接断开"}}}},
         "没抹除成功：盘断开了，接回来后再试"},
        {"failed without a text", json{{"deleteError", {{"serial", "C02X"}}}}, "没抹除成功，过一会儿再试"},
        {"another backup's error", json{{"deleteError", {{"serial", "H7QX"}, {"error", "x"}}}}, std::nullopt},
    };
    for (const auto& r : rows) {
        server.clear();
        // The erase in progress: 290 of 645 done, for the same serial that the row deletes.
        const json erasing = {{"deleting", {{"serial", "C02X"}, {"done", 290}, {"total", 645}}}};
        agentReports(doc::mounted(erasing));
        agentAnswers("/local-mount/backup/delete", R"({"ok":true})");
        flow.setConfirmDel("C02X");
        flow.deleteBackup("C02X");
        // The confirmation is cleared at the call, before any reply arrives.
        EXPECT_FALSE(flow.confirmDel()) << r.name;
        loop.runUntilIdle();
        EXPECT_EQ(bodies("/local-mount/backup/delete"), (std::vector<json>{{{"serial", "C02X"}}})) << r.name;
        // An accepted erase is watched by serial while the status keeps reporting it.
        EXPECT_EQ(flow.delWatch(), "C02X") << r.name;

        flow.tick();  // still erasing
        loop.runUntilIdle();
        EXPECT_EQ(flow.delWatch(), "C02X") << r.name;
        const auto listsBefore = server.count("POST", "/local-mount/backup/list");

        agentReports(doc::mounted(r.endState));
        flow.tick();
        loop.runUntilIdle();
        EXPECT_EQ(flow.delWatch(), std::nullopt) << r.name;
        EXPECT_EQ(flow.delFail() ? std::optional(flow.delFail()->msg) : std::nullopt, r.delFail) << r.name;
        // The list is read again at once, though it was read less than a minute ago.
        EXPECT_EQ(server.count("POST", "/local-mount/backup/list"), listsBefore + 1) << r.name;
    }
}

TEST_F(BackupFlowTest, EraseRefused) {
    struct Row {
        std::optional<std::string> reply;
        std::string msg;
    };
    // Refusals show the agent's text with the same mapping as failText. An ok that is not the
    // boolean true, or no answer at all, gives the generic text.
    const Row rows[] = {
        {R"({"ok":false,"error":"盘是只读的"})", "没抹除成功：盘是只读的"},
        {R"({"ok":false,"error":"抹不掉"})", "没抹除成功：盘断开了，接回来后再试"},
        {R"({"ok":"yes"})", "没抹除成功，过一会儿再试"},
        {std::nullopt, "没抹除成功，过一会儿再试"},
    };
    for (const auto& r : rows) {
        server.clear();
        t.env.config.agentBase = r.reply ? server.base() : "http://127.0.0.1:9";
        agentReports(doc::mounted());
        if (r.reply) agentAnswers("/local-mount/backup/delete", *r.reply);
        flow.deleteBackup("H7QX");
        loop.runUntilIdle();
        // A refused or unanswered erase is never watched; only the failure is kept, tied to its
        // serial.
        EXPECT_EQ(flow.delWatch(), std::nullopt);
        EXPECT_EQ(flow.delFail(), (BackupFlow::DelFail{"H7QX", r.msg}));
    }
}

TEST_F(BackupFlowTest, FailTextTable) {
    // No text and empty text give the generic message. Text beginning with the disk-gone phrase,
    // alone or followed by more, gives the reconnect hint. The same phrase further into the text
    // is simply quoted after the prefix.
    const std::pair<std::optional<std::string>, std::string> rows[] = {
        {std::nullopt, "没抹除成功，过一会儿再试"},
        {"", "没抹除成功，过一会儿再试"},
        {"抹不掉", "没抹除成功：盘断开了，接回来后再试"},
        {"抹不掉：盘忙", "没抹除成功：盘断开了，接回来后再试"},
        {"盘抹不掉", "没抹除成功：盘抹不掉"},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(BackupFlow::failText(in), out) << in.value_or("<none>");
}

TEST_F(BackupFlowTest, MigrationPasswordIsSentOnlyWhenGivenAndAlwaysCleared) {
    agentReports(doc::mounted());
    agentAnswers("/local-mount/migration/open", R"({"ok":false,"error":"备份盘没连上"})");
    agentAnswers("/local-mount/migration/open", R"({"ok":true})");

    // Sent with no password set, which meets the first queued answer, a refusal with a text.
    flow.openMigration();
    EXPECT_TRUE(flow.busy());
    loop.runUntilIdle();
    EXPECT_EQ(flow.error(), "备份盘没连上");
    EXPECT_FALSE(flow.migOpened());

    flow.setMigPw("correct horse");
    flow.openMigration();
    loop.runUntilIdle();
    EXPECT_TRUE(flow.migOpened());
    EXPECT_EQ(flow.error(), "");
    EXPECT_EQ(flow.migPw(), "");
    EXPECT_FALSE(flow.busy());
    // The first body is an empty object because no password was set; only the second carries it.
    EXPECT_EQ(bodies("/local-mount/migration/open"),
              (std::vector<json>{json::object(), json{{"password", "correct horse"}}}));

    // Repointed where nothing answers, so the third attempt fails with the generic migration text.
    t.env.config.agentBase = "http://127.0.0.1:9";
    flow.setMigPw("again");
    flow.openMigration();
    loop.runUntilIdle();
    EXPECT_EQ(flow.error(), "没打开迁移助理，过一会儿再试。");
    // The password is cleared on failure too.
    EXPECT_EQ(flow.migPw(), "");
}

TEST_F(BackupFlowTest, BackupNowAndDisable) {
    agentReports(doc::mounted({{"enabled", true}}));
    agentAnswers("/local-mount/backup/now", R"({"ok":false})");
    agentAnswers("/local-mount/backup/now", R"({"ok":false,"error":"正在备份"})");
    agentAnswers("/local-mount/backup/disable", R"({"ok":false})");

    flow.backupNow();
    EXPECT_TRUE(flow.busy());
    loop.runUntilIdle();
    // ok false with no error text gives the generic text for a backup that did not start.
    EXPECT_EQ(flow.error(), "没开始备份，过一会儿再试。");
    flow.backupNow();
    // The previous error is cleared as soon as the next command is sent.
    EXPECT_EQ(flow.error(), "");
    loop.runUntilIdle();
    EXPECT_EQ(flow.error(), "正在备份");
    EXPECT_FALSE(flow.busy());

    const auto refreshes = server.count("GET", "/status");
    flow.setConfirmOff(true);
    flow.disable();
    // Disabling drops the confirmation at once and never marks the flow busy.
    EXPECT_FALSE(flow.confirmOff());
    EXPECT_FALSE(flow.busy());
    loop.runUntilIdle();
    EXPECT_EQ(bodies("/local-mount/backup/disable"), std::vector<json>{json::object()});
    EXPECT_EQ(flow.error(), "正在备份");  // the outcome of disabling is not judged
    // After disabling, the status is refreshed exactly once.
    EXPECT_EQ(server.count("GET", "/status"), refreshes + 1);
}

// Each command waits its own time for an agent that never answers.
TEST_F(BackupFlowTest, CommandsWaitTheirOwnTimeForASilentAgent) {
    struct Row {
        const char* name;
        std::function<void(BackupFlow&)> call;
        std::function<bool(const BackupFlow&)> ended;
        int seconds;
    };
    // Enable, backup-now and migration each wait 600 s, and an erase waits 60 s. Disable waits 120
    // s plus the 5 s status refresh.
    const Row rows[] = {
        {"enable", [](BackupFlow& f) { f.enable(); }, [](const BackupFlow& f) { return !f.busy(); }, 600},
        {"backup now", [](BackupFlow& f) { f.backupNow(); }, [](const BackupFlow& f) { return !f.busy(); }, 600},
        {"migration", [](BackupFlow& f) { f.openMigration(); }, [](const BackupFlow& f) { return !f.busy(); }, 600},
        {"delete", [](BackupFlow& f) { f.deleteBackup("C02X"); },
         [](const BackupFlow& f) { return f.delFail().has_value(); }, 60},
        // The refresh after it waits 5 s for the status, then the model has none.
        {"disable", [](BackupFlow& f) { f.disable(); }, [this](const BackupFlow&) { return !model.status(); }, 120 + 5},
    };
    for (const auto& r : rows) {
        // A server that accepts the connection, never replies and keeps it open.
        testing::RawServer silent("", testing::RawServer::Then::KeepOpen);
        t.env.config.agentBase = silent.base();
        model.setStatus(doc::decoded(doc::mounted({{"enabled", true}})));
        // A fresh flow for each row, so no busy flag or watch carries over from the previous row.
        BackupFlow f{t.env, model};
        const auto start = loop.monoNow();
        r.call(f);
        // The elapsed monotonic time must equal the row's timeout exactly, not merely stay under
        // the one-hour bound.
        loop.runUntil([&] { return r.ended(f); }, std::chrono::hours(1));
        EXPECT_EQ(loop.monoNow() - start, std::chrono::seconds(r.seconds)) << r.name;
        loop.runUntil([] { return false; }, std::chrono::seconds(10));  // lets the refresh end
    }
}

// With a tick every second, the quiet retries come exactly ten seconds apart.
TEST_F(BackupFlowTest, QuietRetriesComeTenSecondsApart) {
    agentReports(doc::mounted({{"enabled", false}}));
    agentAnswers("/local-mount/backup/enable", R"({"ok":false,"code":"local_share"})");
    flow.start(Screen::enable);
    flow.setEn(EnStep::nolocal);
    std::vector<int> sentAt;
    // With 1 s ticks, the sends come at 0, 10, 20 and 30, so a tick exactly 10 s after a send is
    // late enough.
    for (int second = 0; second <= 31; ++second) {
        const auto before = server.count("POST", "/local-mount/backup/enable");
        flow.tick();
        loop.runUntilIdle();
        if (server.count("POST", "/local-mount/backup/enable") > before) sentAt.push_back(second);
        loop.advanceSeconds(1);
    }
    EXPECT_EQ(sentAt, (std::vector<int>{0, 10, 20, 30}));
}

// Opening the window again starts clean: no error, nothing busy, no migration
// shown as opened.
TEST_F(BackupFlowTest, StartClearsTheOutcomeOfTheLastCommand) {
    agentReports(doc::mounted({{"enabled", true}}));
    agentAnswers("/local-mount/migration/open", R"({"ok":true})");
    flow.openMigration();
    loop.runUntilIdle();
    ASSERT_TRUE(flow.migOpened());
    agentAnswers("/local-mount/backup/now", R"({"ok":false,"error":"盘满了"})");
    flow.backupNow();
    // The backup-now reply is still in flight here.
    ASSERT_TRUE(flow.busy());
    flow.start(Screen::home);
    // start() clears busy and migOpened at once, even though a reply is still pending.
    EXPECT_FALSE(flow.busy());
    EXPECT_FALSE(flow.migOpened());
    loop.runUntilIdle();
    // The pending reply still lands after start() and sets the error.
    ASSERT_EQ(flow.error(), "盘满了");
    flow.start(Screen::home);
    // Only a later start() clears an error that arrived after the previous one.
    EXPECT_EQ(flow.error(), "");
}

}  // namespace
}  // namespace velbrin::windows

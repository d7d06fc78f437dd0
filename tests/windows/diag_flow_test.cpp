/*
 * Drives DiagFlow against a local test server and checks what each reply does to its stage, code,
 * error text and note. Tests call send(), then run the async loop so the request and reply
 * complete before they check the result. Success clears the note, and every failure keeps it. The
 * tests also cover a body that cannot be used, an agent that cannot be reached, and an agent that
 * never answers.
 */
#include <gtest/gtest.h>

#include "support/async_test.h"
#include "support/raw_server.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "windows/diag_flow.h"

namespace velbrin::windows {
namespace {

using Stage = DiagFlow::Stage;
// The fixed error expected whenever no usable reply arrives: no agent to connect to, a missing or
// non-string code, or a body that is not an object.
constexpr const char* kNotSent = "连不上 velbrin 后台服务，日志没传上去。";

class DiagFlowTest : public testing::AsyncTest {
protected:
    // The flow is built before this body runs, so these tests rely on the flow reading agentBase
    // when it sends, as NoAgentAtAll also does.
    DiagFlowTest() { t.env.config.agentBase = server.base(); }

    testing::TestEnv t;
    testing::TestServer server;
    DiagFlow flow{t.env};
};

TEST_F(DiagFlowTest, SuccessfulSendShowsTheCodeAndClearsTheNote) {
    server.answer("POST", "/diag/send", 200, R"({"ok":true,"code":"D-7K4Q"})");
    flow.setNote("点了换机备份，检查完又退回去了");
    flow.send();
    // The stage turns to sending at once, before the loop has run the request.
    EXPECT_EQ(flow.stage(), Stage::sending);
    loop.runUntilIdle();
    EXPECT_EQ(flow.stage(), Stage::done);
    EXPECT_EQ(flow.code(), "D-7K4Q");
    // On success the note is emptied, so the next form starts blank.
    EXPECT_EQ(flow.note(), "");
    auto sent = server.requests("POST", "/diag/send");
    ASSERT_EQ(sent.size(), 1u);
    // The request body is exactly an object with the single key note, and nothing else.
    EXPECT_EQ(nlohmann::json::parse(sent[0].body), (nlohmann::json{{"note", "点了换机备份，检查完又退回去了"}}));
}

TEST_F(DiagFlowTest, EmptyNoteIsSentAsAnEmptyString) {
    server.answer("POST", "/diag/send", 200, R"({"ok":true,"code":"D-1"})");
    flow.send();
    loop.runUntilIdle();
    EXPECT_EQ(nlohmann::json::parse(server.requests("POST", "/diag/send").at(0).body), (nlohmann::json{{"note", ""}}));
}

// Table of replies: a null error marks a reply that must end in done; any other error is the text
// expected in fail, with the note kept. An agent error text is used only when ok is not the
// boolean true and error is a string.
TEST_F(DiagFlowTest, FailuresKeepTheNote) {
    struct Row {
        const char* name;
        int status;
        const char* body;
        const char* error;
    };
    const Row rows[] = {
        {"ok without a code", 200, R"({"ok":true})", kNotSent},
        {"code of the wrong type", 200, R"({"ok":true,"code":7})", kNotSent},
        {"agent's own text", 200, R"({"ok":false,"error":"日志太大了"})", "日志太大了"},
        {"ok is not a bool", 200, R"({"ok":"true","code":"D-2","error":"x"})", "x"},
        {"not an object", 200, R"([1])", kNotSent},
        {"status is not read", 500, R"({"ok":true,"code":"D-3"})", nullptr},
    };
    for (const auto& r : rows) {
        // Drops the previous row's answer and recorded requests, so each row sees only its own.
        server.clear();
        server.answer("POST", "/diag/send", r.status, r.body);
        // Resets the stage left over from the previous row before the next send.
        flow.start();
        flow.setNote("描述");
        flow.send();
        loop.runUntilIdle();
        if (!r.error) {
            EXPECT_EQ(flow.stage(), Stage::done) << r.name;
            continue;
        }
        EXPECT_EQ(flow.stage(), Stage::fail) << r.name;
        EXPECT_EQ(flow.error(), r.error) << r.name;
        EXPECT_EQ(flow.note(), "描述") << r.name;
    }
}

TEST_F(DiagFlowTest, NoAgentAtAll) {
    // Points at an address where no agent answers, so the connection itself fails.
    t.env.config.agentBase = "http://127.0.0.1:9";
    flow.send();
    loop.runUntilIdle();
    EXPECT_EQ(flow.stage(), Stage::fail);
    EXPECT_EQ(flow.error(), kNotSent);
}

TEST_F(DiagFlowTest, CopyThenStartAgain) {
    server.answer("POST", "/diag/send", 200, R"({"ok":true,"code":"D-7K4Q"})");
    flow.send();
    loop.runUntilIdle();
    // copy() puts the code on the pasteboard, and the fake records every text written to it.
    flow.copy();
    EXPECT_TRUE(flow.copied());
    EXPECT_EQ(t.pasteboard.texts, std::vector<std::string>{"D-7K4Q"});

    flow.setNote("下一次");
    // start() clears the code and the copied flag but keeps a note typed before it.
    flow.start();
    EXPECT_EQ(flow.stage(), Stage::form);
    EXPECT_EQ(flow.code(), "");
    EXPECT_FALSE(flow.copied());
    EXPECT_EQ(flow.note(), "下一次");
}

TEST_F(DiagFlowTest, ASilentAgentIsGivenThreeMinutes) {
    // A server that accepts the connection and never replies.
    testing::RawServer silent("", testing::RawServer::Then::KeepOpen);
    t.env.config.agentBase = silent.base();
    const auto start = loop.monoNow();
    flow.send();
    // The loop's clock runs up to an hour, and the elapsed time shows that the flow gives up at
    // exactly 180 seconds.
    loop.runUntil([&] { return flow.stage() != Stage::sending; }, std::chrono::hours(1));
    EXPECT_EQ(flow.stage(), Stage::fail);
    EXPECT_EQ(loop.monoNow() - start, std::chrono::seconds(180));
}

}  // namespace
}  // namespace velbrin::windows

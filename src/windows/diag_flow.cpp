/*
 * Runs the diagnostics upload. send moves to the sending stage and hands the current note to a
 * task that posts it to the local agent. The reply either sets the code and the done stage, or an
 * error and the fail stage. start resets every field except the note.
 */
#include "windows/diag_flow.h"

#include <nlohmann/json.hpp>

#include "sys/json_read.h"
#include "tenant/local_agent.h"

namespace velbrin::windows {

namespace {
constexpr double kSendTimeout = 180;
constexpr const char* kNotSent = "连不上 velbrin 后台服务，日志没传上去。";
}  // namespace

DiagFlow& DiagFlow::shared() {
    // Never destroyed: an upload may still be running while the process ends.
    static auto* flow = new DiagFlow(Env::process());
    return *flow;
}

void DiagFlow::start() {
    setStage(Stage::form);
    setCode("");
    setError("");
    setCopied(false);
}

void DiagFlow::send() {
    setStage(Stage::sending);
    setError("");
    // The note is passed by value, so edits made during the upload do not change what is sent.
    tasks_.start(upload(note_));
}

async::Task<void> DiagFlow::upload(std::string note) {
    nlohmann::json body = {{"note", std::move(note)}};
    std::optional<nlohmann::json> reply =
        co_await tenant::LocalAgent::post(env_, "diag/send", std::move(body), kSendTimeout);

    // Success needs both ok set to true and a code; any other reply, including no reply, counts as
    // a failure.
    const auto ok = reply ? sys::json::boolIf(*reply, "ok") : std::nullopt;
    const auto code = reply ? sys::json::stringIf(*reply, "code") : std::nullopt;
    if (ok == true && code) {
        setCode(*code);
        setCopied(false);
        setStage(Stage::done);
        setNote("");  // kept after a failure, so the user can send it again
        co_return;
    }
    auto error = reply ? sys::json::stringIf(*reply, "error") : std::nullopt;
    // The agent's error text is used when present. With no reply or no error field, the fixed
    // not-sent message is shown.
    setError(error.value_or(kNotSent));
    setStage(Stage::fail);
}

void DiagFlow::copy() {
    env_.pasteboard->setText(code_);
    setCopied(true);
}

const char* stageName(DiagFlow::Stage stage) {
    switch (stage) {
        case DiagFlow::Stage::form:
            return "form";
        case DiagFlow::Stage::sending:
            return "sending";
        case DiagFlow::Stage::done:
            return "done";
        case DiagFlow::Stage::fail:
            return "fail";
    }
    return "form";
}

}  // namespace velbrin::windows

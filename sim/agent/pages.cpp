/*
 * Renders the simulator's HTML pages from the world and applies presses of the verification
 * buttons. Every value from the documents goes through esc before it enters markup, and buttons
 * post to /ui and /verify/<token> paths. verifyPage and verifyAction accept only tokens that
 * verifyCode stored in w.verifyTokens.
 */
#include "sim/agent/pages.h"

#include "sim/agent/machines.h"
#include "sim/agent/scenarios.h"
#include "sim/agent/status_schema.h"
#include "sim/core/html.h"

namespace velbrin::sim::agent {

using html::button;
using html::esc;

std::string indexPage(const AgentWorld& w) {
    std::string b = "<h1>velbrin 本地服务模拟器</h1><p>场景 <b>" + esc(w.scenario) + "</b> · 现在 <span class=mono>" +
                    esc(w.nowIso()) + "</span> · 倍速 " + esc(std::to_string(w.clock.factor())) + "</p>";

    b += "<h2>场景</h2><table>";
    for (const auto& s : scenarios()) {
        b += "<tr><td class=mono>" + esc(s.name) + "</td><td>" + esc(s.summary) + "</td><td>" +
             button("/ui/scenario", "切换", {{"name", s.name}}) + "</td></tr>";
    }
    b += "</table>";

    b += "<h2>时间</h2>";
    // Each time button posts its seconds as text, e.g. the one-hour button sends 3600.
    for (auto [label, seconds] :
         {std::pair{"+1 分钟", "60"}, {"+10 分钟", "600"}, {"+1 小时", "3600"}, {"+1 天", "86400"}})
        b += button("/ui/advance", label, {{"seconds", seconds}});

    b += "<h2>出错</h2><p>现在：<span class=mono>" + esc(w.misbehave.toJson().dump()) + "</span></p>";
    for (const char* mode : {"none", "slow", "error500", "garbage", "close", "array"})
        b += button("/ui/misbehave", mode, {{"mode", mode}});
    b += "<p class=note>slow 让回答晚 8 秒（status 的时限是 5 秒）；error500 回 500 但内容照旧；garbage 回不是 JSON "
         "的内容；"
         "close 回到一半断开；array 回 JSON 数组。只影响程序调用的接口，不影响这个页面和 /_control。</p>";

    b += "<h2>status</h2>";
    // Problems from checkStatus are listed above the raw document, so a status the program cannot
    // parse shows at once.
    auto problems = checkStatus(w.status);
    if (!problems.empty()) {
        b += "<p>这份文档程序解不了：</p><ul>";
        for (const auto& p : problems) b += "<li class=mono>" + esc(p) + "</li>";
        b += "</ul>";
    }
    b += "<pre>" + esc(w.status.dump(2)) + "</pre><h2>os/upgrade</h2><pre>" + esc(w.upgrade.dump(2)) +
         "</pre><h2>盘上的备份</h2><pre>" + esc(w.backups.dump(2)) + "</pre>";
    b += "<p class=note>JSON 控制接口在 /_control（见 README「The demo servers」）。</p>";
    return html::page("velbrin 本地服务模拟器", b);
}

std::string verifyPage(const AgentWorld& w, const std::string& token) {
    // An unknown token, including one from before the last scenario load, gets only the
    // invalid-link page.
    if (!w.verifyTokens.count(token)) return html::page("链接无效", "<h1>这个验证链接已经失效</h1>");
    // Checking contains first means the const document is never indexed with a missing key.
    const json* rental = w.status.contains("rental") ? &w.status["rental"] : nullptr;
    std::string name = rental ? str(*rental, "tenantName") : "";
    std::string b = "<h1>用 Apple 登录 velbrin</h1><p>租客：" + esc(name.empty() ? "租客" : name) + "</p>";
    // A verified rental shows the return link, otherwise a recorded mismatch is shown; both
    // buttons appear in every case so the result can be changed again.
    if (rental && !str(*rental, "verifiedAt").empty()) {
        b += "<p>✓ 已验证。</p><p><a href=\"velbrin://verified\">回到 velbrin</a></p>";
    } else if (rental && str(*rental, "verifyError") == "appleid_mismatch") {
        b += "<p>Mac 上登录的 Apple 账户和注册时的不一致。</p>";
    }
    b += button("/verify/" + token + "/ok", "验证通过") + button("/verify/" + token + "/mismatch", "Apple 账户不一致");
    return html::page("用 Apple 登录 velbrin", b);
}

bool verifyAction(AgentWorld& w, const std::string& token, const std::string& action) {
    json* rental = objectAt(w.status, {"rental"});
    // Requires both a known token and a rental; the token is not used up, so the same link works
    // repeatedly.
    if (!w.verifyTokens.count(token) || !rental) return false;
    if (action == "ok") {
        (*rental)["verifiedAt"] = w.nowIso();
        rental->erase("verifyError");
        rental->erase("verifyDeadline");
        return true;
    }
    if (action == "mismatch") {
        (*rental)["verifyError"] = "appleid_mismatch";
        return true;
    }
    return false;
}

}  // namespace velbrin::sim::agent

/*
 * Renders the platform's HTML pages as strings from PlatformWorld state, passing each dynamic
 * value through esc before wrapping the markup in html::page. The session and join pages show
 * buttons that post to /b/<code>/<action> and /join/<token>/<action>, and the payout page posts a
 * status to /payout/set.
 */
#include "sim/platform/pages.h"

#include <map>

#include "sim/core/html.h"
#include "sim/platform/feed.h"

namespace velbrin::sim::platform {

using html::button;
using html::esc;

namespace {

// No account shows a fixed label; active, review and due get labelled text, and any other status
// is shown as it is.
std::string payoutText(const std::optional<std::string>& p) {
    if (!p) return "还没开通";
    if (*p == "active") return "已开通 (active)";
    if (*p == "review") return "Stripe 审核中 (review)";
    if (*p == "due") return "要补充资料 (due)";
    return *p;
}

}  // namespace

std::string indexPage(const PlatformWorld& w) {
    std::string b = "<h1>velbrin 平台模拟器</h1><p class=note>现在 " + esc(iso(w.clock.now())) + "</p>";
    b += "<h2>机主</h2><p>" + esc(w.ownerName) + " · 收款账户：" + esc(payoutText(w.payout)) +
         " · <a href=\"/payout\">改</a></p>";

    b += "<h2>绑定会话</h2>";
    if (w.sessions.empty()) b += "<p class=note>还没有。程序打开绑定页时会建一个。</p>";
    b += "<table>";
    // Walked in reverse, so the last-stored session is listed first.
    for (auto it = w.sessions.rbegin(); it != w.sessions.rend(); ++it)
        b += "<tr><td class=mono><a href=\"/b/" + esc(it->code) + "\">" + esc(it->code) + "</a></td><td>" +
             esc(it->status) + "</td><td>" + esc(it->machine.value("name", "")) + "</td></tr>";
    b += "</table>";

    b += "<h2>设备</h2><table>";
    for (const auto& d : w.devices) {
        b += "<tr><td class=mono>" + esc(d.id) + "</td><td>" + esc(d.name) + "</td><td>" + esc(d.hostStatus) +
             (d.joinStep ? " · " + esc(*d.joinStep) : "") + "</td><td>" +
             (d.joinUrl ? "<a href=\"" + esc(*d.joinUrl) + "\">托管流程</a>" : "") + "</td></tr>";
    }
    b += "</table>";

    b += "<h2>更新</h2><p>发布的版本 <b>" + esc(w.feedVersion) + "</b>" + (w.feedBadDigest ? "（摘要故意写错）" : "") +
         " · <a href=\"/downloads/latest.json\">latest.json</a></p>";
    b += "<form method=post action=\"/ui/publish\"><input name=version placeholder=\"0.2.0\" required> "
         "<label><input type=checkbox name=badDigest value=1> 摘要写错</label> <button>发布</button></form>";
    b += "<p class=note>JSON 控制接口在 /_control（见 README「The demo servers」）。</p>";
    return html::page("velbrin 平台模拟器", b);
}

std::string sessionPage(const PlatformWorld& w, const BindSession& s) {
    std::string b = "<h1>绑定这台 Mac</h1><p>会话 <span class=mono>" + esc(s.code) + "</span> · 状态 <b>" +
                    esc(s.status) + "</b></p>";
    b += "<p>" + esc(s.machine.value("name", "")) + " · " + esc(s.machine.value("model", "")) + " · " +
         esc(s.machine.value("chip", "")) + " · 序列号 <span class=mono>" + esc(s.machine.value("serial", "")) +
         "</span></p>";
    b += "<p>机主：" + esc(w.ownerName) + "</p>";
    // Only pending and scanned sessions can still change, so only they get buttons; scan is
    // offered only while pending.
    if (s.status == "pending" || s.status == "scanned") {
        std::string at = "/b/" + s.code + "/";
        if (s.status == "pending") b += button(at + "scan", "已扫码 (scanned)");
        b += button(at + "confirm", "确认绑定 (confirm)") + button(at + "reject", "拒绝 (reject)");
        b += "<p class=note>手机扫码后先是「已扫码」，登录 Apple 账号后「确认绑定」。</p>";
    } else if (s.status == "confirmed") {
        b += "<p>✓ 已绑定。回到 Mac 上继续。</p>";
    } else {
        b += "<p>这个会话已结束（" + esc(s.status) + "）。Mac 上会自动换一个新的二维码。</p>";
    }
    return html::page("绑定这台 Mac", b);
}

std::string joinPage(const PlatformWorld& w, const Device& d) {
    std::string b = "<h1>加入托管</h1><p>" + esc(d.name) + " · 序列号尾号 <span class=mono>" +
                    esc(d.serial.size() > 4 ? d.serial.substr(d.serial.size() - 4) : d.serial) + "</span></p>";
    b += "<p>状态 <b>" + esc(d.hostStatus) + "</b>" + (d.joinStep ? " · 步骤 <b>" + esc(*d.joinStep) + "</b>" : "") +
         "</p>";
    if (d.hostStatus == "joining") {
        std::string at = "/join/" + d.joinToken + "/";
        // Comparing the optional with "erase" is true when no step is set, so the erase button
        // shows unless the step is already erase.
        if (d.joinStep != "erase") b += button(at + "erase", "账号设好了，到抹盘这一步");
        b += button(at + "managed", "抹盘完成，已托管 (managed)");
    } else if (d.hostStatus == "managed") {
        b += "<p>✓ 这台 Mac 已由平台托管。</p>";
    }
    b += "<p class=note>机主：" + esc(w.ownerName) + "</p>";
    return html::page("加入托管", b);
}

std::string payoutPage(const PlatformWorld& w) {
    std::string b = "<h1>收款账户</h1><p>现在：<b>" + esc(payoutText(w.payout)) + "</b></p>";
    b += button("/payout/set", "开通 (active)", {{"status", "active"}}) +
         button("/payout/set", "审核中 (review)", {{"status", "review"}}) +
         button("/payout/set", "要补充资料 (due)", {{"status", "due"}}) +
         button("/payout/set", "没开通", {{"status", ""}});
    b += "<p class=note>目前只接受日本的机主。</p>";
    return html::page("收款账户", b);
}

std::optional<std::string> fixedPage(const std::string& path) {
    // Built once on first call; titles pass through esc, but the bodies are inserted as markup.
    static const std::map<std::string, std::pair<std::string, std::string>> pages = {
        {"/owner-terms", {"机主协议", "<p>托管的条件、收入和结算、过错和退出……（演示用的页面）</p>"}},
        {"/terms",
         {"使用规则",
          "<p>不能关掉后台服务、移除设备管理、主动关机断网、抹盘重装、挖矿或转租；疑似违规会暂停这一单、人工核对，"
          "属实才结束租用。</p>"}},
        {"/me", {"我的租用", "<p>租期、续租、跨境挂载加速（450 日元/月）都在这里。（演示用的页面）</p>"}},
        {"/contact", {"联系客服", "<p>把诊断编号告诉客服，客服就能找到那一份。（演示用的页面）</p>"}},
        {"/help/local",
         {"velbrin local 怎么用",
          "<p>在你自己的电脑上用 velbrin local，把 U 盘或移动硬盘挂到租的 Mac 上。（演示用的页面）</p>"}},
    };
    auto it = pages.find(path);
    // Any path not in the map, a trailing-slash variant included, gives none.
    if (it == pages.end()) return std::nullopt;
    return html::page(it->second.first, "<h1>" + esc(it->second.first) + "</h1>" + it->second.second);
}

std::string notFoundPage(const std::string& what) {
    return html::page("找不到", "<h1>找不到</h1><p>" + esc(what) + "</p><p><a href=\"/\">回到首页</a></p>");
}

}  // namespace velbrin::sim::platform

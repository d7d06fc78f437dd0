/*
 * Maps agent violations to notice text and posts desktop notifications for new ones. Handled
 * violation ids persist in defaults. Each refresh merges the incoming ids with the stored list:
 * unseen ones are appended, and some of them are posted. A violation is posted only if it is under
 * an hour old, has text, and fits under the per-refresh cap. Text comes from a fixed table for the
 * light tier, with special cases for the notice tier and tenant_offline.
 */
#include "tenant/violations.h"

#include <chrono>
#include <string>
#include <unordered_set>

#include "async/executor.h"

namespace velbrin::tenant {

namespace {

// Older than this when first seen: recorded, not announced.
constexpr auto kFreshFor = std::chrono::seconds(3600);

struct LightText {
    const char* kind;
    const char* title;
    const char* body;
};

// Kind, title and body for the light-tier kinds that have no special case below.
constexpr LightText kLight[] = {
    {"lan_tampered", "内网隔离被关掉，已自动恢复",
     "如果是 VPN 或防火墙软件改的，可以忽略；反复被关会暂停这一单、人工核对。"},
    {"cap_removed", "限速被撤掉，已自动恢复", "反复被撤会暂停这一单、人工核对。"},
    {"net_disabled", "网络被关掉，已自动恢复", "请不要关闭网络，否则你自己也会连不上这台 Mac。"},
};

}  // namespace

std::optional<std::pair<std::string, std::string>> Violations::text(const AgentStatus::Violation& v) {
    // Any notice-tier violation gets text whatever its kind. The note, if present, replaces the
    // default title.
    if (v.tier == "notice") {
        return std::pair<std::string, std::string>{v.note.value_or("打开了「查找我的 Mac」"),
                                                   "不算违规。建议关掉；租用结束后请在 iCloud 里移除这台设备。"};
    }
    // Tiers other than notice and light never produce a notification.
    if (v.tier != "light") return std::nullopt;
    if (v.kind == "tenant_offline") {
        return std::pair<std::string, std::string>{v.note.value_or("在系统里关机，Mac 离线"),
                                                   "请不要关机，要重启请用「重新启动」。"};
    }
    for (const auto& row : kLight) {
        if (v.kind == row.kind) return std::pair<std::string, std::string>{row.title, row.body};
    }
    return std::nullopt;
}

void ViolationAlerts::notify(const Env& env, const std::vector<AgentStatus::Violation>& violations) {
    // A value that is missing or not a list of strings counts as nothing handled.
    std::vector<std::string> handled = env.defaults->stringList(defaultsKey).value_or(std::vector<std::string>{});
    // The set also drops a repeated id within the same document, so each id is considered once.
    std::unordered_set<std::string> seen(handled.begin(), handled.end());

    std::vector<const AgentStatus::Violation*> fresh;
    for (const auto& v : violations) {
        if (seen.insert(v.id).second) fresh.push_back(&v);
    }
    // With nothing new, authorization is not requested and defaults are not rewritten.
    if (fresh.empty()) return;

    env.notifier->requestAuthorization();
    const auto now = async::now();
    int posted = 0;
    handled.reserve(handled.size() + fresh.size());
    for (const auto* v : fresh) {
        handled.push_back(v->id);
        // Stale, over-cap and textless violations are still recorded as handled. With five fresh
        // ones that all have text, three are posted and all five are recorded.
        if (now - v->at >= kFreshFor || posted >= maxNoticesPerRefresh) continue;
        if (auto text = Violations::text(*v)) {
            ++posted;
            env.notifier->add(sys::NotificationRequest{
                .identifier = "rm-vio-" + v->id, .title = text->first, .body = text->second, .sound = true});
        }
    }
    // The stored list only grows, because nothing is ever removed from it.
    env.defaults->setStringList(defaultsKey, handled);
}

}  // namespace velbrin::tenant

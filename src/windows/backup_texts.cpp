/*
 * Derives the strings of the backup and mount windows from the agent's status. It pulls the mount
 * and backup records out of the model's status, names and describes the disk, and turns routes,
 * times, percentages, amounts and upgrade failures into short labels. Absent records fall back to
 * defaults such as "盘", "直连" or an empty string, so callers can format without checking first.
 */
#include "windows/backup_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"

namespace velbrin::windows {

using tenant::Fmt;

std::optional<LocalMount> localMountOf(const tenant::TenantModel& model) {
    const auto& status = model.status();
    return status ? status->localMount : std::nullopt;
}

std::optional<Backup> backupOf(const std::optional<LocalMount>& lm) {
    return lm ? lm->backup : std::nullopt;
}

std::string diskName(const std::optional<LocalMount>& lm) {
    if (lm && lm->volumeName) return *lm->volumeName;
    if (lm && lm->disk && lm->disk->name) return *lm->disk->name;
    return "盘";
}

std::string diskLine(const std::optional<LocalMount>& lm) {
    const std::string name = diskName(lm);
    if (!lm || !lm->disk || !lm->disk->totalBytes) return name;
    const std::int64_t total = *lm->disk->totalBytes;
    if (lm->disk->usedBytes) {
        return name + " · 可用 " + Fmt::bytes(total - *lm->disk->usedBytes) + "（共 " + Fmt::bytes(total) + "）";
    }
    return name + " · 共 " + Fmt::bytes(total);
}

std::string pathText(const std::optional<std::string>& path) {
    if (path == "relay") return "跨境加速";
    if (path == "direct-ipv6") return "直连 · IPv6";
    if (path == "direct-ipv4") return "直连 · IPv4";
    return "直连";
}

std::string lastBackupText(const std::optional<Backup>& bk) {
    // A success time at or before the clock's zero value counts as no success.
    if (!bk || !bk->lastSuccess || *bk->lastSuccess <= async::WallTime{}) return "";
    return "上次备份 " + Fmt::backupTime(*bk->lastSuccess);
}

std::string percent(std::optional<double> p) {
    if (!p || *p < 0 || !std::isfinite(*p)) return "";
    // Rounds to a whole percent, so 0.995 becomes "100%".
    return std::to_string(static_cast<long long>(std::llround(*p * 100))) + "%";
}

std::string amount(double value) {
    char buf[32];
    // For example, 3.456 gives "3.5" and 12.6 gives "13".
    if (value < 10) {
        std::snprintf(buf, sizeof buf, "%.1f", value);
        return buf;
    }
    return std::to_string(static_cast<long long>(std::llround(value)));
}

std::string progressLine(const std::optional<Backup>& bk, std::optional<double> speed) {
    std::string line;
    // Sent bytes are shown in decimal gigabytes, and the speed in bytes per second is shown in
    // decimal megabytes.
    if (bk && bk->sent) line = "已传 " + amount(static_cast<double>(*bk->sent) / 1e9) + " GB";
    if (speed && *speed > 0 && std::isfinite(*speed)) {
        if (!line.empty()) line += " · ";
        line += amount(*speed / 1e6) + " MB/s";
    }
    return line.empty() ? "正在准备…" : line;
}

std::string upgradeFailText(const std::string& reason) {
    std::string r = reason;
    // Matching ignores case, and the first matching group wins, so a reason that mentions both
    // network and space reads as an interrupted download.
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&r](const char* word) { return r.find(word) != std::string::npos; };
    if (has("download") || has("network")) return "下载中断了";
    if (has("space") || has("storage")) return "磁盘空间不够";
    if (has("not available") || has("unavailable")) return "苹果那边暂时拿不到这个版本";
    return "系统没装上";
}

std::string machineLabel(const tenant::TenantModel& model) {
    std::string label = tenant::HostLabel::text(model);
    return label.empty() ? "这台 Mac" : label;
}

}  // namespace velbrin::windows

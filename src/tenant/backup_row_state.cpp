/*
 * Picks the single backup-row case from the agent's mount record and a backup found on disk. Cases
 * are tested in a fixed order, and the first match wins.
 */
#include "tenant/backup_row_state.h"

#include <string>

namespace velbrin::tenant {

BackupRowState BackupRowState::of(const std::optional<AgentStatus::LocalMount>& lm,
                                  const std::optional<BackupItem>& foundItem) {
    if (!lm) return {off};
    const auto& bk = lm->backup;
    // An enabled backup on a mount whose state is not "mounted" shows paused, whatever its own
    // state; a missing `enabled` counts as off.
    if (bk && bk->enabled.value_or(false)) {
        if (lm->state != "mounted") return {paused};
        const std::string state = bk->state.value_or("");
        if (state == "held") return {held};
        if (state == "checking") return {checking};
        if (state == "running") return {run};
        if (state == "failed") {
            // Failures split by errorCode prefix first, then by substrings of the error text, so
            // the exact wording the agent sends decides between checking, noconn and fail.
            const std::string code = bk->errorCode.value_or("");
            const std::string error = bk->error.value_or("");
            if (code.starts_with("local_")) return {need};
            if (error.find("正在重试") != std::string::npos) return {checking};
            if (error.find("连不上") != std::string::npos) return {noconn};
            return {fail};
        }
        return {bk->lastSuccess ? on : first};
    }
    // With backup not enabled, a found disk backup shows only when no check is running and
    // migration is not done.
    if (bk && bk->state == "checking") return {checking};
    if (lm->migration && lm->migration->state == "done") return {migdone};
    if (foundItem) return {found};
    return {off};
}

std::string_view BackupRowState::name() const {
    switch (key) {
        case paused:
            return "paused";
        case held:
            return "held";
        case checking:
            return "checking";
        case run:
            return "run";
        case need:
            return "need";
        case noconn:
            return "noconn";
        case fail:
            return "fail";
        case first:
            return "first";
        case on:
            return "on";
        case migdone:
            return "migdone";
        case found:
            return "found";
        case off:
            return "off";
    }
    // Reached only for a key value outside the enum.
    return "off";
}

}  // namespace velbrin::tenant

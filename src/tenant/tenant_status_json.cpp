/*
 * Turns the tenant model into one JSON object: the agent status, the load flag, the resource
 * figures, the verification state, the UU flags, the backup list and its time, the found backup,
 * the backup-row key, the host label and the trial flag. Optional times become formatted date-time
 * text or null. The backup-row key comes from the same BackupRowState the tools card uses.
 */
#include "sys/iso8601.h"
#include "tenant/backup_row_state.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"

namespace velbrin::tenant {

namespace {

using nlohmann::json;

json optionalDate(const std::optional<async::WallTime>& t) {
    return t ? json(sys::formatInternetDateTime(*t)) : json(nullptr);
}

}  // namespace

nlohmann::json TenantModel::statusJson() const {
    json backups = json::array();
    for (const auto& item : backups_) backups.push_back(item.toJson());

    json verify = {{"state", verify_.caseName()}};
    // Only the unavailable case carries a message. Every other case serialises as just its state
    // name.
    if (verify_.is(VerifyUI::Case::unavailable)) verify["message"] = verify_.message;

    const auto found = foundBackup();
    // With no status there is no local mount, so the row key is then derived from the found backup
    // alone.
    const std::optional<AgentStatus::LocalMount> localMount = status_ ? status_->localMount : std::nullopt;

    return json{
        {"status", status_ ? status_->toJson() : json(nullptr)},
        {"loaded", loaded_},
        {"res",
         {{"cpu", res_.cpu},
          {"memUsed", res_.memUsed},
          {"memTotal", res_.memTotal},
          {"diskUsed", res_.diskUsed},
          {"diskTotal", res_.diskTotal}}},
        {"verify", std::move(verify)},
        {"appleSignedIn", appleSignedIn_},
        {"uuRunning", uuRunning_},
        {"uuStarting", optionalDate(uuStarting_)},
        {"backups", std::move(backups)},
        {"backupsAt", sys::formatInternetDateTime(backupsAt_)},
        {"foundBackup", found ? found->toJson() : json(nullptr)},
        {"backupRowKey", std::string(BackupRowState::of(localMount, found).name())},
        {"hostLabel", HostLabel::text(*this)},
        {"isTrial", isTrial(*this)},
    };
}

}  // namespace velbrin::tenant

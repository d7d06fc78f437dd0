#include "sys/host_load.h"
#include "tenant/fmt.h"
#include "tenant/tenant_model.h"

namespace velbrin::tenant {

namespace {

const std::optional<std::string>& rentalKind(const TenantModel& model) {
    static const std::optional<std::string> none;
    const auto& status = model.status();
    if (!status || !status->rental) return none;
    return status->rental->kind;
}

}  // namespace

std::string HostLabel::name() {
    return name(Env::process());
}

std::string HostLabel::name(const Env& env) {
    return sys::computerName(env.config.hostRoot);
}

std::string HostLabel::text() {
    return text(TenantModel::shared());
}

std::string HostLabel::text(const TenantModel& model) {
    if (demo) return *demo;
    std::string out = name(model.env());
    const auto& status = model.status();
    if (status && status->city && !status->city->empty()) {
        if (!out.empty()) out += " · ";
        out += *status->city;
    }
    return out;
}

BackupRowState BackupRowState::of(const std::optional<AgentStatus::LocalMount>& lm,
                                  const std::optional<BackupItem>& found) {
    if (!lm) return {"off"};
    const auto& bk = lm->backup;
    if (bk && bk->enabled.value_or(false)) {
        if (lm->state != "mounted") return {"paused"};
        const std::string state = bk->state.value_or("");
        if (state == "held") return {"held"};
        if (state == "checking") return {"checking"};
        if (state == "running") return {"run"};
        if (state == "failed") {
            const std::string code = bk->errorCode.value_or("");
            const std::string error = bk->error.value_or("");
            if (code.starts_with("local_")) return {"need"};
            if (error.find("正在重试") != std::string::npos) return {"checking"};
            if (error.find("连不上") != std::string::npos) return {"noconn"};
            return {"fail"};
        }
        return {bk->lastSuccess ? "on" : "first"};
    }
    if (bk && bk->state == "checking") return {"checking"};
    if (lm->migration && lm->migration->state == "done") return {"migdone"};
    if (found) return {"found"};
    return {"off"};
}

bool isTrial() {
    return isTrial(TenantModel::shared());
}

bool isTrial(const TenantModel& model) {
    return rentalKind(model) == "trial";
}

IdFill idFill() {
    return idFill(TenantModel::shared());
}

IdFill idFill(const TenantModel& model) {
    if (isTrial(model)) return IdFill::idTrial;
    if (rentalKind(model) == "week") return IdFill::idWeek;
    return IdFill::idMonth;
}

void openWeb(const std::string& path) {
    openWeb(Env::process(), path);
}

void openWeb(const Env& env, const std::string& path) {
    if (env.workspace) (void)env.workspace->openUrl(env.config.webOrigin + path);
}

}  // namespace velbrin::tenant

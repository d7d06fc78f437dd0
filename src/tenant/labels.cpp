/*
 * Derives the host label, the lease identity and web links from a TenantModel and its Env; the
 * trial and week checks share one lookup of the rental kind.
 */
#include "tenant/labels.h"

#include "sys/host_load.h"
#include "tenant/tenant_model.h"

namespace velbrin::tenant {

namespace {

const std::optional<std::string>& rentalKind(const TenantModel& model) {
    // The empty static gives a reference that stays valid without a status or rental, and it
    // compares unequal to any kind.
    static const std::optional<std::string> none;
    const auto& status = model.status();
    if (!status || !status->rental) return none;
    return status->rental->kind;
}

}  // namespace

std::string HostLabel::name(const Env& env) {
    return sys::computerName(env.config.hostRoot);
}

std::string HostLabel::text(const TenantModel& model) {
    if (demo) return *demo;
    std::string out = name(model.env());
    const auto& status = model.status();
    if (status && status->city && !status->city->empty()) {
        // The separator goes only between two parts, so a lone city has none.
        if (!out.empty()) out += " · ";
        out += *status->city;
    }
    return out;
}

bool isTrial(const TenantModel& model) {
    return rentalKind(model) == "trial";
}

IdFill idFill(const TenantModel& model) {
    if (isTrial(model)) return IdFill::idTrial;
    if (rentalKind(model) == "week") return IdFill::idWeek;
    return IdFill::idMonth;
}

void openWeb(const Env& env, const std::string& path) {
    if (env.workspace) (void)env.workspace->openUrl(env.config.webOrigin + path);
}

}  // namespace velbrin::tenant

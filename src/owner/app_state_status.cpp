// The support view of the owner state (`velbrin --status`).

#include "owner/app_state.h"

namespace velbrin::owner {

namespace {

using nlohmann::json;

// Empty optionals become JSON null rather than being omitted, so every key appears in the status
// output.
json orNull(const std::optional<std::string>& v) {
    return v ? json(*v) : json(nullptr);
}

// Adds the derived specLine next to the probed fields.
json machineJson(const MachineInfo& m) {
    return {
        {"machineName", m.machineName},
        {"modelId", m.modelId},
        {"chip", m.chip},
        {"cpuCores", m.cpuCores},
        {"memory", m.memory},
        {"diskTotal", m.diskTotal},
        {"diskFree", m.diskFree},
        {"osVersion", m.osVersion},
        {"osBuild", m.osBuild},
        {"serial", m.serial},
        {"activationLock", m.activationLock},
        {"specLine", m.specLine()},
    };
}

json managedJson(const ManagedResult& r) {
    // Both start as empty objects, so a map with no entries prints {} instead of null. Keys are
    // the items' raw values.
    json ok = json::object(), note = json::object();
    for (const auto& [item, value] : r.ok) ok[rawValue(item)] = value;
    for (const auto& [item, text] : r.note) note[rawValue(item)] = text;
    return {{"ok", ok}, {"note", note}, {"alreadyManaged", r.alreadyManaged}, {"ready", r.ready()}};
}

json updateJson(const update::UpdateState& u) {
    // The case name is always present. "version" is added only for available and opened, and
    // "message" only for failed.
    json j = {{"state", u.caseName()}};
    using Case = update::UpdateState::Case;
    if (u.is(Case::available) || u.is(Case::opened)) j["version"] = u.payload;
    if (u.is(Case::failed)) j["message"] = u.payload;
    return j;
}

}  // namespace

// This class's own fields are read directly, skipping the read notes their getters make. All other
// values go through accessor functions. The bind secret appears only as "<set>" or null, and
// bindTask is true while the task is not done.
json AppState::statusJson() const {
    return {
        {"machine", machineJson(machine_)},
        {"machineLoaded", machineLoaded_},
        {"checking", checking_},
        {"managed", managedJson(managed_)},
        {"update", updateJson(update_)},
        {"bound", bound_},
        {"ownerName", orNull(ownerName())},
        {"ownerType", rawValue(ownerType())},
        {"typeChosen", typeChosen()},
        {"ownerAgreed", ownerAgreed()},
        {"hostStatus", hostStatus()},
        {"joinStep", orNull(joinStep())},
        {"joinURL", orNull(joinURL())},
        {"setupStep", caseName(setupStep())},
        {"setupStarted", setupStarted()},
        {"hardwareReported", hardwareReported_},
        {"pickType", rawValue(pickType())},
        {"agreeChecked", agreeChecked()},
        {"backupChecked", backupChecked()},
        {"rentOnlyChecked", rentOnlyChecked()},
        {"setupBusy", setupBusy()},
        {"signedHere", signedHere()},
        {"setupError", orNull(setupError())},
        {"customName", orNull(customName_)},
        {"bindPhase", caseName(bindPhase())},
        {"bindURL", orNull(bindURL())},
        {"bindCode", orNull(bindCode())},
        {"bindSecret", bindSecret() ? json("<set>") : json(nullptr)},
        {"bindTask", !bindTask().done()},
        {"payout", orNull(payout())},
        {"payoutBlocked", payoutBlocked()},
        {"displayName", displayName()},
        {"inSetup", inSetup()},
    };
}

}  // namespace velbrin::owner

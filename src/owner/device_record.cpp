/*
 * Writes the device record's fields through AppState's set, taking values from the server's reply,
 * from setup steps that succeeded, or from gallery staging. AppState's getters read the fields
 * back through record_.
 */
#include "owner/device_record.h"

namespace velbrin::owner {

void AppState::DeviceRecord::apply(const Backend::DeviceMe& me) {
    state_.set(ownerName_, me.ownerName);
    // A missing owner type leaves typeChosen false and the type standard; a raw value that
    // ownerTypeFromRaw cannot map still counts as chosen but shows as standard.
    state_.set(typeChosen_, me.ownerType.has_value());
    state_.set(ownerType_,
               me.ownerType ? ownerTypeFromRaw(*me.ownerType).value_or(OwnerType::standard) : OwnerType::standard);
    // Absent agreement reads as true and absent host status as "unadded"; the join step and link
    // are copied as given, so an absent one clears the stored value.
    state_.set(ownerAgreed_, me.ownerAgreed.value_or(true));
    state_.set(hostStatus_, me.hostStatus.value_or("unadded"));
    state_.set(joinStep_, me.joinStep);
    state_.set(joinURL_, me.joinUrl);
}

void AppState::DeviceRecord::agreed() {
    state_.set(ownerAgreed_, true);
}

void AppState::DeviceRecord::typeChosen(OwnerType type) {
    state_.set(ownerType_, type);
    state_.set(typeChosen_, true);
}

void AppState::DeviceRecord::joining(std::string url) {
    state_.set(joinURL_, std::move(url));
    state_.set(hostStatus_, "joining");
    // Starting a join sets the host status to "joining" and the join step to "account", alongside
    // the link the server returned.
    state_.set(joinStep_, std::string("account"));
}

void AppState::DeviceRecord::stage(const Staging& s) {
    if (s.typeChosen) state_.set(typeChosen_, *s.typeChosen);
    if (s.ownerType) state_.set(ownerType_, *s.ownerType);
    if (s.ownerAgreed) state_.set(ownerAgreed_, *s.ownerAgreed);
    if (s.hostStatus) state_.set(hostStatus_, *s.hostStatus);
    if (s.joinStep) state_.set(joinStep_, s.joinStep);
    if (s.joinURL) state_.set(joinURL_, s.joinURL);
}

// AppState's record fields are its record part's.
const std::optional<std::string>& AppState::ownerName() const {
    return record_->ownerName();
}
OwnerType AppState::ownerType() const {
    return record_->ownerType();
}
bool AppState::typeChosen() const {
    return record_->typeChosen();
}
bool AppState::ownerAgreed() const {
    return record_->ownerAgreed();
}
const std::string& AppState::hostStatus() const {
    return record_->hostStatus();
}
const std::optional<std::string>& AppState::joinStep() const {
    return record_->joinStep();
}
const std::optional<std::string>& AppState::joinURL() const {
    return record_->joinURL();
}

}  // namespace velbrin::owner

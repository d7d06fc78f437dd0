#pragma once

// The device record part of AppState: what the platform's record of this
// device says (owner, owner type, agreement, host status, the managed join's
// step and link), as last read or as the setup steps changed it. Its fields
// are fields of the AppState that holds it (the pages observe that one object).

#include <optional>
#include <string>

#include "owner/app_state.h"
#include "owner/backend.h"
#include "owner/owner_types.h"

namespace velbrin::owner {

class AppState::DeviceRecord {
public:
    explicit DeviceRecord(AppState& state) : state_(state) {}

    [[nodiscard]] const std::optional<std::string>& ownerName() const { return state_.read(ownerName_); }
    [[nodiscard]] OwnerType ownerType() const { return state_.read(ownerType_); }
    [[nodiscard]] bool typeChosen() const { return state_.read(typeChosen_); }
    [[nodiscard]] bool ownerAgreed() const { return state_.read(ownerAgreed_); }
    [[nodiscard]] const std::string& hostStatus() const { return state_.read(hostStatus_); }
    [[nodiscard]] const std::optional<std::string>& joinStep() const { return state_.read(joinStep_); }
    [[nodiscard]] const std::optional<std::string>& joinURL() const { return state_.read(joinURL_); }

    // The server's record, as read.
    void apply(const Backend::DeviceMe& me);
    // What the setup steps change once the server has taken them.
    void agreed();
    void typeChosen(OwnerType type);
    void joining(std::string url);
    // The gallery's staged values (unset members leave their fields alone).
    void stage(const Staging& s);

private:
    AppState& state_;
    std::optional<std::string> ownerName_;
    OwnerType ownerType_ = OwnerType::standard;
    bool typeChosen_ = false;
    bool ownerAgreed_ = false;
    std::string hostStatus_ = "unadded";
    std::optional<std::string> joinStep_;
    std::optional<std::string> joinURL_;
};

}  // namespace velbrin::owner

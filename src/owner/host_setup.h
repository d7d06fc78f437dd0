#pragma once

// The host setup part of AppState: the add-host steps (the agreement, the
// host type, the conditions, the erase confirmation), what the owner ticked
// and picked on them, the server operations that move them on, and the payout
// account the managed join waits for. Its fields are fields of the AppState
// that holds it (the pages observe that one object); it reaches the rest of
// the state (the binding, the device record) through it.

#include <optional>
#include <string>

#include "async/task.h"
#include "owner/app_state.h"
#include "owner/owner_types.h"

namespace velbrin::owner {

class AppState::HostSetup {
public:
    explicit HostSetup(AppState& state) : state_(state) {}

    [[nodiscard]] SetupStep step() const { return state_.read(step_); }
    [[nodiscard]] bool started() const { return state_.read(started_); }
    [[nodiscard]] OwnerType pickType() const { return state_.read(pickType_); }
    [[nodiscard]] bool agreeChecked() const { return state_.read(agreeChecked_); }
    [[nodiscard]] bool backupChecked() const { return state_.read(backupChecked_); }
    [[nodiscard]] bool rentOnlyChecked() const { return state_.read(rentOnlyChecked_); }
    [[nodiscard]] bool busy() const { return state_.read(busy_); }
    [[nodiscard]] bool signedHere() const { return state_.read(signedHere_); }
    [[nodiscard]] const std::optional<std::string>& error() const { return state_.read(error_); }
    [[nodiscard]] const std::optional<std::string>& payout() const { return state_.read(payout_); }
    [[nodiscard]] bool payoutBlocked() const { return state_.read(payoutBlocked_); }

    // Inputs the pages write.
    void setStep(SetupStep s) { state_.set(step_, s); }
    void setPickType(OwnerType t) { state_.set(pickType_, t); }
    void setAgreeChecked(bool v) { state_.set(agreeChecked_, v); }
    void setBackupChecked(bool v) { state_.set(backupChecked_, v); }
    void setRentOnlyChecked(bool v) { state_.set(rentOnlyChecked_, v); }
    void setPayoutBlocked(bool v) { state_.set(payoutBlocked_, v); }

    // The first device record read after a binding chooses the step to start
    // on; later reads leave the step where the owner is.
    void begin();
    // Reads the payout account while the machine is bound, not added yet and
    // the account not known usable. A failed read keeps the last value.
    async::Task<void> refreshPayout();

    // The three server operations: nothing without a credential; otherwise
    // busy from the call on until the task ends or is dropped.
    async::Task<void> agreeOwner();
    async::Task<void> chooseType();
    async::Task<void> startManagedJoin();
    void openEraseAssistant();
    // Forgets the binding here (the server is not told) and starts a new session.
    void cancel();

    // The gallery's staged values (unset members leave their fields alone).
    void stage(const Staging& s);

private:
    class BusyMark;
    using SetupTask = async::Task<void> (HostSetup::*)(std::string secret, BusyMark busy);
    async::Task<void> setupOperation(SetupTask task);
    static async::Task<void> nothing();
    async::Task<void> agreeOwnerTask(std::string secret, BusyMark busy);
    async::Task<void> chooseTypeTask(std::string secret, BusyMark busy);
    async::Task<void> startManagedJoinTask(std::string secret, BusyMark busy);
    [[nodiscard]] SetupStep startingStep() const;

    AppState& state_;
    SetupStep step_ = SetupStep::sign;
    bool started_ = false;
    OwnerType pickType_ = OwnerType::managed;
    bool agreeChecked_ = false;
    bool backupChecked_ = false;
    bool rentOnlyChecked_ = false;
    bool busy_ = false;
    bool signedHere_ = false;
    std::optional<std::string> error_;
    std::optional<std::string> payout_;
    bool payoutBlocked_ = false;
};

}  // namespace velbrin::owner

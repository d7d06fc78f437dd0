#pragma once

// The owner side of the program: what this machine is, what the platform
// knows about it, and the progress of binding and of adding it as a host.
// Views read the fields and write a few inputs; the operations change the
// rest. Everything runs on the main thread; probes and checks run on workers
// and only their results are stored here. An equal write notifies nobody.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "async/observable.h"
#include "async/spawn.h"
#include "async/task.h"
#include "owner/machine_info.h"
#include "owner/managed_checks.h"
#include "owner/owner_types.h"
#include "owner/update_state.h"
#include "sys/env.h"

namespace velbrin::owner {

// The generic failure text of the setup operations.
inline constexpr const char* kSetupFailedText = "没有成功，请检查网络后再试。";

class AppState : public async::Observable {
public:
    // Reads the credential, the saved custom name and whether the local
    // agent's program is installed. `env` must outlive the object.
    explicit AppState(Env& env);
    ~AppState() override;

    // The process's instance, built on first use from Env::process(); it is
    // never destroyed (tasks may still hold it while the process ends).
    static AppState& shared();

    // Stored fields. Every getter notes its read, so a host rebuilds a view
    // only when a field that view read changed.
    //
    // The machine as probed. Its free disk space moves on every refresh and
    // no page shows it (the support status reads it): a change of that alone
    // does not count as a change of `machine` for the views.
    [[nodiscard]] const MachineInfo& machine() const { return read(machine_); }
    [[nodiscard]] bool machineLoaded() const { return read(machineLoaded_); }
    [[nodiscard]] bool checking() const { return read(checking_); }
    [[nodiscard]] const ManagedResult& managed() const { return read(managed_); }
    [[nodiscard]] const update::UpdateState& update() const { return read(update_); }
    [[nodiscard]] bool bound() const { return read(bound_); }
    [[nodiscard]] const std::optional<std::string>& ownerName() const;
    [[nodiscard]] OwnerType ownerType() const;
    [[nodiscard]] bool typeChosen() const;
    [[nodiscard]] bool ownerAgreed() const;
    [[nodiscard]] const std::string& hostStatus() const;
    [[nodiscard]] const std::optional<std::string>& joinStep() const;
    [[nodiscard]] const std::optional<std::string>& joinURL() const;
    [[nodiscard]] SetupStep setupStep() const;
    [[nodiscard]] bool setupStarted() const;
    [[nodiscard]] bool hardwareReported() const { return read(hardwareReported_); }
    [[nodiscard]] OwnerType pickType() const;
    [[nodiscard]] bool agreeChecked() const;
    [[nodiscard]] bool backupChecked() const;
    [[nodiscard]] bool rentOnlyChecked() const;
    [[nodiscard]] bool setupBusy() const;
    [[nodiscard]] bool signedHere() const;
    [[nodiscard]] const std::optional<std::string>& setupError() const;
    [[nodiscard]] const std::optional<std::string>& customName() const { return read(customName_); }
    [[nodiscard]] BindPhase bindPhase() const;
    [[nodiscard]] const std::optional<std::string>& bindURL() const;
    [[nodiscard]] const std::optional<std::string>& bindCode() const;
    [[nodiscard]] const std::optional<std::string>& bindSecret() const;
    [[nodiscard]] const async::ScopedTask& bindTask() const;
    [[nodiscard]] const std::optional<std::string>& payout() const;
    [[nodiscard]] bool payoutBlocked() const;

    // Derived.
    [[nodiscard]] bool inSetup() const { return bound() && hostStatus() != "managed"; }
    [[nodiscard]] std::string displayName() const;

    // Inputs the views write.
    void setPickType(OwnerType t);
    void setAgreeChecked(bool v);
    void setBackupChecked(bool v);
    void setRentOnlyChecked(bool v);
    void setSetupStep(SetupStep s);
    void setPayoutBlocked(bool v);
    void setUpdate(update::UpdateState u) { set(update_, std::move(u)); }
    // Stored under the defaults key "machineName"; no value removes the key.
    void setCustomName(std::optional<std::string> name);

    // Probe, device record, payout status and the managed-hosting checks, in
    // that order. Reports nothing: a part whose fetch fails keeps its values.
    async::Task<void> refresh();
    // Reads the device record. A 401 removes the rejected credential.
    async::Task<void> loadDevice();

    // Binding: a bind session shown as a QR code and polled until the phone
    // confirms it. startBinding cancels the session running before; in the
    // gallery mode it does nothing.
    void startBinding();
    void stopBinding();
    async::Task<void> pollBinding(std::string code, std::string secret, std::int64_t expiresIn);

    // Adding the machine as a host. The three server operations do nothing
    // without a credential; otherwise they set `setupBusy` (and clear
    // `setupError`) when called, before their task runs, clear `setupBusy`
    // when the task ends or is dropped, and report a failure in `setupError`.
    async::Task<void> agreeOwner();
    async::Task<void> chooseType();
    async::Task<void> startManagedJoin();
    // Tells the server (without waiting) and opens the system's erase assistant.
    void openEraseAssistant();
    // Forgets the binding here (the server is not told) and starts a new session.
    void cancelSetup();

    // Every field by its name, plus displayName, inSetup and managed.ready;
    // the bind secret only as "<set>", the credential never.
    [[nodiscard]] nlohmann::json statusJson() const;

    // Named demonstration states for the gallery; the running program never
    // stages anything. Unset members leave their fields alone.
    struct Staging {
        std::optional<bool> bound, typeChosen, ownerAgreed, agreeChecked, signedHere, backupChecked, alreadyManaged;
        std::optional<bool> rentOnlyChecked, setupBusy, checking, payoutBlocked;
        std::optional<std::string> setupError, payout;
        std::optional<ManagedResult> managed;  // its alreadyManaged yields to the member above
        std::optional<MachineInfo> machine;
        std::optional<OwnerType> ownerType;
        std::optional<std::string> hostStatus, bindURL, joinStep, joinURL;
        std::optional<BindPhase> bindPhase;
        std::optional<SetupStep> setupStep;
    };
    void stage(const Staging& s);

private:
    void storeMachine(MachineInfo probed);

    Env& env_;

    MachineInfo machine_;
    bool machineLoaded_ = false;
    bool checking_ = false;
    ManagedResult managed_;
    update::UpdateState update_;
    bool bound_ = false;
    bool hardwareReported_ = false;
    std::optional<std::string> customName_;

    class DeviceRecord;
    std::unique_ptr<DeviceRecord> record_;
    // Before the binding, whose record load derives the starting step.
    class HostSetup;
    std::unique_ptr<HostSetup> setup_;
    // Last, so its tasks are cancelled before any field they write goes away.
    class Binding;
    std::unique_ptr<Binding> binding_;
};

}  // namespace velbrin::owner

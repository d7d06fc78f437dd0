/*
 * Implements AppState's construction, its process-wide instance, the display name, machine
 * storage, the custom name, the refresh and device-load tasks, and gallery staging. The
 * constructor reads the agent program's presence, the saved name and whether a credential exists,
 * all synchronously. refresh runs the probe, the device load, the payout refresh and the managed
 * checks in sequence, each awaiting the one before. loadDevice is also spawned by a confirmed
 * binding, and it ends by starting the host setup. Every write goes through set or changed, so
 * observers hear only of real changes.
 */
#include "owner/app_state.h"

#include "owner/backend.h"
#include "owner/binding.h"
#include "owner/device_credential.h"
#include "owner/device_record.h"
#include "owner/host_setup.h"
#include "owner/on_exit.h"
#include "sys/files.h"

namespace velbrin::owner {

namespace {

constexpr const char* kCustomNameKey = "machineName";
// The local agent's program; the platform installs it on machines it manages.
constexpr const char* kAgentProgram = "Library/Application Support/Velbrin/velbrin-agent";

}  // namespace

AppState::AppState(Env& env)
    : env_(env),
      record_(std::make_unique<DeviceRecord>(*this)),
      setup_(std::make_unique<HostSetup>(*this)),
      binding_(std::make_unique<Binding>(*this)) {
    managed_.alreadyManaged = sys::Files::exists(env.config.hostRoot / kAgentProgram);
    if (env.defaults) customName_ = env.defaults->string(kCustomNameKey);
    // Only the credential's presence counts here; loadDevice later asks the server whether it is
    // still accepted.
    bound_ = DeviceCredential::load(env).has_value();
    trackReads();
}

AppState::~AppState() = default;

AppState& AppState::shared() {
    static AppState* state = new AppState(Env::process());
    return *state;
}

std::string AppState::displayName() const {
    if (customName()) return *customName();
    return "我的 " + machine().machineName;
}

void AppState::storeMachine(MachineInfo probed) {
    // Example: a new probe that differs from the stored machine only in diskFree. freeMoved is the
    // old machine with the new free space, which equals the probe. onlyFree is then true, and only
    // diskFree is reported as changed.
    if (probed == machine_) return;
    MachineInfo freeMoved = machine_;
    freeMoved.diskFree = probed.diskFree;
    const bool onlyFree = freeMoved == probed;
    machine_ = std::move(probed);
    // Told as a change of the free space alone, which no view reads.
    changed(onlyFree ? static_cast<const void*>(&machine_.diskFree) : &machine_);
}

void AppState::setCustomName(std::optional<std::string> name) {
    if (env_.defaults) {
        if (name) {
            env_.defaults->setString(kCustomNameKey, *name);
        } else {
            env_.defaults->remove(kCustomNameKey);
        }
    }
    set(customName_, std::move(name));
}

async::Task<void> AppState::refresh() {
    // The machine is stored before machineLoaded_ turns true, so a reader who sees machineLoaded
    // also sees the probed machine.
    storeMachine(co_await MachineInfo::load(env_));
    set(machineLoaded_, true);

    co_await loadDevice();
    co_await setup_->refreshPayout();

    set(checking_, true);
    // Frame destruction runs OnExit, so checking_ is cleared even when the tree is cancelled
    // during runAll.
    OnExit checked([this] { set(checking_, false); });
    ManagedResult result = co_await ManagedChecks::runAll(env_, machine_);
    set(managed_, std::move(result));
}

async::Task<void> AppState::loadDevice() {
    auto credential = DeviceCredential::load(env_);
    if (!credential) {
        set(bound_, false);
        co_return;
    }
    auto answer = co_await Backend::me(env_, *credential);
    if (!answer) {
        // Only the secret the server rejected is removed: a binding confirmed
        // while this request was in flight has stored a new one.
        if (answer.failure().isUnauthorized() && DeviceCredential::load(env_) == credential) {
            DeviceCredential::remove(env_);
            set(bound_, false);
        }
        co_return;
    }

    const Backend::DeviceMe& me = answer.value();
    set(bound_, true);
    record_->apply(me);

    // Skipped while no machine has been probed or its chip is empty. A later loadDevice in the
    // same run can still send the report.
    if (!hardwareReported_ && machineLoaded_ && !machine_.chip.empty()) {
        // Marked first: a failed report is not retried in this run.
        set(hardwareReported_, true);
        (void)co_await Backend::reportHardware(env_, machine_, *credential);
    }

    // Reached only after the server accepted the credential; every failure path above returns
    // before the setup begins.
    setup_->begin();
}

void AppState::stage(const Staging& s) {
    if (s.bound) set(bound_, *s.bound);
    record_->stage(s);
    setup_->stage(s);
    binding_->stage(s.bindURL, s.bindPhase);
    if (s.checking) set(checking_, *s.checking);
    if (s.machine) storeMachine(*s.machine);
    // A staged managed result keeps the current alreadyManaged. A staged alreadyManaged is then
    // applied below, so it wins whenever both are given.
    if (s.managed) {
        ManagedResult m = *s.managed;
        m.alreadyManaged = managed_.alreadyManaged;
        set(managed_, std::move(m));
    }
    if (s.alreadyManaged && managed_.alreadyManaged != *s.alreadyManaged) {
        ManagedResult m = managed_;
        m.alreadyManaged = *s.alreadyManaged;
        set(managed_, std::move(m));
    }
}

}  // namespace velbrin::owner

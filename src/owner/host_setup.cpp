// Adding the machine as a host: the owner agreement, the host type, the
// managed-hosting join, the erase, and giving up.

#include "owner/host_setup.h"

#include <utility>

#include "async/spawn.h"
#include "owner/backend.h"
#include "owner/device_credential.h"
#include "owner/device_record.h"

namespace velbrin::owner {

namespace {

constexpr const char* kEraseAssistant = "/System/Library/CoreServices/Erase Assistant.app";

async::Task<void> sendEraseOpened(const Env& env, std::string secret) {
    (void)co_await Backend::eraseOpened(env, std::move(secret));  // the outcome is never shown
}

}  // namespace

// Marks the setup busy from the call on and clears the mark when the task's
// frame lets it go: at the end of the task, when it is cancelled, or when the
// task is dropped before it ever ran (the mark is one of its parameters).
class AppState::HostSetup::BusyMark {
public:
    explicit BusyMark(HostSetup& setup) : setup_(&setup) {
        setup.state_.set(setup.busy_, true);
        setup.state_.set(setup.error_, std::nullopt);
    }
    BusyMark(BusyMark&& other) noexcept : setup_(std::exchange(other.setup_, nullptr)) {}
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;
    BusyMark& operator=(BusyMark&&) = delete;
    ~BusyMark() {
        if (setup_) setup_->state_.set(setup_->busy_, false);
    }

private:
    HostSetup* setup_;
};

void AppState::HostSetup::begin() {
    if (started_) return;
    state_.set(started_, true);
    state_.set(step_, startingStep());
}

SetupStep AppState::HostSetup::startingStep() const {
    const DeviceRecord& record = *state_.record_;
    if (!record.ownerAgreed()) return SetupStep::sign;
    if (!record.typeChosen()) return SetupStep::type;
    if (record.ownerType() == OwnerType::managed) return SetupStep::conditions;
    return SetupStep::type;  // a standard or direct owner chooses again
}

async::Task<void> AppState::HostSetup::refreshPayout() {
    if (!state_.bound_ || state_.record_->hostStatus() != "unadded" || payout_ == "active") co_return;
    auto credential = DeviceCredential::load(state_.env_);
    if (!credential) co_return;
    auto status = co_await Backend::payoutStatus(state_.env_, *credential);
    if (status && status.value()) {
        state_.set(payout_, status.value());
        if (*status.value() == "active" && payoutBlocked_) state_.set(payoutBlocked_, false);
    }
}

// The one opening of the three server operations: nothing without a
// credential; otherwise the setup is busy from the call on, and the task is
// given the secret and the mark.
async::Task<void> AppState::HostSetup::setupOperation(SetupTask task) {
    auto credential = DeviceCredential::load(state_.env_);
    if (!credential) return nothing();
    return (this->*task)(std::move(*credential), BusyMark(*this));
}

async::Task<void> AppState::HostSetup::agreeOwner() {
    return setupOperation(&HostSetup::agreeOwnerTask);
}

async::Task<void> AppState::HostSetup::chooseType() {
    return setupOperation(&HostSetup::chooseTypeTask);
}

async::Task<void> AppState::HostSetup::startManagedJoin() {
    return setupOperation(&HostSetup::startManagedJoinTask);
}

async::Task<void> AppState::HostSetup::nothing() {
    co_return;
}

async::Task<void> AppState::HostSetup::agreeOwnerTask(std::string secret, BusyMark busy) {
    const BusyMark held = std::move(busy);
    auto result = co_await Backend::agreeOwner(state_.env_, std::move(secret));
    if (!result) {
        state_.set(error_, std::string(kSetupFailedText));
        co_return;
    }
    state_.record_->agreed();
    state_.set(signedHere_, true);
    state_.set(step_, SetupStep::type);
}

async::Task<void> AppState::HostSetup::chooseTypeTask(std::string secret, BusyMark busy) {
    const BusyMark held = std::move(busy);
    auto result = co_await Backend::setOwnerType(state_.env_, pickType_, std::move(secret));
    if (!result) {
        state_.set(error_, std::string(kSetupFailedText));
        co_return;
    }
    // The selection as it is now; the conditions page decides what a
    // standard or direct owner sees there.
    state_.record_->typeChosen(pickType_);
    state_.set(step_, SetupStep::conditions);
}

async::Task<void> AppState::HostSetup::startManagedJoinTask(std::string secret, BusyMark busy) {
    const BusyMark held = std::move(busy);
    auto result = co_await Backend::startManagedJoin(state_.env_, secret);
    if (result) {
        state_.record_->joining(result.value());
        co_return;
    }
    if (!result.failure().isServer(409)) {
        state_.set(error_, std::string(kSetupFailedText));
        co_return;
    }
    // 409: the server refuses the join for want of a usable payout account,
    // unless the account is active, in which case the cause is something else.
    auto payout = co_await Backend::payoutStatus(state_.env_, std::move(secret));
    state_.set(payout_, payout ? payout.value() : std::nullopt);
    if (payout_ == "active") {
        state_.set(error_, std::string(kSetupFailedText));
    } else {
        state_.set(payoutBlocked_, true);
    }
}

void AppState::HostSetup::openEraseAssistant() {
    // Not awaited, and not tied to this object: the notice needs only the Env.
    const Env& env = state_.env_;
    if (auto credential = DeviceCredential::load(env)) (void)async::spawn(sendEraseOpened(env, *credential));
    if (env.workspace) (void)env.workspace->openApplication(kEraseAssistant);
}

void AppState::HostSetup::cancel() {
    DeviceCredential::remove(state_.env_);
    state_.set(state_.bound_, false);
    state_.set(started_, false);
    state_.startBinding();
}

void AppState::HostSetup::stage(const Staging& s) {
    if (s.setupStep) state_.set(step_, *s.setupStep);
    if (s.agreeChecked) state_.set(agreeChecked_, *s.agreeChecked);
    if (s.signedHere) state_.set(signedHere_, *s.signedHere);
    if (s.backupChecked) state_.set(backupChecked_, *s.backupChecked);
    if (s.rentOnlyChecked) state_.set(rentOnlyChecked_, *s.rentOnlyChecked);
    if (s.setupBusy) state_.set(busy_, *s.setupBusy);
    if (s.payoutBlocked) state_.set(payoutBlocked_, *s.payoutBlocked);
    if (s.setupError) state_.set(error_, s.setupError);
    if (s.payout) state_.set(payout_, s.payout);
}

// AppState's setup fields and operations are its setup part's.
SetupStep AppState::setupStep() const {
    return setup_->step();
}
bool AppState::setupStarted() const {
    return setup_->started();
}
OwnerType AppState::pickType() const {
    return setup_->pickType();
}
bool AppState::agreeChecked() const {
    return setup_->agreeChecked();
}
bool AppState::backupChecked() const {
    return setup_->backupChecked();
}
bool AppState::rentOnlyChecked() const {
    return setup_->rentOnlyChecked();
}
bool AppState::setupBusy() const {
    return setup_->busy();
}
bool AppState::signedHere() const {
    return setup_->signedHere();
}
const std::optional<std::string>& AppState::setupError() const {
    return setup_->error();
}
const std::optional<std::string>& AppState::payout() const {
    return setup_->payout();
}
bool AppState::payoutBlocked() const {
    return setup_->payoutBlocked();
}
void AppState::setSetupStep(SetupStep s) {
    setup_->setStep(s);
}
void AppState::setPickType(OwnerType t) {
    setup_->setPickType(t);
}
void AppState::setAgreeChecked(bool v) {
    setup_->setAgreeChecked(v);
}
void AppState::setBackupChecked(bool v) {
    setup_->setBackupChecked(v);
}
void AppState::setRentOnlyChecked(bool v) {
    setup_->setRentOnlyChecked(v);
}
void AppState::setPayoutBlocked(bool v) {
    setup_->setPayoutBlocked(v);
}
async::Task<void> AppState::agreeOwner() {
    return setup_->agreeOwner();
}
async::Task<void> AppState::chooseType() {
    return setup_->chooseType();
}
async::Task<void> AppState::startManagedJoin() {
    return setup_->startManagedJoin();
}
void AppState::openEraseAssistant() {
    setup_->openEraseAssistant();
}
void AppState::cancelSetup() {
    setup_->cancel();
}

}  // namespace velbrin::owner

// Adding the machine as a host: the owner agreement, the host type, the
// managed-hosting join, the erase, and giving up.

#include <utility>

#include "owner/app_state.h"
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
class AppState::BusyMark {
public:
    explicit BusyMark(AppState& state) : state_(&state) {
        state.set(state.setupBusy_, true);
        state.set(state.setupError_, std::nullopt);
    }
    BusyMark(BusyMark&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;
    BusyMark& operator=(BusyMark&&) = delete;
    ~BusyMark() {
        if (state_) state_->set(state_->setupBusy_, false);
    }

private:
    AppState* state_;
};

// The one opening of the three server operations: nothing without a
// credential; otherwise the setup is busy from the call on, and the task is
// given the secret and the mark.
async::Task<void> AppState::setupOperation(SetupTask task) {
    auto credential = DeviceCredential::load(env_);
    if (!credential) return nothing();
    return (this->*task)(std::move(*credential), BusyMark(*this));
}

async::Task<void> AppState::agreeOwner() {
    return setupOperation(&AppState::agreeOwnerTask);
}

async::Task<void> AppState::chooseType() {
    return setupOperation(&AppState::chooseTypeTask);
}

async::Task<void> AppState::startManagedJoin() {
    return setupOperation(&AppState::startManagedJoinTask);
}

async::Task<void> AppState::nothing() {
    co_return;
}

async::Task<void> AppState::agreeOwnerTask(std::string secret, BusyMark busy) {
    const BusyMark held = std::move(busy);
    auto result = co_await Backend::agreeOwner(env_, std::move(secret));
    if (!result) {
        set(setupError_, std::string(kSetupFailedText));
        co_return;
    }
    record_->agreed();
    set(signedHere_, true);
    set(setupStep_, SetupStep::type);
}

async::Task<void> AppState::chooseTypeTask(std::string secret, BusyMark busy) {
    const BusyMark held = std::move(busy);
    auto result = co_await Backend::setOwnerType(env_, pickType_, std::move(secret));
    if (!result) {
        set(setupError_, std::string(kSetupFailedText));
        co_return;
    }
    // The selection as it is now; the conditions page decides what a
    // standard or direct owner sees there.
    record_->typeChosen(pickType_);
    set(setupStep_, SetupStep::conditions);
}

async::Task<void> AppState::startManagedJoinTask(std::string secret, BusyMark busy) {
    const BusyMark held = std::move(busy);
    auto result = co_await Backend::startManagedJoin(env_, secret);
    if (result) {
        record_->joining(result.value());
        co_return;
    }
    if (!result.failure().isServer(409)) {
        set(setupError_, std::string(kSetupFailedText));
        co_return;
    }
    // 409: the server refuses the join for want of a usable payout account,
    // unless the account is active, in which case the cause is something else.
    auto payout = co_await Backend::payoutStatus(env_, std::move(secret));
    set(payout_, payout ? payout.value() : std::nullopt);
    if (payout_ == "active") {
        set(setupError_, std::string(kSetupFailedText));
    } else {
        set(payoutBlocked_, true);
    }
}

void AppState::openEraseAssistant() {
    // Not awaited, and not tied to this object: the notice needs only the Env.
    if (auto credential = DeviceCredential::load(env_)) (void)async::spawn(sendEraseOpened(env_, *credential));
    if (env_.workspace) (void)env_.workspace->openApplication(kEraseAssistant);
}

void AppState::cancelSetup() {
    DeviceCredential::remove(env_);
    set(bound_, false);
    set(setupStarted_, false);
    startBinding();
}

}  // namespace velbrin::owner

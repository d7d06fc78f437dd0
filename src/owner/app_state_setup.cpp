// Adding the machine as a host: the owner agreement, the host type, the
// managed-hosting join, the erase, and giving up.

#include "owner/app_state.h"
#include "owner/backend.h"
#include "owner/device_credential.h"
#include "owner/on_exit.h"

namespace velbrin::owner {

namespace {

constexpr const char* kEraseAssistant = "/System/Library/CoreServices/Erase Assistant.app";

async::Task<void> sendEraseOpened(const Env& env, std::string secret) {
    (void)co_await Backend::eraseOpened(env, std::move(secret));  // the outcome is never shown
}

}  // namespace

async::Task<void> AppState::agreeOwner() {
    auto credential = DeviceCredential::load(env_);
    if (!credential) co_return;
    set(setupBusy_, true);
    set(setupError_, std::nullopt);
    OnExit idle([this] { set(setupBusy_, false); });

    auto result = co_await Backend::agreeOwner(env_, *credential);
    if (!result) {
        set(setupError_, std::string(kSetupFailedText));
        co_return;
    }
    set(ownerAgreed_, true);
    set(signedHere_, true);
    set(setupStep_, SetupStep::type);
}

async::Task<void> AppState::chooseType() {
    auto credential = DeviceCredential::load(env_);
    if (!credential) co_return;
    set(setupBusy_, true);
    set(setupError_, std::nullopt);
    OnExit idle([this] { set(setupBusy_, false); });

    auto result = co_await Backend::setOwnerType(env_, pickType_, *credential);
    if (!result) {
        set(setupError_, std::string(kSetupFailedText));
        co_return;
    }
    // The selection as it is now; the conditions page decides what a
    // standard or direct owner sees there.
    set(ownerType_, pickType_);
    set(typeChosen_, true);
    set(setupStep_, SetupStep::conditions);
}

async::Task<void> AppState::startManagedJoin() {
    auto credential = DeviceCredential::load(env_);
    if (!credential) co_return;
    set(setupBusy_, true);
    set(setupError_, std::nullopt);
    OnExit idle([this] { set(setupBusy_, false); });

    auto result = co_await Backend::startManagedJoin(env_, *credential);
    if (result) {
        set(joinURL_, result.value());
        set(hostStatus_, "joining");
        set(joinStep_, std::string("account"));
        co_return;
    }
    if (!result.failure().isServer(409)) {
        set(setupError_, std::string(kSetupFailedText));
        co_return;
    }
    // 409: the server refuses the join for want of a usable payout account,
    // unless the account is active, in which case the cause is something else.
    auto payout = co_await Backend::payoutStatus(env_, *credential);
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

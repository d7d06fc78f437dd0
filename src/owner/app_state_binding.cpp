// Binding: a bind session per QR code, polled every 2 seconds until the
// phone confirms it, rejects it, or it runs out.

#include <algorithm>
#include <chrono>

#include "async/executor.h"
#include "async/sleep.h"
#include "owner/app_state.h"
#include "owner/backend.h"
#include "owner/device_credential.h"

namespace velbrin::owner {

namespace {

constexpr double kPollSeconds = 2;
constexpr std::int64_t kDeadlineGraceSeconds = 5;
// Keeps a wild `expiresIn` from overflowing the clock arithmetic (about 30 years).
constexpr std::int64_t kMaxExpiresIn = std::int64_t{1} << 30;

}  // namespace

void AppState::startBinding() {
    if (env_.config.galleryMode) return;
    bindTask_.cancel();
    set(bindPhase_, BindPhase::starting);
    set(bindURL_, std::nullopt);
    bindTask_ = async::spawn(bindingSession());
}

void AppState::stopBinding() {
    bindTask_.cancel();
    bindTask_ = async::ScopedTask();
}

// A cancelled session is ended at its waiting point and never resumes, so
// nothing below a wait runs for it.
async::Task<void> AppState::bindingSession() {
    if (!machineLoaded_) {
        MachineInfo probed = co_await MachineInfo::load(env_);
        storeMachine(std::move(probed));
        set(machineLoaded_, true);
    }
    auto secret = DeviceCredential::newSecret();
    if (!secret) {
        set(bindPhase_, BindPhase::failed);
        co_return;
    }
    auto session = co_await Backend::createBindSession(env_, machine_, displayName(), *secret);
    if (!session) {
        set(bindPhase_, BindPhase::failed);
        co_return;
    }
    Backend::BindSession s = std::move(session).value();
    set(bindCode_, s.code);
    set(bindSecret_, *secret);
    set(bindURL_, s.url);
    set(bindPhase_, BindPhase::waitingScan);
    co_await pollBinding(s.code, *secret, s.expiresIn);
}

async::Task<void> AppState::pollBinding(std::string code, std::string secret, std::int64_t expiresIn) {
    const std::int64_t lifetime = std::clamp(expiresIn, -kMaxExpiresIn, kMaxExpiresIn) + kDeadlineGraceSeconds;
    const async::WallTime deadline = async::now() + std::chrono::seconds(lifetime);
    for (;;) {
        co_await async::sleep(kPollSeconds);
        auto answer = co_await Backend::bindStatus(env_, code, secret);
        // Any failure, a 401 included, is just another "not yet".
        const std::string status = answer ? answer.value() : "unknown";
        if (status == "scanned") {
            set(bindPhase_, BindPhase::scanned);
        } else if (status == "confirmed") {
            // A binding whose secret could not be stored is not a binding:
            // the page says so instead of waiting for a device that never loads.
            if (!DeviceCredential::save(env_, secret)) {
                set(bindPhase_, BindPhase::failed);
                co_return;
            }
            // The record is loaded in a task of its own: leaving the bind page
            // (which follows from `bound`) stops this session, and must not cut
            // the load off before its hardware report and starting step.
            confirmTask_ = async::spawn(loadDevice());
            co_return;
        } else if (status == "rejected" || status == "expired" || async::now() > deadline) {
            // The deadline is tested only here: a scanned session waits for
            // the phone as long as it takes.
            startBinding();
            co_return;
        }
    }
}

}  // namespace velbrin::owner

// Binding: a bind session per QR code, polled every 2 seconds until the
// phone confirms it, rejects it, or it runs out.

#include <algorithm>
#include <chrono>

#include "async/executor.h"
#include "async/sleep.h"
#include "owner/app_state.h"
#include "owner/backend.h"
#include "owner/binding.h"
#include "owner/device_credential.h"

namespace velbrin::owner {

namespace {

constexpr double kPollSeconds = 2;
constexpr std::int64_t kDeadlineGraceSeconds = 5;
// Keeps a wild `expiresIn` from overflowing the clock arithmetic (about 30 years).
constexpr std::int64_t kMaxExpiresIn = std::int64_t{1} << 30;

}  // namespace

// AppState's binding operations and fields are its binding part's.
void AppState::startBinding() {
    binding_->start();
}
void AppState::stopBinding() {
    binding_->stop();
}
async::Task<void> AppState::pollBinding(std::string code, std::string secret, std::int64_t expiresIn) {
    return binding_->poll(std::move(code), std::move(secret), expiresIn);
}
BindPhase AppState::bindPhase() const {
    return binding_->phase();
}
const std::optional<std::string>& AppState::bindURL() const {
    return binding_->url();
}
const std::optional<std::string>& AppState::bindCode() const {
    return binding_->code();
}
const std::optional<std::string>& AppState::bindSecret() const {
    return binding_->secret();
}
const async::ScopedTask& AppState::bindTask() const {
    return binding_->task();
}

void AppState::Binding::start() {
    if (state_.env_.config.galleryMode) return;
    task_.cancel();
    state_.set(phase_, BindPhase::starting);
    state_.set(url_, std::nullopt);
    task_ = async::spawn(session());
}

void AppState::Binding::stop() {
    task_.cancel();
    task_ = async::ScopedTask();
}

void AppState::Binding::stage(std::optional<std::string> url, std::optional<BindPhase> phase) {
    if (url) state_.set(url_, std::move(url));
    if (phase) state_.set(phase_, *phase);
}

// A cancelled session is ended at its waiting point and never resumes, so
// nothing below a wait runs for it.
async::Task<void> AppState::Binding::session() {
    AppState& s = state_;
    if (!s.machineLoaded_) {
        MachineInfo probed = co_await MachineInfo::load(s.env_);
        s.storeMachine(std::move(probed));
        s.set(s.machineLoaded_, true);
    }
    auto secret = DeviceCredential::newSecret();
    if (!secret) {
        s.set(phase_, BindPhase::failed);
        co_return;
    }
    auto session = co_await Backend::createBindSession(s.env_, s.machine_, s.displayName(), *secret);
    if (!session) {
        s.set(phase_, BindPhase::failed);
        co_return;
    }
    Backend::BindSession made = std::move(session).value();
    s.set(code_, made.code);
    s.set(secret_, *secret);
    s.set(url_, made.url);
    s.set(phase_, BindPhase::waitingScan);
    co_await poll(made.code, *secret, made.expiresIn);
}

async::Task<void> AppState::Binding::poll(std::string code, std::string secret, std::int64_t expiresIn) {
    AppState& s = state_;
    const std::int64_t lifetime = std::clamp(expiresIn, -kMaxExpiresIn, kMaxExpiresIn) + kDeadlineGraceSeconds;
    const async::WallTime deadline = async::now() + std::chrono::seconds(lifetime);
    for (;;) {
        co_await async::sleep(kPollSeconds);
        auto answer = co_await Backend::bindStatus(s.env_, code, secret);
        // Any failure, a 401 included, is just another "not yet".
        const std::string status = answer ? answer.value() : "unknown";
        if (status == "scanned") {
            s.set(phase_, BindPhase::scanned);
        } else if (status == "confirmed") {
            // A binding whose secret could not be stored is not a binding:
            // the page says so instead of waiting for a device that never loads.
            if (!DeviceCredential::save(s.env_, secret)) {
                s.set(phase_, BindPhase::failed);
                co_return;
            }
            // The record is loaded in a task of its own: leaving the bind page
            // (which follows from `bound`) stops this session, and must not cut
            // the load off before its hardware report and starting step.
            confirmTask_ = async::spawn(s.loadDevice());
            co_return;
        } else if (status == "rejected" || status == "expired" || async::now() > deadline) {
            // The deadline is tested only here: a scanned session waits for
            // the phone as long as it takes.
            start();
            co_return;
        }
    }
}

}  // namespace velbrin::owner

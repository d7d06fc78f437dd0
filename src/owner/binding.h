#pragma once

// The binding part of AppState: one bind session per QR code, polled until
// the phone confirms it, rejects it, or it runs out. Its fields are fields of
// the AppState that holds it (the pages observe that one object); it reaches
// the rest of the state (the machine, the device record) through it.

#include <cstdint>
#include <optional>
#include <string>

#include "async/spawn.h"
#include "async/task.h"
#include "owner/app_state.h"
#include "owner/owner_types.h"

namespace velbrin::owner {

class AppState::Binding {
public:
    explicit Binding(AppState& state) : state_(state) {}

    [[nodiscard]] BindPhase phase() const { return state_.read(phase_); }
    [[nodiscard]] const std::optional<std::string>& url() const { return state_.read(url_); }
    [[nodiscard]] const std::optional<std::string>& code() const { return state_.read(code_); }
    [[nodiscard]] const std::optional<std::string>& secret() const { return state_.read(secret_); }
    [[nodiscard]] const async::ScopedTask& task() const { return state_.read(task_); }

    void start();
    void stop();
    async::Task<void> poll(std::string code, std::string secret, std::int64_t expiresIn);

    // For the gallery's staged states.
    void stage(std::optional<std::string> url, std::optional<BindPhase> phase);

private:
    async::Task<void> session();

    AppState& state_;
    BindPhase phase_ = BindPhase::starting;
    std::optional<std::string> url_;
    std::optional<std::string> code_;
    std::optional<std::string> secret_;
    // Last, so they are cancelled before any field they write goes away.
    async::ScopedTask confirmTask_;
    async::ScopedTask task_;
};

}  // namespace velbrin::owner

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "async/task.h"
#include "sys/env.h"
#include "update/latest.h"
#include "update/update_sink.h"

namespace velbrin::owner {
class AppState;
}

namespace velbrin::update {

// The application updater: reads the feed, and on request downloads the
// package, checks its digest and signature and hands it to the installer.
// Everything it learns is written to an UpdateSink; it reports nothing else.
class Updater {
public:
    explicit Updater(Env& env) : env_(env) {}
    static Updater& shared();

    // The running program's version ("0" when the build has none).
    [[nodiscard]] std::string current() const;
    // VELBRIN_UPDATE_FEED when set, else the feed on the platform's web origin.
    [[nodiscard]] std::string feed() const;
    // The last feed document whose version a check found newer.
    [[nodiscard]] const std::optional<Latest>& latest() const { return latest_; }

    // Both run on the main thread; `state` must outlive the task.
    async::Task<void> check(UpdateSink& state, bool manual);
    async::Task<void> install(UpdateSink& state);
    // The same, keeping the state in the owner state's `update`.
    async::Task<void> check(owner::AppState& state, bool manual);
    async::Task<void> install(owner::AppState& state);

private:
    async::Task<UpdateState> installPackage(Latest latest);
    [[nodiscard]] UpdateState verifyAndOpen(const Latest& latest, const std::filesystem::path& destination);

    Env& env_;
    std::optional<Latest> latest_;
};

}  // namespace velbrin::update

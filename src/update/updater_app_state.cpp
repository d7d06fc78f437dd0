#include "update/app_state_updates.h"
#include "update/updater.h"

namespace velbrin::update {

// The adapter lives in this frame, so it lasts as long as the operation.
async::Task<void> Updater::check(owner::AppState& state, bool manual) {
    AppStateUpdates sink(state);
    co_await check(static_cast<UpdateSink&>(sink), manual);
}

async::Task<void> Updater::install(owner::AppState& state) {
    AppStateUpdates sink(state);
    co_await install(static_cast<UpdateSink&>(sink));
}

}  // namespace velbrin::update

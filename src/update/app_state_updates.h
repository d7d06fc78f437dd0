#pragma once

#include "owner/app_state.h"
#include "update/update_sink.h"

namespace velbrin::update {

// The owner state's `update` field as the updater's sink.
class AppStateUpdates : public UpdateSink {
public:
    explicit AppStateUpdates(owner::AppState& state) : state_(state) {}
    [[nodiscard]] UpdateState update() const override { return state_.update(); }
    void setUpdate(UpdateState state) override { state_.setUpdate(std::move(state)); }

private:
    owner::AppState& state_;
};

}  // namespace velbrin::update

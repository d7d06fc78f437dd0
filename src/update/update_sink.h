#pragma once

#include "owner/update_state.h"

namespace velbrin::update {

// Where the updater keeps its state. The owner state holds it in production;
// the updater needs nothing else of that object.
class UpdateSink {
public:
    virtual ~UpdateSink() = default;
    [[nodiscard]] virtual UpdateState update() const = 0;
    virtual void setUpdate(UpdateState state) = 0;
};

}  // namespace velbrin::update

/*
 * Keeps one process-wide focus-ring look in a function-local static; setFocusRingLook replaces it
 * and focusRingLook reads it back by reference.
 */
#include "view/focus_ring.h"

namespace velbrin::view {

namespace {
FocusRingLook& current() {
    static FocusRingLook look;
    return look;
}
}  // namespace

void setFocusRingLook(FocusRingLook look) {
    current() = std::move(look);
}

const FocusRingLook& focusRingLook() {
    return current();
}

}  // namespace velbrin::view

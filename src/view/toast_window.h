#pragma once

#include <memory>

#include "view/host.h"

namespace velbrin::view {

// A floating notice: borderless, never takes focus or activates the program,
// stays above other windows, casts a shadow, and sits centred under the top
// edge of the main screen's visible area. Its content draws its own
// background; where the desktop composes windows the toast adds the shadow
// around it, elsewhere the window is cut to a rounded rectangle of
// `cornerRadius` and has no shadow.
class Toast {
public:
    struct Options {
        double width = 440;
        double topGap = 12;  // from the top of the visible area to the content's top edge
        Shadow shadow{kBlack.opacity(0.14), 16, 0, 5};
        double cornerRadius = 16;         // of the content's background
        Color opaqueBackground = kWhite;  // under the content where the window cannot be translucent
    };

    Toast(Options options, ViewHost::Root content);
    ~Toast();
    Toast(const Toast&) = delete;
    Toast& operator=(const Toast&) = delete;

    [[nodiscard]] ViewHost& host();
    void watch(async::Observable& o) { host().watch(o); }

    // Created once on first use; every show refits and re-places it.
    void show();
    void hide();
    [[nodiscard]] bool isVisible() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace velbrin::view

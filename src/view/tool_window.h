#pragma once

#include <memory>
#include <string>

#include "async/observable.h"
#include "view/color.h"
#include "view/host.h"
#include "view/placement.h"

namespace velbrin::view {

// An ordinary titled, closable window of fixed width whose height follows its
// content: first shown at least `fit.floor` high, then fitted one loop turn
// after each layout, keeping its top edge, capped by the screen (the content
// scrolls beyond the cap). Closing only hides it; the next show reuses it.
class ToolWindow {
public:
    struct Options {
        std::string title;
        double width = 400;
        FitRules fit;
        Color background = kWhite;
    };

    ToolWindow(Options options, ViewHost::Root content);
    ~ToolWindow();
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    [[nodiscard]] ViewHost& host();
    void watch(async::Observable& o) { host().watch(o); }

    // Creates the window on first use (centred on the screen), then brings it to the front.
    void show();
    void close();
    [[nodiscard]] bool isVisible() const;
    // Visible, not minimised, and not wholly covered.
    [[nodiscard]] bool isInView() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace velbrin::view

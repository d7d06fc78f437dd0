#pragma once

#include <memory>
#include <optional>
#include <string>

#include "async/observable.h"
#include "view/color.h"
#include "view/host.h"
#include "view/image.h"

namespace velbrin::view {

// The tray item and its panel. The item is always present; a click opens a
// borderless panel of fixed width just below it (or at the screen's top-right
// when the tray gives no geometry) whose height follows its content, and which
// closes when it loses focus. Where the desktop has no tray, the panel is an
// ordinary window instead, so the program stays reachable; closing that window
// ends the program.
class TrayItem {
public:
    struct Options {
        ImageRef icon;                  // drawn as a one-colour template; a symbol when missing
        std::optional<Color> iconTint;  // the template's colour; the desktop's text colour when unset
        std::string tooltip = "velbrin";
        double width = 344;
        Color background = kWhite;  // reaches under the panel's edges
    };

    TrayItem(Options options, ViewHost::Root content);
    ~TrayItem();
    TrayItem(const TrayItem&) = delete;
    TrayItem& operator=(const TrayItem&) = delete;

    [[nodiscard]] ViewHost& host();
    void watch(async::Observable& o) { host().watch(o); }

    // Shows the item (or, without a tray, the panel window). Returns whether a tray was there.
    bool start();
    void openPanel();
    void closePanel();
    [[nodiscard]] bool panelOpen() const;
    [[nodiscard]] static bool trayAvailable();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace velbrin::view

#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

namespace velbrin::view {

// Whether the X server reports a top-level window wholly covered by others.
// It can tell only where windows are drawn straight to the screen: under a
// compositing manager every window counts as uncovered, and other window
// systems (Wayland) tell nothing, so the window then counts as uncovered.
class X11Visibility final : public QAbstractNativeEventFilter {
public:
    // Asks the server for the window's visibility changes; does nothing off X11.
    explicit X11Visibility(QWidget& window);
    ~X11Visibility() override;
    X11Visibility(const X11Visibility&) = delete;
    X11Visibility& operator=(const X11Visibility&) = delete;

    [[nodiscard]] bool obscured() const { return obscured_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    unsigned window_ = 0;  // the X window id, 0 off X11
    bool obscured_ = false;
};

}  // namespace velbrin::view

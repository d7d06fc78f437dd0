/*
 * Tracks whether one X11 top-level window is wholly covered. The constructor adds visibility
 * changes to the window's event mask and installs this object as an application-wide native event
 * filter. The filter updates the flag from each visibility event for that window, and the
 * destructor removes the filter. Off X11 it does nothing and the window counts as uncovered.
 */
#include "view/x11_visibility.h"

#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>

namespace velbrin::view {

X11Visibility::X11Visibility(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    // With no application or no xcb connection, window_ stays 0: no filter is installed, and
    // obscured() stays false.
    if (!c) return;
    window_ = static_cast<unsigned>(window.winId());
    // Add visibility changes to the events Qt already selected on the window.
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr);
    if (!attrs) {
        window_ = 0;
        return;
    }
    // OR-ing into the current mask keeps every event Qt already selected; writing the visibility
    // bit alone would drop them.
    const std::uint32_t mask = attrs->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attrs);
    xcb_change_window_attributes(c, window_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Visibility::~X11Visibility() {
    if (window_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Visibility::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!window_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking with 0x7F clears the bit X sets on events sent by another client, so those count
    // too.
    if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* v = static_cast<const xcb_visibility_notify_event_t*>(message);
    if (v->window == window_) obscured_ = v->state == XCB_VISIBILITY_FULLY_OBSCURED;
    return false;  // Qt still sees it
}

}  // namespace velbrin::view

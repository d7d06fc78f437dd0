#include "view/toast_window.h"

#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <string>

#include "view/accessible_qt.h"
#include "view/placement.h"
#include "view/qt_view_widget.h"

namespace velbrin::view {

namespace {
// Transparent room around the content for its shadow.
constexpr double kShadowMargin = 32;

// Whether a window's transparent pixels show what lies behind it. An X11
// desktop does that only while a compositing manager holds its selection;
// without one they come out black, so the toast then goes without a shadow.
// Other window systems always compose.
bool windowsCanBeTranslucent() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        const std::string d = display;
        const auto dot = d.rfind('.');
        if (dot != std::string::npos && d.find(':') < dot) screen = std::atoi(d.c_str() + dot + 1);
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE) return false;  // never interned: nobody ever composited
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool composited = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return composited;
}
}  // namespace

struct Toast::Impl {
    Options options;
    ViewHost::Root content;
    ViewHost host;
    std::unique_ptr<ViewWidget> window;
    // Decided once, when the toast is made: a translucent window carries the
    // shadow in a transparent margin; an opaque one is cut to the content's shape.
    bool translucent;
    double margin;

    Impl(Options o, ViewHost::Root c)
        : options(o),
          content(std::move(c)),
          host(
              [this] {
                  // A notice: what it says, and each change of it, is said to the user.
                  const View inner = (content ? content() : View()).modifier(Accessible{.live = true});
                  const View framed = inner.frame({.width = options.width});
                  if (!translucent) return framed;
                  return framed.shadow(options.shadow.color, options.shadow.radius, options.shadow.x, options.shadow.y)
                      .padding(margin);
              },
              o.width),
          translucent(windowsCanBeTranslucent()),
          margin(translucent ? kShadowMargin : 0) {
        host.setWidth(o.width + 2 * margin);
    }

    void create() {
        Qt::WindowFlags flags =
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
        // On X11 an unmanaged window is on every desktop and never activated.
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) flags |= Qt::X11BypassWindowManagerHint;
        window = std::make_unique<ViewWidget>(host, translucent ? kClear : options.opaqueBackground);
        window->setWindowFlags(flags);
        if (translucent) window->setAttribute(Qt::WA_TranslucentBackground);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->accessibility().setRole(QAccessible::AlertMessage);
        host.onResize = [this](Size) { place(); };
    }

    void place() {
        if (!window) return;
        window->fitToContent();
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        const Size s = host.size();
        const Rect r = toastFrame({static_cast<double>(avail.x()), static_cast<double>(avail.y()),
                                   static_cast<double>(avail.width()), static_cast<double>(avail.height())},
                                  {s.width - 2 * margin, s.height - 2 * margin}, options.topGap);
        if (!translucent) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(0, 0, s.width, s.height), options.cornerRadius, options.cornerRadius);
            window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        window->move(static_cast<int>(std::lround(r.x - margin)), static_cast<int>(std::lround(r.y - margin)));
    }
};

Toast::Toast(Options options, ViewHost::Root content) : impl_(std::make_unique<Impl>(options, std::move(content))) {}

Toast::~Toast() {
    impl_->host.onResize = nullptr;
}

ViewHost& Toast::host() {
    return impl_->host;
}

void Toast::show() {
    Impl& m = *impl_;
    if (!m.window) m.create();
    m.host.rebuildNow();
    m.host.setShown(true);
    m.place();
    m.window->show();
    m.window->raise();
}

void Toast::hide() {
    if (!impl_->window) return;
    impl_->window->hide();
    impl_->host.setShown(false);
}

bool Toast::isVisible() const {
    return impl_->window && impl_->window->isVisible();
}

}  // namespace velbrin::view

#include "view/toast_window.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "view/placement.h"
#include "view/qt_view_widget.h"

namespace velbrin::view {

namespace {
// Transparent room around the content for its shadow.
constexpr double kMargin = 32;
}  // namespace

struct Toast::Impl {
    Options options;
    ViewHost::Root content;
    ViewHost host;
    std::unique_ptr<ViewWidget> window;

    Impl(Options o, ViewHost::Root c)
        : options(o),
          content(std::move(c)),
          host(
              [this] {
                  const View inner = content ? content() : View();
                  return inner.frame({.width = options.width})
                      .shadow(options.shadow.color, options.shadow.radius, options.shadow.x, options.shadow.y)
                      .padding(kMargin);
              },
              o.width + 2 * kMargin) {}

    void create() {
        Qt::WindowFlags flags =
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
        // On X11 an unmanaged window is on every desktop and never activated.
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) flags |= Qt::X11BypassWindowManagerHint;
        window = std::make_unique<ViewWidget>(host, kClear);
        window->setWindowFlags(flags);
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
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
                                  {s.width - 2 * kMargin, s.height - 2 * kMargin}, options.topGap);
        window->move(static_cast<int>(std::lround(r.x - kMargin)), static_cast<int>(std::lround(r.y - kMargin)));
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

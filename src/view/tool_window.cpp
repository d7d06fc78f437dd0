#include "view/tool_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

#include "view/qt_host_frame.h"
#include "view/x11_visibility.h"

namespace velbrin::view {

namespace {

class ToolWidget final : public QWidget {
public:
    explicit ToolWidget(const QString& title)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
        setWindowTitle(title);
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    std::function<void(bool)> onShown;

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (onShown) onShown(true);
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        if (onShown) onShown(false);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Escape closes the window as its close button would.
        if (e->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QWidget::keyPressEvent(e);
    }
};

std::optional<double> visibleScreenHeight(const QWidget* w) {
    QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->availableGeometry().height();
}

}  // namespace

struct ToolWindow::Impl {
    Options options;
    ViewHost host;
    std::unique_ptr<ToolWidget> window;
    HostFrame* frame = nullptr;
    std::unique_ptr<X11Visibility> visibility;  // before `window` goes, it stops listening

    Impl(Options o, ViewHost::Root content) : options(std::move(o)), host(std::move(content), options.width) {}

    void create() {
        window = std::make_unique<ToolWidget>(QString::fromStdString(options.title));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        frame = new HostFrame(host, options.background, window.get());
        layout->addWidget(frame);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, frame->palette().color(QPalette::Window));
        window->setPalette(pal);
        window->setAutoFillBackground(true);
        window->onShown = [this](bool shown) { host.setShown(shown); };
        host.onResize = [this](Size) {
            frame->content()->fitToContent();
            // Applied a turn after the layout that reported it, as windows settle.
            QTimer::singleShot(0, window.get(), [this] { fit(); });
        };

        host.rebuildNow();
        frame->content()->fitToContent();
        const double content = host.size().height;
        // The width stays: content taller than the window scrolls under an
        // indicator that lies over its right margin.
        window->setFixedWidth(static_cast<int>(std::ceil(options.width)));
        // Fixed both ways: the window has no resize handle; only fitting changes its height.
        // Content taller than the screen allows is first shown at the cap the fitting
        // would bring it to, as a window server keeps a window within the screen: a
        // window centred at its full height would start with its title bar off screen.
        const double first =
            fitTarget(initialHeight(content, options.fit), visibleScreenHeight(window.get()), options.fit);
        window->setFixedHeight(static_cast<int>(std::ceil(first)));
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            const Point at =
                toolWindowOrigin({static_cast<double>(avail.x()), static_cast<double>(avail.y()),
                                  static_cast<double>(avail.width()), static_cast<double>(avail.height())},
                                 {static_cast<double>(window->width()), static_cast<double>(window->height())});
            window->move(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
        }
    }

    void fit() {
        if (!window) return;
        const double content = host.size().height;
        auto next = refit(window->height(), content, visibleScreenHeight(window.get()), options.fit);
        if (!next) return;
        // Qt keeps the top-left corner: the window grows or shrinks at the bottom.
        window->setFixedHeight(static_cast<int>(std::ceil(*next)));
        // Unless that would push its bottom off the screen: then it moves up just enough.
        if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            const QRect frame = window->frameGeometry();
            if (frame.bottom() > avail.bottom()) {
                window->move(window->x(), std::max(avail.top(), window->y() - (frame.bottom() - avail.bottom())));
            }
        }
    }
};

ToolWindow::ToolWindow(Options options, ViewHost::Root content)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(content))) {}

ToolWindow::~ToolWindow() {
    if (impl_->window) impl_->window->onShown = nullptr;
    impl_->host.onResize = nullptr;
}

ViewHost& ToolWindow::host() {
    return impl_->host;
}

void ToolWindow::show() {
    Impl& m = *impl_;
    const bool first = !m.window;
    if (first) m.create();
    m.window->show();
    m.window->raise();
    m.window->activateWindow();
    // A window with an editor opens ready for typing.
    m.frame->content()->focusFirstEditor();
    if (first) {
        m.visibility = std::make_unique<X11Visibility>(*m.window);
        QTimer::singleShot(0, m.window.get(), [&m] { m.fit(); });
    }
}

void ToolWindow::close() {
    if (impl_->window) impl_->window->hide();
}

bool ToolWindow::isVisible() const {
    return impl_->window && impl_->window->isVisible();
}

bool ToolWindow::isInView() const {
    const auto& w = impl_->window;
    return w && w->isVisible() && !w->isMinimized() && w->windowHandle() && w->windowHandle()->isExposed() &&
           !(impl_->visibility && impl_->visibility->obscured());
}

}  // namespace velbrin::view

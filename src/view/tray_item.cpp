/*
 * Puts a tray icon up whose click toggles a panel window that holds a ViewHost's content; where no
 * tray exists, the same panel becomes an ordinary window that opens at once and ends the program
 * when closed. Impl owns the host, the tray icon and the panel. makePanel links the panel's show
 * and hide to host.setShown, and the host's resizes to place. place sizes the panel to its
 * content, capped by the screen, and puts it where panelFrame says. start decides between the two
 * modes and must run before any click can arrive. The destructor clears both callbacks before the
 * members go.
 */
#include "view/tray_item.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <cmath>

#include "view/placement.h"
#include "view/qt_host_frame.h"
#include "view/qt_painter.h"

namespace velbrin::view {

namespace {

// Room the panel leaves at the screen's edges before its content scrolls.
constexpr int kScreenMargin = 8;

// Draws on an 18-unit canvas scaled to the target size: for 36 pixels the scale is 2, so the 18×18
// tree fills the image. An empty icon falls back to a symbol in the same tint.
QImage iconImage(const ImageRef& icon, int pixels, Color tint) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter qp(&image);
    qp.scale(pixels / 18.0, pixels / 18.0);
    QtPainter painter(qp);
    const View glyph = icon ? Image(icon, {.tint = tint}) : Symbol("desktopcomputer", 15).foreground(tint);
    const Tree tree = Tree::build(glyph.frame(18, 18), Proposal::of({18, 18}));
    tree.paint(painter);
    return image;
}

// Each component is rounded on its own with lround, so 10.5 becomes 11 and -10.5 becomes -11.
QRect qRect(const Rect& r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

Rect rectOf(const QRect& r) {
    return {static_cast<double>(r.x()), static_cast<double>(r.y()), static_cast<double>(r.width()),
            static_cast<double>(r.height())};
}

// With popup set, this is a frameless Qt::Popup; otherwise it is a plain top-level window with its
// own title bar.
class PanelWindow final : public QWidget {
public:
    PanelWindow(ViewHost& host, Color background, bool popup)
        : QWidget(nullptr, popup ? Qt::Popup | Qt::FramelessWindowHint : Qt::Window), popup_(popup) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(QStringLiteral("velbrin"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        frame_ = new HostFrame(host, background, this);
        layout->addWidget(frame_);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, frame_->palette().color(QPalette::Window));
        setPalette(pal);
        setAutoFillBackground(true);
    }

    HostFrame* frame() const { return frame_; }
    std::function<void(bool)> onShown;
    // Whether the panel closed just now: a click on the tray item closes an
    // open popup before the item sees it, and must not open it again.
    bool justHidden() const { return hiddenAt_.isValid() && hiddenAt_.elapsed() < 350; }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (onShown) onShown(true);
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        // The timer restarts on every hide, so justHidden measures from the latest hide and stays
        // false until the first one.
        hiddenAt_.start();
        if (onShown) onShown(false);
    }
    void closeEvent(QCloseEvent* e) override {
        // Without a tray this window is the program: closing it ends the program.
        if (!popup_) QApplication::quit();
        QWidget::closeEvent(e);
    }

private:
    HostFrame* frame_ = nullptr;
    bool popup_;
    QElapsedTimer hiddenAt_;
};

}  // namespace

// popup stays true until start sets it from the tray's availability.
struct TrayItem::Impl {
    Options options;
    ViewHost host;
    std::unique_ptr<QSystemTrayIcon> tray;
    std::unique_ptr<PanelWindow> panel;
    bool popup = true;

    Impl(Options o, ViewHost::Root content) : options(std::move(o)), host(std::move(content), options.width) {}

    // Three pixel sizes let Qt choose the sharpest one for the tray's scale.
    QIcon icon() const {
        // A template: one colour, the desktop's text colour, so it reads on the tray's background.
        const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
        const Color tint = options.iconTint.value_or(Color{text.redF(), text.greenF(), text.blueF(), 1});
        QIcon icon;
        for (int px : {18, 36, 54}) icon.addPixmap(QPixmap::fromImage(iconImage(options.icon, px, tint)));
        icon.setIsMask(true);
        return icon;
    }

    void makePanel() {
        panel = std::make_unique<PanelWindow>(host, options.background, popup);
        panel->onShown = [this](bool shown) { host.setShown(shown); };
        // Every content resize both resizes the panel and moves it again.
        host.onResize = [this](Size) { place(); };
    }

    // The cap leaves kScreenMargin at top and bottom but never falls below 120. With an 800-high
    // available area, the cap is 784 and a 900-high content is cut to 784 and scrolls. With a
    // 100-high area, the cap is max(120, 84) = 120.
    void place() {
        if (!panel) return;
        ViewWidget* content = panel->frame()->content();
        content->fitToContent();
        // Only the popup asks where the tray icon is; the window mode gets an invalid rect and so
        // uses the primary screen.
        const QRect trayRect = tray && popup ? tray->geometry() : QRect();
        QScreen* screen = trayRect.isValid() ? QGuiApplication::screenAt(trayRect.center()) : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        const int cap = std::max(120, avail.height() - 2 * kScreenMargin);
        const int h = std::min(content->height(), cap);
        const int w = static_cast<int>(std::ceil(options.width));
        panel->setFixedSize(w, h);
        // An open ordinary window keeps the place it has, which may be where the user dragged it;
        // a popup is placed again on every call.
        if (popup || !panel->isVisible()) {
            std::optional<Rect> item;
            // An empty or invalid tray geometry passes no item to panelFrame.
            if (trayRect.isValid() && !trayRect.isEmpty()) item = rectOf(trayRect);
            panel->move(
                qRect(panelFrame(item, rectOf(avail), {static_cast<double>(w), static_cast<double>(h)})).topLeft());
        }
    }
};

TrayItem::TrayItem(Options options, ViewHost::Root content)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(content))) {}

// The panel is destroyed before the host, in reverse declaration order. Clearing these lambdas,
// which capture Impl's this, keeps teardown events from calling into a half-destroyed Impl.
TrayItem::~TrayItem() {
    if (impl_->panel) impl_->panel->onShown = nullptr;
    impl_->host.onResize = nullptr;
}

ViewHost& TrayItem::host() {
    return impl_->host;
}

bool TrayItem::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// The panel must exist before the connect, because it is the connection's context object, and the
// connection goes away with it.
bool TrayItem::start() {
    Impl& m = *impl_;
    m.popup = trayAvailable();
    m.makePanel();
    if (m.popup) {
        m.tray = std::make_unique<QSystemTrayIcon>(m.icon());
        m.tray->setToolTip(QString::fromStdString(m.options.tooltip));
        QObject::connect(m.tray.get(), &QSystemTrayIcon::activated, m.panel.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // Only a click or a double-click toggles the panel; other
                             // activations, such as the context menu, are ignored.
                             if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
                             if (panelOpen()) {
                                 closePanel();
                             } else if (!impl_->panel->justHidden()) {
                                 openPanel();
                             }
                         });
        m.tray->show();
    } else {
        // Without a tray, the window carries the icon and opens straight away.
        m.panel->setWindowIcon(m.icon());
        openPanel();
    }
    return m.popup;
}

void TrayItem::openPanel() {
    Impl& m = *impl_;
    // The panel is created here when start has not run yet.
    if (!m.panel) m.makePanel();
    // The rebuild comes first, so that place measures the current content.
    m.host.rebuildNow();
    m.place();
    m.panel->show();
    m.panel->raise();
    m.panel->activateWindow();
}

void TrayItem::closePanel() {
    if (impl_->panel) impl_->panel->hide();
}

bool TrayItem::panelOpen() const {
    return impl_->panel && impl_->panel->isVisible();
}

}  // namespace velbrin::view

#include "app/tray_app.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "async/executor.h"
#include "sys/env.h"
#include "sys/qt_executor.h"

namespace velbrin::app {

namespace {

bool haveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;  // the caller chose (offscreen, xcb, wayland, ...)
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

QIcon trayIcon() {
    QPixmap pm(44, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1d, 0x1d, 0x1f));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 36, 36), 10, 10);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(13, 15), QPointF(22, 30), QPointF(31, 15)}));
    return QIcon(pm);
}

// The panel shown under the tray item: 344 points wide, light, borderless,
// closing when it loses focus.
class Panel : public QWidget {
public:
    Panel() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
        setFixedWidth(344);
        setStyleSheet("background: #ffffff; color: #1d1d1f;");
        auto* layout = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("velbrin"), this);
        title->setStyleSheet("font-size: 15px; font-weight: 600;");
        layout->addWidget(title);
        layout->addWidget(new QLabel(QStringLiteral("版本 ") + QString::fromStdString(Env::process().config.version), this));
        adjustSize();
    }

    void showBelow(const QRect& anchor) {
        QScreen* screen = anchor.isValid() ? QGuiApplication::screenAt(anchor.center()) : QGuiApplication::primaryScreen();
        if (!screen) screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        QPoint at = anchor.isValid() ? QPoint(anchor.center().x() - width() / 2, anchor.bottom() + 4)
                                     : QPoint(avail.right() - width() - 8, avail.top() + 4);
        at.setX(std::clamp(at.x(), avail.left(), avail.right() - width()));
        move(at);
        show();
        raise();
        activateWindow();
    }
};

}  // namespace

int runTrayApp(int argc, char** argv) {
    if (!haveDisplay()) {
        std::fprintf(stderr, "velbrin: no display to show the menu-bar item on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                             "velbrin: use --status for a text report, or start it inside a desktop session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("velbrin");

    sys::QtExecutor executor;
    async::setCurrent(&executor);
    ProcessServices services;
    Env::setProcess(&services.env());

    Panel panel;
    QSystemTrayIcon tray(trayIcon());
    tray.setToolTip("velbrin");
    QObject::connect(&tray, &QSystemTrayIcon::activated, &panel, [&](QSystemTrayIcon::ActivationReason) {
        if (panel.isVisible()) {
            panel.hide();
        } else {
            panel.showBelow(tray.geometry());
        }
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray.show();
    } else {
        // No tray on this desktop: show the panel at the top-right so the program stays reachable.
        std::fprintf(stderr, "velbrin: this desktop has no system tray; showing the panel as a window.\n");
        panel.setWindowFlags(Qt::Window);
        panel.showBelow(QRect());
    }
    int rc = QApplication::exec();
    Env::setProcess(nullptr);
    async::setCurrent(nullptr);
    return rc;
}

}  // namespace velbrin::app

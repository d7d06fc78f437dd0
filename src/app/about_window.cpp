/*
 * Shows a small About window with the app symbol, its name and the version. The window is built
 * the first time it is asked for and reused after that. The symbol is drawn from an SVG resource
 * into a pixmap sized for the display's pixel ratio.
 */
#include "app/about_window.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWidget>

namespace velbrin::app {

namespace {

QPixmap icon() {
    constexpr int kSide = 64;
    // The pixmap is allocated in device pixels and tagged with the ratio, so it draws at 64
    // points; at ratio 2 it holds 128 by 128 pixels. Without an application object, the ratio is
    // 1.
    const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(static_cast<int>(kSide * scale), static_cast<int>(kSide * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/velbrin/symbol.svg"));
    // An invalid resource leaves the pixmap transparent instead of failing.
    if (svg.isValid()) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, kSide, kSide));
    }
    return pixmap;
}

QWidget* makeWindow(const std::string& version) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    window->setWindowTitle(QStringLiteral("关于 velbrin"));
    // Closing must not delete the window, because the static pointer in showAboutWindow keeps
    // using it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(40, 28, 40, 28);
    layout->setSpacing(8);
    auto* picture = new QLabel(window);
    picture->setPixmap(icon());
    picture->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("velbrin"), window);
    QFont bold = name->font();
    bold.setPointSizeF(15);
    bold.setWeight(QFont::Medium);
    name->setFont(bold);
    name->setAlignment(Qt::AlignCenter);
    auto* versionLabel = new QLabel(QStringLiteral("版本 ") + QString::fromStdString(version), window);
    versionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    layout->addWidget(name);
    layout->addWidget(versionLabel);
    // Fixing the size to the layout's size hint keeps the window from being resized.
    window->setFixedSize(window->sizeHint());
    window->setWindowIcon(QIcon(icon()));
    return window;
}

}  // namespace

void showAboutWindow(const std::string& version) {
    // The window is built on the first call only, so it shows the version passed then; later
    // arguments are ignored.
    static QWidget* window = makeWindow(version);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace velbrin::app

#include "view/qt_host_frame.h"

#include <QScrollBar>

#include <cmath>

namespace velbrin::view {

HostFrame::HostFrame(ViewHost& host, Color background, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window,
                 QColor::fromRgbF(static_cast<float>(background.red), static_cast<float>(background.green),
                                  static_cast<float>(background.blue), static_cast<float>(background.alpha)));
    setPalette(pal);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(background.alpha > 0);
    view_ = new ViewWidget(host, background);
    setWidget(view_);
}

QSize HostFrame::contentSize() const {
    return {view_->width(), view_->height()};
}

}  // namespace velbrin::view

#include "view/qt_host_frame.h"

#include <QScrollBar>

#include <cmath>

#include "view/qt_color.h"

namespace velbrin::view {

HostFrame::HostFrame(ViewHost& host, Color background, QWidget* parent) : QScrollArea(parent), host_(host) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    // The content takes the keyboard (Tab walks its controls); keys it leaves still scroll this frame.
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(background));
    setPalette(pal);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(background.alpha > 0);
    view_ = new ViewWidget(host, background);
    setWidget(view_);
    QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncViewport(); });
}

HostFrame::~HostFrame() {
    host_.setViewport(std::nullopt);
}

void HostFrame::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    syncViewport();
}

void HostFrame::syncViewport() {
    const double top = verticalScrollBar()->value();
    host_.setViewport(
        Rect{0, top, static_cast<double>(viewport()->width()), static_cast<double>(viewport()->height())});
}

QSize HostFrame::contentSize() const {
    return {view_->width(), view_->height()};
}

}  // namespace velbrin::view

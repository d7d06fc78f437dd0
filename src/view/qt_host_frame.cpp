#include "view/qt_host_frame.h"

#include <QScrollBar>

#include <cmath>

#include "view/qt_color.h"

namespace velbrin::view {

namespace {
// A thin rounded thumb with no track or arrows, in the content's right margin.
constexpr int kIndicatorWidth = 8;
constexpr int kIndicatorInset = 2;  // from the window's right edge
const char* const kIndicatorLook = R"(
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: rgba(0, 0, 0, 0.26); border-radius: 3px; min-height: 28px; margin: 0 1px; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: rgba(0, 0, 0, 0.42); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)";
}  // namespace

HostFrame::HostFrame(ViewHost& host, Color background, QWidget* parent) : QScrollArea(parent), host_(host) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar would take its width beside the content; it keeps
    // scrolling (wheel, keys) hidden, and the indicator shows and drives it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

    indicator_ = new QScrollBar(Qt::Vertical, this);
    indicator_->setStyleSheet(QString::fromLatin1(kIndicatorLook));
    indicator_->setFocusPolicy(Qt::NoFocus);
    indicator_->setCursor(Qt::ArrowCursor);
    indicator_->hide();
    QScrollBar* own = verticalScrollBar();
    QObject::connect(own, &QScrollBar::rangeChanged, this, [this] { syncIndicator(); });
    QObject::connect(own, &QScrollBar::valueChanged, indicator_, &QScrollBar::setValue);
    QObject::connect(indicator_, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    QObject::connect(own, &QScrollBar::valueChanged, this, [this] { syncViewport(); });
}

HostFrame::~HostFrame() {
    host_.setViewport(std::nullopt);
}

void HostFrame::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    syncIndicator();
    syncViewport();
}

void HostFrame::syncViewport() {
    const double top = verticalScrollBar()->value();
    host_.setViewport(
        Rect{0, top, static_cast<double>(viewport()->width()), static_cast<double>(viewport()->height())});
}

void HostFrame::syncIndicator() {
    const QScrollBar* own = verticalScrollBar();
    indicator_->setRange(own->minimum(), own->maximum());
    indicator_->setPageStep(own->pageStep());
    indicator_->setSingleStep(own->singleStep());
    indicator_->setValue(own->value());
    const QRect area = viewport()->geometry();
    indicator_->setGeometry(area.right() + 1 - kIndicatorInset - kIndicatorWidth, area.top(), kIndicatorWidth,
                            area.height());
    indicator_->setVisible(own->maximum() > own->minimum());
    indicator_->raise();
}

QSize HostFrame::contentSize() const {
    return {view_->width(), view_->height()};
}

}  // namespace velbrin::view

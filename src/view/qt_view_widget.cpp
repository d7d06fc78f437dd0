#include "view/qt_view_widget.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

#include "view/nodes.h"
#include "view/qt_color.h"
#include "view/qt_painter.h"
#include "view/text_shaping.h"

namespace velbrin::view {

namespace {
Point pointOf(const QPointF& p) {
    return {p.x(), p.y()};
}
}  // namespace

ViewWidget::ViewWidget(ViewHost& host, Color background, QWidget* parent)
    : QWidget(parent), host_(host), background_(background) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, background.alpha >= 1);
    host_.onRepaint = [this](const Rect& r) {
        // Whole pixels covering the rectangle; Qt clips the next paint to what was asked.
        const int x = static_cast<int>(std::floor(r.minX())), y = static_cast<int>(std::floor(r.minY()));
        update(QRect(x, y, static_cast<int>(std::ceil(r.maxX())) - x, static_cast<int>(std::ceil(r.maxY())) - y));
    };
    host_.onLayout = [this] { syncEditors(); };
    host_.onMenu = [this](const std::vector<MenuItem>& items, Rect anchor) { openMenu(items, anchor); };
}

ViewWidget::~ViewWidget() {
    host_.onRepaint = nullptr;
    host_.onLayout = nullptr;
    host_.onMenu = nullptr;
}

void ViewWidget::fitToContent() {
    const Size s = host_.size();
    setFixedSize(static_cast<int>(std::ceil(host_.width())), std::max(1, static_cast<int>(std::ceil(s.height))));
}

void ViewWidget::paintEvent(QPaintEvent*) {
    QPainter qp(this);
    if (background_.alpha > 0) {
        qp.setCompositionMode(QPainter::CompositionMode_Source);
        qp.fillRect(rect(), toQColor(background_));
        qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    QtPainter painter(qp);
    host_.paint(painter, true);
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) host_.pointerPressed(pointOf(event->position()));
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    host_.pointerMoved(pointOf(event->position()));
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) host_.pointerReleased(pointOf(event->position()));
}

void ViewWidget::wheelEvent(QWheelEvent* event) {
    const double dy = event->pixelDelta().isNull() ? -event->angleDelta().y() / 120.0 * 40 : -event->pixelDelta().y();
    host_.scrolled(pointOf(event->position()), dy);
}

bool ViewWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string text =
            host_.helpAt({static_cast<double>(help->pos().x()), static_cast<double>(help->pos().y())});
        if (text.empty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void ViewWidget::openMenu(const std::vector<MenuItem>& items, Rect anchor) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::Text:
                menu->addAction(QString::fromStdString(item.title))->setEnabled(false);
                break;
            case MenuItem::Kind::Button: {
                Action action = item.action;
                QObject::connect(menu->addAction(QString::fromStdString(item.title)), &QAction::triggered, menu,
                                 [action] {
                                     if (action) action();
                                 });
                break;
            }
        }
    }
    menu->popup(mapToGlobal(QPoint(static_cast<int>(anchor.minX()), static_cast<int>(std::ceil(anchor.maxY())))));
}

void ViewWidget::syncEditors() {
    const auto infos = host_.tree().editors();
    std::map<std::uint64_t, QPlainTextEdit*> keep;
    for (const auto& info : infos) {
        QPlainTextEdit* edit = nullptr;
        if (auto it = editors_.find(info.id); it != editors_.end()) {
            edit = it->second;
            editors_.erase(it);
        } else {
            edit = new QPlainTextEdit(this);
            edit->setFrameShape(QFrame::NoFrame);
            edit->setAttribute(Qt::WA_InputMethodEnabled, true);
            // Focus comes from a click, not from the window opening: an editor
            // grabbing focus would also scroll its window away from the top.
            edit->setFocusPolicy(Qt::ClickFocus);
            edit->viewport()->setAutoFillBackground(false);
            edit->setAutoFillBackground(false);
            edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
            edit->document()->setDocumentMargin(0);
            edit->setContentsMargins(0, 0, 0, 0);
            const std::uint64_t id = info.id;
            QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, id] {
                const std::string text = edit->toPlainText().toStdString();
                if (sent_[id] == text) return;
                sent_[id] = text;
                for (const auto& current : host_.tree().editors()) {
                    if (current.id == id && current.onChange) current.onChange(text);
                }
            });
            edit->show();
        }
        edit->setFont(widgetFont(info.font, edit->logicalDpiY()));
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, toQColor(info.color));
        pal.setColor(QPalette::PlaceholderText, toQColor(info.placeholderColor));
        edit->setPalette(pal);
        edit->setPlaceholderText(QString::fromStdString(info.placeholder));
        // The model's text replaces the field's only when the model changed it,
        // not when it echoes what was typed (that would break input methods).
        if (info.text != sent_[info.id] && edit->toPlainText().toStdString() != info.text) {
            sent_[info.id] = info.text;
            edit->setPlainText(QString::fromStdString(info.text));
            edit->moveCursor(QTextCursor::End);
        }
        sent_[info.id] = info.text;
        const Rect r = info.frame.inset(kEditorInsetX - 4, kEditorInsetY - 2);
        edit->setGeometry(QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                                static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))));
        keep[info.id] = edit;
    }
    for (auto& [id, edit] : editors_) {
        sent_.erase(id);
        edit->deleteLater();
    }
    editors_ = std::move(keep);
}

}  // namespace velbrin::view

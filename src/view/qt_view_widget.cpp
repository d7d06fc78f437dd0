/*
 * Hosts a view tree in a Qt widget. It forwards paint, pointer, wheel, tooltip and key events to
 * the ViewHost, and installs the host's repaint, layout and menu callbacks, which it clears again
 * on destruction. Each layout change runs syncEditors, which keeps one QPlainTextEdit child per
 * editor in the tree and uses sent_ to keep typed text and model text from echoing into each
 * other. Keyboard focus is an id in focused_: setFocused moves it, repaints the ring around the
 * old and new control, and hands focus to the native editor when the id names one. The
 * AccessibleBridge reads the same tree and focus through hooks.
 */
#include "view/qt_view_widget.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

#include "view/accessible_qt.h"
#include "view/focus_ring.h"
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
    // Only a fully opaque background lets Qt skip clearing what lies beneath before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent, background.alpha >= 1);
    host_.onRepaint = [this](const Rect& r) {
        // Whole pixels covering the rectangle; Qt clips the next paint to what was asked.
        const int x = static_cast<int>(std::floor(r.minX())), y = static_cast<int>(std::floor(r.minY()));
        // E.g. a rectangle at (10.3, 4.7) sized 20.2×5 becomes QRect(10, 4, 21, 6): floor the
        // top-left, ceil the bottom-right.
        update(QRect(x, y, static_cast<int>(std::ceil(r.maxX())) - x, static_cast<int>(std::ceil(r.maxY())) - y));
    };
    host_.onLayout = [this] { treeChanged(); };
    host_.onMenu = [this](const std::vector<MenuItem>& items, Rect anchor) { openMenu(items, anchor); };
    // The keyboard reaches the controls the view draws; the focus ring shows where it is.
    setFocusPolicy(Qt::StrongFocus);
    // Maps any object that is a ViewWidget to its bridge and any other object to nullptr.
    installAccessibleFactory([](QObject* o) -> AccessibleBridge* {
        auto* w = dynamic_cast<ViewWidget*>(o);
        return w ? &w->accessibility() : nullptr;
    });
    a11y_ = std::make_unique<AccessibleBridge>(
        *this, AccessibleBridge::Hooks{.tree = [this]() -> const Tree& { return host_.tree(); },
                                       .press = [this](std::uint64_t id) { activate(id); },
                                       .nativeEditor = [this](std::uint64_t id) { return nativeEditor(id); },
                                       .focused = [this] { return hasFocus() ? focused_ : std::uint64_t{0}; }});
}

// The host can outlive the widget, so the callbacks capturing this are cleared before it goes.
ViewWidget::~ViewWidget() {
    host_.onRepaint = nullptr;
    host_.onLayout = nullptr;
    host_.onMenu = nullptr;
}

void ViewWidget::fitToContent() {
    const Size s = host_.size();
    // Height is at least one pixel, so an empty tree still gives a widget that exists.
    setFixedSize(static_cast<int>(std::ceil(host_.width())), std::max(1, static_cast<int>(std::ceil(s.height))));
}

void ViewWidget::paintEvent(QPaintEvent* event) {
    QPainter qp(this);
    // Limits the tree's painting to what this event repaints (boxes outside it are skipped).
    qp.setClipRect(event->rect());
    if (background_.alpha > 0) {
        // Source composition replaces the pixels with the background, translucent or not, instead
        // of blending over what was there.
        qp.setCompositionMode(QPainter::CompositionMode_Source);
        qp.fillRect(rect(), toQColor(background_));
        qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    QtPainter painter(qp);
    host_.paint(painter, true);
    // The focus ring, in the kit's look, while the keyboard is on a control of this view.
    const FocusRingLook& look = focusRingLook();
    // The ring is drawn only for a focused id that is a control of the tree while the widget
    // itself has focus; a focused native editor draws none.
    if (focused_ && hasFocus() && look.ring) {
        if (auto c = host_.tree().control(focused_)) {
            const Rect around = c->frame.inset(-look.reach);
            // The ring is built as its own tree, sized to the control's frame grown by the look's
            // reach and painted at that rectangle's origin.
            const Tree ring = Tree::build(look.ring(c->frame), {around.width, around.height});
            qp.save();
            qp.translate(around.x, around.y);
            QtPainter ringPainter(qp);
            ring.paint(ringPainter);
            qp.restore();
        }
    }
}

void ViewWidget::treeChanged() {
    syncEditors();
    // syncEditors runs first so editors_ matches the new tree; then focus is dropped if its id
    // names neither a control nor an editor any more.
    if (focused_ && !host_.tree().control(focused_) && !nativeEditor(focused_)) focused_ = 0;
    a11y_->treeChanged();
}

void ViewWidget::activate(std::uint64_t id) {
    const auto info = host_.tree().control(id);
    // Disabled or vanished controls do nothing; a control with a menu opens it under its frame
    // instead of running its action.
    if (!info || !info->enabled) return;
    std::vector<MenuItem> menu = host_.tree().menuOf(id);
    if (!menu.empty()) {
        openMenu(menu, info->frame);
    } else if (Action action = host_.tree().actionOf(id)) {
        action();
    }
}

QWidget* ViewWidget::nativeEditor(std::uint64_t id) const {
    auto it = editors_.find(id);
    return it == editors_.end() ? nullptr : it->second;
}

bool ViewWidget::focusFirstEditor() {
    for (const auto& item : a11y_->items()) {
        // Walks the bridge's items in their order and takes the first enabled editor that has a
        // native widget.
        if (item.role != AccessibleRole::Editor || !item.enabled) continue;
        if (QWidget* edit = nativeEditor(item.id)) {
            focused_ = item.id;
            edit->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void ViewWidget::repaintRing(std::uint64_t id) {
    if (!id) return;
    if (auto c = host_.tree().control(id)) {
        // Grown by one more point than the ring's reach, and one pixel more each way after
        // rounding, so the repaint covers the ring's antialiased edge.
        const Rect r = c->frame.inset(-focusRingLook().reach - 1);
        update(QRect(static_cast<int>(std::floor(r.minX())), static_cast<int>(std::floor(r.minY())),
                     static_cast<int>(std::ceil(r.width)) + 1, static_cast<int>(std::ceil(r.height)) + 1));
    }
}

void ViewWidget::setFocused(std::uint64_t id) {
    // The old id's ring is repainted so it disappears.
    const std::uint64_t was = std::exchange(focused_, id);
    repaintRing(was);
    // A native editor takes Qt focus itself, and this returns before the ring and accessibility
    // updates below.
    if (QWidget* edit = nativeEditor(id)) {
        edit->setFocus(Qt::TabFocusReason);
        return;
    }
    if (!hasFocus()) setFocus(Qt::TabFocusReason);
    repaintRing(id);
    a11y_->focusMoved(id);
    // A scrolled window brings the control into sight.
    auto c = host_.tree().control(id);
    // A QScrollArea's content sits in its viewport, so the scroll area is this widget's
    // grandparent.
    auto* scroll = parentWidget() ? dynamic_cast<QScrollArea*>(parentWidget()->parentWidget()) : nullptr;
    if (c && scroll) {
        // Margins of half the control's height plus 8 vertically bring the whole control, with a
        // little room, into sight around its centre.
        scroll->ensureVisible(static_cast<int>(c->frame.midX()), static_cast<int>(c->frame.midY()), 0,
                              static_cast<int>(c->frame.height / 2) + 8);
    }
}

bool ViewWidget::focusNextPrevChild(bool next) {
    const auto order = focusOrder(a11y_->items());
    // With nothing focusable in the tree, Qt moves the focus to the next widget as usual.
    if (order.empty()) return QWidget::focusNextPrevChild(next);
    // An editor may have taken the focus by a click.
    std::uint64_t current = focused_;
    for (const auto& [id, edit] : editors_) {
        if (edit->hasFocus()) current = id;
    }
    setFocused(nextFocus(order, current, next));
    return true;
}

void ViewWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Space and Return activate the focused control; any other key, or no focused control,
            // goes on to QWidget.
            if (focused_ && host_.tree().control(focused_)) {
                activate(focused_);
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void ViewWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    a11y_->shown();
}

void ViewWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tabbing into the view lands on its first control (Shift+Tab: its last).
    const bool tab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Only when nothing is focused yet: the first id of the order for Tab, the last for Shift+Tab.
    // If the order yields none, the ring is repainted as when focus returns.
    if (tab && !focused_) {
        if (const std::uint64_t first =
                nextFocus(focusOrder(a11y_->items()), 0, event->reason() == Qt::TabFocusReason)) {
            setFocused(first);
            return;
        }
    }
    repaintRing(focused_);
}

void ViewWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The ring is drawn only while the widget has focus, so losing it must repaint the ring away.
    repaintRing(focused_);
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
    // pixelDelta is used when the device reports it; otherwise one 120-unit wheel notch scrolls 40
    // points. Both are negated, so rolling away from the user gives a negative dy.
    const double dy = event->pixelDelta().isNull() ? -event->angleDelta().y() / 120.0 * 40 : -event->pixelDelta().y();
    // What no scroll view of the tree takes goes on to the scrolled window around it.
    if (!host_.scrolled(pointOf(event->position()), dy)) event->ignore();
}

bool ViewWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string text =
            host_.helpAt({static_cast<double>(help->pos().x()), static_cast<double>(help->pos().y())});
        // The event counts as handled either way; with no help text any tooltip still showing is
        // hidden.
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
    // Deleted by Qt once closed, so each call builds a fresh menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::Text:
                // Text items show as disabled entries.
                menu->addAction(QString::fromStdString(item.title))->setEnabled(false);
                break;
            case MenuItem::Kind::Button: {
                Action action = item.action;
                // The action is copied into the lambda, and the connection lives as long as the
                // menu does.
                QObject::connect(menu->addAction(QString::fromStdString(item.title)), &QAction::triggered, menu,
                                 [action] {
                                     if (action) action();
                                 });
                break;
            }
        }
    }
    // Pops up at the anchor's bottom-left corner, in screen coordinates.
    menu->popup(mapToGlobal(QPoint(static_cast<int>(anchor.minX()), static_cast<int>(std::ceil(anchor.maxY())))));
}

void ViewWidget::syncEditors() {
    const auto infos = host_.tree().editors();
    std::map<std::uint64_t, QPlainTextEdit*> keep;
    for (const auto& info : infos) {
        QPlainTextEdit* edit = nullptr;
        // A reused editor is removed from editors_, so whatever is left there after the loop
        // belongs to editors no longer in the tree.
        if (auto it = editors_.find(info.id); it != editors_.end()) {
            edit = it->second;
            editors_.erase(it);
        } else {
            // A child of this widget, so Qt deletes it together with the widget.
            edit = new QPlainTextEdit(this);
            edit->setFrameShape(QFrame::NoFrame);
            edit->setAttribute(Qt::WA_InputMethodEnabled, true);
            // Focus comes from a click, not from the window opening: an editor
            // grabbing focus would also scroll its window away from the top.
            edit->setFocusPolicy(Qt::ClickFocus);
            // Tab leaves the editor for the next control instead of typing a tab.
            edit->setTabChangesFocus(true);
            edit->viewport()->setAutoFillBackground(false);
            edit->setAutoFillBackground(false);
            edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
            edit->document()->setDocumentMargin(0);
            edit->setContentsMargins(0, 0, 0, 0);
            const std::uint64_t id = info.id;
            // The onChange handler is looked up in the current tree on every change rather than
            // captured, because rebuilding the tree replaces the handlers.
            QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, id] {
                const std::string text = edit->toPlainText().toStdString();
                // setPlainText below also fires textChanged, but sent_ already holds that text, so
                // the model's own change is not reported back to it.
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
        edit->setAccessibleName(QString::fromStdString(info.placeholder));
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
    // Editors left over are gone from the tree; deleteLater holds off the deletion until control
    // returns to Qt's event loop.
    for (auto& [id, edit] : editors_) {
        sent_.erase(id);
        edit->deleteLater();
    }
    editors_ = std::move(keep);
}

}  // namespace velbrin::view

#pragma once

// A host's content inside a window: the tree's widget, in a scroll area that
// scrolls when the window is shorter than the content. The scroll indicator
// lies over the content's right edge instead of beside it, so the window keeps
// its width and the content its layout whether or not it scrolls.

#include <QScrollArea>

#include "view/qt_view_widget.h"

class QScrollBar;

namespace velbrin::view {

class HostFrame final : public QScrollArea {
public:
    HostFrame(ViewHost& host, Color background, QWidget* parent = nullptr);
    ~HostFrame() override;

    [[nodiscard]] ViewWidget* content() const { return view_; }
    // Content size in points (the window's ideal content size).
    [[nodiscard]] QSize contentSize() const;
    // The scroll indicator over the content; shown only while the content scrolls.
    [[nodiscard]] QScrollBar* indicator() const { return indicator_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tells the host which band of its content the window shows.
    void syncViewport();
    // Follows the area's own (hidden) scroll bar: range, page, place, shown.
    void syncIndicator();

    ViewHost& host_;
    ViewWidget* view_;
    QScrollBar* indicator_;
};

}  // namespace velbrin::view

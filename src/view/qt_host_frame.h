#pragma once

// A host's content inside a window: the tree's widget, in a scroll area that
// shows a scroll bar only when the window is shorter than the content.

#include <QScrollArea>

#include "view/qt_view_widget.h"

namespace velbrin::view {

class HostFrame final : public QScrollArea {
public:
    HostFrame(ViewHost& host, Color background, QWidget* parent = nullptr);
    ~HostFrame() override;

    [[nodiscard]] ViewWidget* content() const { return view_; }
    // Content size in points (the window's ideal content size).
    [[nodiscard]] QSize contentSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tells the host which band of its content the window shows.
    void syncViewport();

    ViewHost& host_;
    ViewWidget* view_;
};

}  // namespace velbrin::view

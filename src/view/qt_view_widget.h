#pragma once

// The widget every on-screen host paints its tree into. Qt-side only.

#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

#include "view/color.h"
#include "view/host.h"

class QPlainTextEdit;

namespace velbrin::view {

class ViewWidget final : public QWidget {
public:
    ViewWidget(ViewHost& host, Color background, QWidget* parent = nullptr);
    ~ViewWidget() override;

    // Sizes the widget to the host's content (the host's width, its height).
    void fitToContent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void syncEditors();
    void openMenu(const std::vector<MenuItem>& items, Rect anchor);

    ViewHost& host_;
    Color background_;
    std::map<std::uint64_t, QPlainTextEdit*> editors_;
    std::map<std::uint64_t, std::string> sent_;  // the text each editor last reported
};

}  // namespace velbrin::view

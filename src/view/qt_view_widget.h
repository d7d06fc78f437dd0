#pragma once

// The widget every on-screen host paints its tree into. Qt-side only.

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "view/color.h"
#include "view/host.h"

class QPlainTextEdit;

namespace velbrin::view {

class AccessibleBridge;

class ViewWidget final : public QWidget {
public:
    ViewWidget(ViewHost& host, Color background, QWidget* parent = nullptr);
    ~ViewWidget() override;

    // Sizes the widget to the host's content (the host's width, its height).
    void fitToContent();

    // ---- keyboard and assistive technology
    // Runs what a click on the control runs (a menu button opens its menu).
    void activate(std::uint64_t id);
    // The control (or editor) with the keyboard focus; 0 for none.
    [[nodiscard]] std::uint64_t focusedControl() const { return focused_; }
    // Moves the focus to the first editor, if the view has one; returns whether it did.
    bool focusFirstEditor();
    [[nodiscard]] AccessibleBridge& accessibility() { return *a11y_; }
    [[nodiscard]] QWidget* nativeEditor(std::uint64_t id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void syncEditors();
    void openMenu(const std::vector<MenuItem>& items, Rect anchor);
    void treeChanged();
    void setFocused(std::uint64_t id);
    void repaintRing(std::uint64_t id);

    ViewHost& host_;
    Color background_;
    std::map<std::uint64_t, QPlainTextEdit*> editors_;
    std::map<std::uint64_t, std::string> sent_;  // the text each editor last reported
    std::uint64_t focused_ = 0;
    std::unique_ptr<AccessibleBridge> a11y_;
};

}  // namespace velbrin::view

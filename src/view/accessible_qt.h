#pragma once

// The engine's views as Qt accessibility objects (AT-SPI on Linux, the
// native API on macOS): the widget a host paints into reports the items of
// its tree (accessible.h) as its children, one QAccessibleInterface each,
// kept by the item's identity across rebuilds, and tells assistive
// technology what came, went or changed after every layout. Qt-side only.

#include <QAccessible>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "view/accessible.h"

class QWidget;

namespace velbrin::view {

class Tree;

class AccessibleBridge {
public:
    struct Hooks {
        std::function<const Tree&()> tree;
        std::function<void(std::uint64_t)> press;             // as a click on that control
        std::function<QWidget*(std::uint64_t)> nativeEditor;  // the widget standing in for an editor
        std::function<std::uint64_t()> focused;               // the control with the keyboard focus
    };

    AccessibleBridge(QWidget& widget, Hooks hooks);
    ~AccessibleBridge();
    AccessibleBridge(const AccessibleBridge&) = delete;
    AccessibleBridge& operator=(const AccessibleBridge&) = delete;

    // After every layout: reads the tree again and reports what changed.
    void treeChanged();
    // The keyboard focus moved to this control (0: to none).
    void focusMoved(std::uint64_t id);
    // The widget was shown: says what its live regions hold.
    void shown();
    // The role of the widget itself (a toast is an alert).
    void setRole(QAccessible::Role role) { role_ = role; }
    [[nodiscard]] QAccessible::Role role() const { return role_; }

    [[nodiscard]] const std::vector<AccessibleItem>& items();
    [[nodiscard]] const AccessibleItem* item(std::uint64_t id);
    [[nodiscard]] int indexOf(std::uint64_t id);
    [[nodiscard]] QAccessibleInterface* child(int index);
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child);
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y);
    [[nodiscard]] QWidget& widget() { return widget_; }
    [[nodiscard]] const Hooks& hooks() const { return hooks_; }

private:
    QAccessibleInterface* interfaceFor(std::uint64_t id);
    void drop(std::uint64_t id);
    void commit(std::vector<AccessibleItem> items);
    // Says `text` without moving the focus, as a live region does.
    void announce(const std::string& text);

    QWidget& widget_;
    Hooks hooks_;
    std::vector<AccessibleItem> items_;
    bool stale_ = true;
    QAccessible::Role role_ = QAccessible::Client;
    LiveRegionSpeaker speaker_;
    std::map<std::uint64_t, QAccessible::Id> registered_;
};

// Gives every widget that holds a bridge its accessible interface; installed once.
void installAccessibleFactory(std::function<AccessibleBridge*(QObject*)> bridgeOf);

}  // namespace velbrin::view

/*
 * Serves the items built by accessibleItems to Qt's accessibility framework.
 * installAccessibleFactory stores a lookup from QObject to AccessibleBridge and installs a
 * factory, so Qt gives each widget the lookup knows a HostWidgetInterface, which forwards child,
 * hit-test and focus queries to the bridge. The bridge caches the item list and rebuilds it lazily
 * when marked stale. It creates one ItemInterface per id on demand and keeps its Qt handle in
 * registered_. An ItemInterface holds only its id and asks the bridge for the current item on
 * every call. treeChanged diffs the old and new lists, sends Qt events, drops interfaces of
 * vanished items and passes live-region text to announce.
 */
#include "view/accessible_qt.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "async/executor.h"
#include "view/tree.h"

namespace velbrin::view {

namespace {

// Text and Tag both become static text, and a busy indicator is reported as a progress bar.
QAccessible::Role qtRole(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Button:
            return QAccessible::Button;
        case AccessibleRole::Link:
            return QAccessible::Link;
        case AccessibleRole::CheckBox:
            return QAccessible::CheckBox;
        case AccessibleRole::Radio:
            return QAccessible::RadioButton;
        case AccessibleRole::MenuButton:
            return QAccessible::ButtonMenu;
        case AccessibleRole::Text:
        case AccessibleRole::Tag:
            return QAccessible::StaticText;
        case AccessibleRole::Editor:
            return QAccessible::EditableText;
        case AccessibleRole::ProgressBar:
        case AccessibleRole::Busy:
            return QAccessible::ProgressBar;
        case AccessibleRole::Image:
            return QAccessible::Graphic;
    }
    return QAccessible::StaticText;
}

// Turns a fraction into a whole percent, rounding halfway cases away from zero: 0.426 gives 43.
int percentOf(double fraction) {
    return static_cast<int>(std::lround(fraction * 100));
}

// One item of a widget's tree. It holds only the identity and reads the
// bridge's current items, so it stays right across rebuilds that keep it.
class ItemInterface final : public QAccessibleInterface,
                            public QAccessibleActionInterface,
                            public QAccessibleValueInterface {
public:
    // The interface keeps no item data. Every query goes through current(), so after each commit
    // it reports the latest list.
    ItemInterface(AccessibleBridge& bridge, QWidget& widget, std::uint64_t id)
        : bridge_(&bridge), widget_(&widget), id_(id) {}

    // Once this is called, current() returns null and isValid() false, whatever the bridge's items
    // hold.
    void detach() { bridge_ = nullptr; }

    [[nodiscard]] bool isValid() const override { return current() != nullptr; }
    // No QObject backs an item; Qt knows it only through the registered interface.
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    [[nodiscard]] QAccessibleInterface* focusChild() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // An item is always a direct child of the host widget's interface and has no children of its
    // own.
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        const AccessibleItem* i = current();
        if (!i) return {};
        switch (t) {
            case QAccessible::Name:
                return QString::fromStdString(i->name);
            case QAccessible::Description:
                return QString::fromStdString(i->description);
            case QAccessible::Value:
                // A progress value is given as a percent, so 0.43 becomes "43%". Otherwise this is
                // the editor's content, which is empty for other items.
                if (i->value) return QStringLiteral("%1%").arg(percentOf(*i->value));
                return QString::fromStdString(i->text);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    [[nodiscard]] QRect rect() const override {
        const AccessibleItem* i = current();
        if (!i || !widget_) return {};
        // Frames are in root coordinates and are used as the widget's own. The origin is floored
        // and the size rounded up, so a frame at x 10.6 with width 20.2 spans 10 to 31.
        const QPoint origin = widget_->mapToGlobal(
            QPoint(static_cast<int>(std::floor(i->frame.minX())), static_cast<int>(std::floor(i->frame.minY()))));
        return {origin,
                QSize(static_cast<int>(std::ceil(i->frame.width)), static_cast<int>(std::ceil(i->frame.height)))};
    }
    [[nodiscard]] QAccessible::Role role() const override {
        const AccessibleItem* i = current();
        return i ? qtRole(i->role) : QAccessible::NoRole;
    }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        const AccessibleItem* i = current();
        if (!i) {
            s.invalid = true;
            return s;
        }
        s.disabled = !i->enabled;
        s.focusable = i->pressable && i->enabled;
        // bridge_ is non-null here because current() found an item. Focus comes from the host's
        // focused hook; without that hook no item reports itself focused.
        s.focused = s.focusable && bridge_->hooks().focused && bridge_->hooks().focused() == id_;
        // Having a checked state at all makes an item checkable, so an unselected radio row is
        // checkable but not checked.
        s.checkable = i->checked.has_value();
        s.checked = i->checked.value_or(false);
        s.busy = i->busy;
        // Only editors and pressable items are writable or operable; everything else is reported
        // read-only.
        s.readOnly = !i->pressable && i->role != AccessibleRole::Editor;
        s.linked = i->role == AccessibleRole::Link;
        s.invisible = widget_ && !widget_->isVisible();
        return s;
    }
    // Qt asks here for the optional interfaces: actions only for pressable items, values only for
    // items that have a value.
    void* interface_cast(QAccessible::InterfaceType type) override {
        const AccessibleItem* i = current();
        if (!i) return nullptr;
        if (type == QAccessible::ActionInterface && i->pressable) return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && i->value) return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // ---- actions
    [[nodiscard]] QStringList actionNames() const override {
        const AccessibleItem* i = current();
        if (!i || !i->pressable || !i->enabled) return {};
        // A checkable item offers toggle first, and a menu button offers show-menu first. Every
        // offered name leads to doAction, which calls the same press hook.
        if (i->checked) return {toggleAction(), pressAction()};
        if (i->role == AccessibleRole::MenuButton) return {showMenuAction(), pressAction()};
        return {pressAction()};
    }
    void doAction(const QString& name) override {
        const AccessibleItem* i = current();
        // Nothing happens for a name not in actionNames(), or for an item that is gone or
        // disabled.
        if (!i || !i->pressable || !i->enabled || !actionNames().contains(name)) return;
        // Later, on the event loop: the action may rebuild or close what asked for it.
        QPointer<QWidget> w = widget_;
        auto press = bridge_->hooks().press;
        const std::uint64_t id = id_;
        // The lambda captures copies of the widget pointer, the hook and the id rather than this
        // or the bridge, so it does not depend on either still existing when it runs. It does
        // nothing if the widget was destroyed in the meantime.
        QMetaObject::invokeMethod(
            widget_.data(),
            [w, press, id] {
                if (w && press) press(id);
            },
            Qt::QueuedConnection);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // ---- value: a progress in percent
    [[nodiscard]] QVariant currentValue() const override {
        const AccessibleItem* i = current();
        return i && i->value ? QVariant(percentOf(*i->value)) : QVariant();
    }
    // Values are read-only here: the range is fixed at 0 to 100 percent in steps of 1.
    void setCurrentValue(const QVariant&) override {}
    [[nodiscard]] QVariant maximumValue() const override { return 100; }
    [[nodiscard]] QVariant minimumValue() const override { return 0; }
    [[nodiscard]] QVariant minimumStepSize() const override { return 1; }

private:
    // Null once detached or once the widget is destroyed. Otherwise the bridge looks the id up,
    // which may first rebuild a stale list.
    [[nodiscard]] const AccessibleItem* current() const {
        if (!bridge_ || !widget_) return nullptr;
        return bridge_->item(id_);
    }

    AccessibleBridge* bridge_;
    QPointer<QWidget> widget_;
    std::uint64_t id_;
};

// The widget a host paints into: its children are its tree's items, with
// native editors standing in for the editors they cover.
class HostWidgetInterface final : public QAccessibleWidget {
public:
    // The base class gets the bridge's role at construction, and role() asks the bridge again on
    // every call.
    HostWidgetInterface(QWidget* w, AccessibleBridge& bridge) : QAccessibleWidget(w, bridge.role()), bridge_(bridge) {}

    [[nodiscard]] QAccessible::Role role() const override { return bridge_.role(); }

    // Every item counts as a child, including those whose interface comes from a native editor.
    [[nodiscard]] int childCount() const override { return static_cast<int>(bridge_.items().size()); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override { return bridge_.child(index); }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return bridge_.indexOfChild(child);
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override { return bridge_.childAt(x, y); }
    // Falls back to Qt's own focus child when there is no focused hook, when the hook returns 0,
    // or when the id is no longer among the items.
    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        const auto& focused = bridge_.hooks().focused;
        const std::uint64_t id = focused ? focused() : 0;
        const int at = id ? bridge_.indexOf(id) : -1;
        return at >= 0 ? bridge_.child(at) : QAccessibleWidget::focusChild();
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        // A host with no name takes its window's title.
        if (t == QAccessible::Name && s.isEmpty()) s = widget()->window()->windowTitle();
        return s;
    }

private:
    AccessibleBridge& bridge_;
};

// Empty until installAccessibleFactory stores a function; as a function-local static it lasts for
// the rest of the program.
std::function<AccessibleBridge*(QObject*)>& bridgeLookup() {
    static std::function<AccessibleBridge*(QObject*)> lookup;
    return lookup;
}

// Returns null for objects that are not widgets, for any object before installation, and for
// widgets the lookup maps to no bridge, so that Qt uses another factory or its own interface.
QAccessibleInterface* hostWidgetFactory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || !bridgeLookup()) return nullptr;
    AccessibleBridge* bridge = bridgeLookup()(object);
    return bridge ? new HostWidgetInterface(w, *bridge) : nullptr;
}

}  // namespace

void installAccessibleFactory(std::function<AccessibleBridge*(QObject*)> bridgeOf) {
    // Only the first call takes effect. A later function is discarded, and the factory is never
    // installed twice.
    if (bridgeLookup()) return;
    bridgeLookup() = std::move(bridgeOf);
    QAccessible::installFactory(hostWidgetFactory);
}

AccessibleBridge::AccessibleBridge(QWidget& widget, Hooks hooks) : widget_(widget), hooks_(std::move(hooks)) {}

// Every interface this bridge registered is detached and then deleted through its handle.
// Interfaces of native editors are never registered here, so they are left alone.
AccessibleBridge::~AccessibleBridge() {
    for (auto& [id, handle] : registered_) {
        if (auto* iface = static_cast<ItemInterface*>(QAccessible::accessibleInterface(handle))) iface->detach();
        QAccessible::deleteAccessibleInterface(handle);
    }
}

const std::vector<AccessibleItem>& AccessibleBridge::items() {
    // The list is rebuilt lazily. treeChanged() only marks it stale while no client is active, and
    // the first query after that reads the tree again.
    if (stale_) commit(accessibleItems(hooks_.tree()));
    return items_;
}

void AccessibleBridge::commit(std::vector<AccessibleItem> items) {
    items_ = std::move(items);
    stale_ = false;
    // Interfaces of items that are gone go with them; the others stay.
    std::vector<std::uint64_t> gone;
    for (const auto& [id, handle] : registered_) {
        if (std::none_of(items_.begin(), items_.end(), [id = id](const AccessibleItem& i) { return i.id == id; })) {
            gone.push_back(id);
        }
    }
    for (auto id : gone) drop(id);
}

// Linear search by id. The pointer points into items_ and holds only until the next commit
// replaces that list.
const AccessibleItem* AccessibleBridge::item(std::uint64_t id) {
    for (const auto& i : items()) {
        if (i.id == id) return &i;
    }
    return nullptr;
}

int AccessibleBridge::indexOf(std::uint64_t id) {
    const auto& all = items();
    for (std::size_t n = 0; n < all.size(); ++n) {
        if (all[n].id == id) return static_cast<int>(n);
    }
    return -1;
}

QAccessibleInterface* AccessibleBridge::interfaceFor(std::uint64_t id) {
    // An id covered by a native editor is served by that widget's own interface and is never
    // registered here.
    if (QWidget* native = hooks_.nativeEditor ? hooks_.nativeEditor(id) : nullptr) {
        return QAccessible::queryAccessibleInterface(native);
    }
    if (auto it = registered_.find(id); it != registered_.end()) return QAccessible::accessibleInterface(it->second);
    // Created on first request and kept in registered_ until its item disappears, so one id keeps
    // one interface across rebuilds.
    auto* iface = new ItemInterface(*this, widget_, id);
    registered_[id] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

QAccessibleInterface* AccessibleBridge::child(int index) {
    const auto& all = items();
    if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
    return interfaceFor(all[static_cast<std::size_t>(index)].id);
}

int AccessibleBridge::indexOfChild(const QAccessibleInterface* child) {
    if (!child) return -1;
    const auto& all = items();
    for (std::size_t n = 0; n < all.size(); ++n) {
        const std::uint64_t id = all[n].id;
        QWidget* native = hooks_.nativeEditor ? hooks_.nativeEditor(id) : nullptr;
        // A native editor matches by its QObject; any other child matches by the interface
        // registered for its id.
        if (native && child->object() == native) return static_cast<int>(n);
        if (auto it = registered_.find(id);
            it != registered_.end() && QAccessible::accessibleInterface(it->second) == child) {
            return static_cast<int>(n);
        }
    }
    return -1;
}

QAccessibleInterface* AccessibleBridge::childAt(int x, int y) {
    // Qt passes screen coordinates, and the frames are compared in widget coordinates.
    const QPoint local = widget_.mapFromGlobal(QPoint(x, y));
    const auto& all = items();
    // The last item drawn over the point: items later in reading order lie on top.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->frame.contains({static_cast<double>(local.x()), static_cast<double>(local.y())})) {
            return interfaceFor(it->id);
        }
    }
    return nullptr;
}

void AccessibleBridge::drop(std::uint64_t id) {
    // An id without an interface is ignored, so commit can pass any id that has vanished.
    auto it = registered_.find(id);
    if (it == registered_.end()) return;
    if (auto* iface = static_cast<ItemInterface*>(QAccessible::accessibleInterface(it->second))) iface->detach();
    QAccessible::deleteAccessibleInterface(it->second);
    registered_.erase(it);
}

void AccessibleBridge::treeChanged() {
    if (!QAccessible::isActive()) {
        // Nobody listens: the tree is read again only when someone asks.
        stale_ = true;
        return;
    }
    // What clients were told, and what the tree holds now.
    const std::vector<AccessibleItem> before = items();
    std::vector<AccessibleItem> after = accessibleItems(hooks_.tree());
    const AccessibleChanges c = accessibleChanges(before, after);
    // Items that go are reported while they can still say where they were.
    for (auto id : c.removed) {
        if (auto it = registered_.find(id); it != registered_.end()) {
            QAccessibleEvent gone(QAccessible::accessibleInterface(it->second), QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
        }
    }
    commit(std::move(after));
    if (c.empty()) return;
    // Live-region speech compares the old list with the committed one and is skipped while the
    // widget is hidden.
    if (widget_.isVisible()) announce(speaker_.changed(before, items_, async::monoNow()));
    // Only items someone has asked about have interfaces to tell of; the rest
    // are read fresh when asked.
    auto known = [this](std::uint64_t id) -> QAccessibleInterface* {
        auto it = registered_.find(id);
        return it == registered_.end() ? nullptr : QAccessible::accessibleInterface(it->second);
    };
    for (auto id : c.renamed) {
        // A live region's changes are said by its speaker, at its pace, not at every tick.
        const AccessibleItem* now = item(id);
        if (now && now->live) continue;
        if (auto* iface = known(id)) {
            QAccessibleEvent e(iface, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&e);
        }
    }
    for (auto id : c.restated) {
        if (auto* iface = known(id)) {
            QAccessible::State changed;
            // The event carries which flags changed; all three are always marked, whichever of
            // enabled, checked or busy actually changed.
            changed.disabled = changed.checked = changed.busy = true;
            QAccessibleStateChangeEvent e(iface, changed);
            QAccessible::updateAccessibility(&e);
        }
    }
    for (auto id : c.revalued) {
        const AccessibleItem* i = item(id);
        auto* iface = known(id);
        // A change only to an editor's text has no value, so no value event is sent for it.
        if (i && iface && i->value) {
            QAccessibleValueChangeEvent e(iface, percentOf(*i->value));
            QAccessible::updateAccessibility(&e);
        }
    }
    for (auto id : c.added) {
        // interfaceFor creates and registers an interface for each new id, or returns a native
        // editor's, so every added item gets an event, unlike the changes above, which only reach
        // known interfaces.
        QAccessibleEvent created(interfaceFor(id), QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
}

void AccessibleBridge::focusMoved(std::uint64_t id) {
    if (!QAccessible::isActive()) return;
    // An id of 0, or one not among the current items, sends no event.
    QAccessibleInterface* iface = id && indexOf(id) >= 0 ? interfaceFor(id) : nullptr;
    if (iface) {
        QAccessibleEvent e(iface, QAccessible::Focus);
        QAccessible::updateAccessibility(&e);
    }
}

void AccessibleBridge::shown() {
    if (!QAccessible::isActive()) return;
    // Says every named live text in the current list and records when each one was said.
    announce(speaker_.shown(items(), async::monoNow()));
}

void AccessibleBridge::announce(const std::string& text) {
    // Empty text, or no active client, sends nothing.
    if (!QAccessible::isActive() || text.empty()) return;
    // The alert's name is what is said (setting it tells clients of the change).
    widget_.setAccessibleName(QString::fromStdString(text));
    QAccessibleEvent alert(&widget_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace velbrin::view

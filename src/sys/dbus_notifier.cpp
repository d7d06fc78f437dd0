/*
 * Sends desktop notifications over the session bus and holds delayed ones until their wall-clock
 * moment. All state lives in a shared State, and the timer callback and each reply handler keep
 * only a weak reference, so they do nothing once the notifier is gone. add either sends at once or
 * keeps the request in pending, then rearm schedules tick for the earliest moment; tick sends what
 * is due and rearms. Each reply records the service's id for its identifier in shown, and later
 * sends pass that id as the one to replace.
 */
#include "sys/dbus_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "async/executor.h"

namespace velbrin::sys {

namespace {

// How long a kept request may wait before the wall clock is looked at again.
// Short enough that a moment passed during sleep is honoured soon after
// waking; long enough to cost nothing.
constexpr auto kRecheck = std::chrono::seconds(15);
// A service that never answers must not hold replies forever.
constexpr int kCallTimeoutMs = 10'000;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

struct DbusNotifier::State : std::enable_shared_from_this<DbusNotifier::State> {
    std::optional<QDBusConnection> connection;  // none: the session bus, on first use

    struct Kept {
        NotificationRequest request;
        async::WallTime fireAt;
    };
    std::map<std::string, Kept> pending;
    // Identifier → the service's id of the notification shown for it.
    std::map<std::string, std::uint32_t> shown;

    // The executor the timer was scheduled on, so that cancelTimer reaches the same one; it is
    // null when no timer is live.
    async::Executor* timerOwner = nullptr;
    async::TimerId timer = 0;

    QDBusConnection& bus() {
        if (!connection) connection.emplace(QDBusConnection::sessionBus());
        return *connection;
    }

    void cancelTimer() {
        if (timerOwner) timerOwner->cancelTimer(timer);
        timerOwner = nullptr;
    }

    void rearm() {
        cancelTimer();
        if (pending.empty()) return;
        auto next = pending.begin()->second.fireAt;
        for (const auto& [id, kept] : pending) next = std::min(next, kept.fireAt);
        const auto remaining = std::chrono::duration_cast<async::Duration>(next - async::now());
        // The delay is clamped to 0..15 s. A request due in 40 s is rechecked after 15 and 30 s
        // and sent at 40 s, while an overdue one fires at once.
        const auto delay = std::clamp<async::Duration>(remaining, async::Duration(0), kRecheck);
        std::weak_ptr<State> weak = shared_from_this();
        timerOwner = &async::current();
        timer = timerOwner->schedule(delay, [weak] {
            if (auto self = weak.lock()) self->tick();
        });
    }

    void tick() {
        // The timer has already fired, so it is forgotten before rearm would cancel it.
        timerOwner = nullptr;
        const auto now = async::now();
        std::vector<Kept> due;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->second.fireAt <= now) {
                due.push_back(std::move(it->second));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        // Due requests leave the map in identifier order, and the stable sort sends them in the
        // order of their moments.
        std::stable_sort(due.begin(), due.end(), [](const Kept& a, const Kept& b) { return a.fireAt < b.fireAt; });
        for (const auto& kept : due) send(kept.request);
        rearm();
    }

    void send(const NotificationRequest& r) {
        QDBusConnection& c = bus();
        // A bus that is not connected drops the request without a trace.
        if (!c.isConnected()) return;
        QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, "Notify");
        QVariantMap hints;
        if (r.sound) hints.insert("sound-name", QStringLiteral("message-new-instant"));
        const auto known = shown.find(r.identifier);
        // A replace id of 0 asks the service for a new notification instead of replacing one.
        const std::uint32_t replaces = known == shown.end() ? 0 : known->second;
        // Notify's arguments are the app name, the id to replace, an empty icon, the title, the
        // body, no actions, the hints, and -1 for the service's default timeout.
        call << QString::fromLatin1(appName) << static_cast<uint>(replaces) << QString() << qs(r.title) << qs(r.body)
             << QStringList() << hints << static_cast<int>(-1);
        auto* watcher = new QDBusPendingCallWatcher(c.asyncCall(call, kCallTimeoutMs));
        std::weak_ptr<State> weak = shared_from_this();
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [weak, identifier = r.identifier](QDBusPendingCallWatcher* w) {
                             QDBusPendingReply<uint> reply = *w;
                             // A failed or errored reply leaves shown unchanged.
                             if (auto self = weak.lock(); self && reply.isValid() && !reply.isError()) {
                                 self->shown[identifier] = reply.value();
                             }
                             w->deleteLater();
                         });
    }
};

DbusNotifier::DbusNotifier() : state_(std::make_shared<State>()) {}

DbusNotifier::DbusNotifier(const QDBusConnection& connection) : state_(std::make_shared<State>()) {
    state_->connection.emplace(connection);
}

// Kept requests are dropped unsent.
DbusNotifier::~DbusNotifier() {
    state_->cancelTimer();
}

void DbusNotifier::add(const NotificationRequest& request) {
    // A zero, negative or missing interval sends now and drops any kept request with the same
    // identifier. An interval of 2.5 s is stored as now plus 2,500,000 µs.
    if (request.afterSeconds && *request.afterSeconds > 0) {
        const auto after =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(*request.afterSeconds));
        state_->pending[request.identifier] = State::Kept{request, async::now() + after};
    } else {
        state_->pending.erase(request.identifier);
        state_->send(request);
    }
    state_->rearm();
}

void DbusNotifier::removePending(const std::vector<std::string>& identifiers) {
    for (const auto& id : identifiers) state_->pending.erase(id);
    state_->rearm();
}

std::vector<std::string> DbusNotifier::pendingIdentifiers() const {
    std::vector<std::string> out;
    for (const auto& [id, kept] : state_->pending) out.push_back(id);
    return out;
}

}  // namespace velbrin::sys

#pragma once

// Desktop notifications through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications).
//
// The service has no notion of a notification due later, so requests with a
// time interval are kept here and sent at their wall-clock moment. The check
// re-arms on a short monotonic timer and compares the wall clock each time,
// so a moment that passes while the machine sleeps is honoured within a few
// seconds of waking. Every bus call is asynchronous: a missing, refusing or
// hanging service loses the notification and nothing else.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sys/notifier.h"

class QDBusConnection;

namespace velbrin::sys {

class DbusNotifier : public Notifier {
public:
    // The user's session bus, connected on first use.
    DbusNotifier();
    // A given connection (a private bus in tests).
    explicit DbusNotifier(const QDBusConnection& connection);
    ~DbusNotifier() override;
    DbusNotifier(const DbusNotifier&) = delete;
    DbusNotifier& operator=(const DbusNotifier&) = delete;

    // The service asks nobody for permission; the desktop's own settings decide.
    void requestAuthorization() override {}
    // Without an interval: sent now. With one: kept until its moment. Either
    // way it replaces a pending request with the same identifier, and a shown
    // notification with that identifier is updated in place.
    void add(const NotificationRequest& request) override;
    void removePending(const std::vector<std::string>& identifiers) override;

    [[nodiscard]] std::vector<std::string> pendingIdentifiers() const;

    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* objectPath = "/org/freedesktop/Notifications";
    static constexpr const char* interface = "org.freedesktop.Notifications";
    static constexpr const char* appName = "velbrin";

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velbrin::sys

#pragma once

// A private D-Bus bus for the notification tests, and a notification service
// on it that records what it is sent. Nothing here touches the user's own
// session bus.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velbrin::tenant::testdata {

// A dbus-daemon of our own with a configuration that starts no services on
// demand, so a missing notification service stays missing.
class PrivateBus {
public:
    // None when dbus-daemon cannot be started here.
    static std::unique_ptr<PrivateBus> start(const std::string& folder);
    ~PrivateBus();

    [[nodiscard]] const QString& address() const { return address_; }
    // A new connection with a name of its own; closed by disconnect().
    [[nodiscard]] QDBusConnection connect(const QString& name) const;
    static void disconnect(const QString& name);

private:
    PrivateBus() = default;
    QProcess daemon_;
    QString address_;
};

struct Received {
    std::string appName;
    unsigned replacesId = 0;
    std::string summary;
    std::string body;
    std::optional<std::string> soundName;
    int expireTimeout = 0;
};

// org.freedesktop.Notifications on a connection, answering Notify with fresh
// ids, or refusing every call with an error.
class RecordingNotificationService : public QDBusVirtualObject {
public:
    RecordingNotificationService(QDBusConnection connection, bool refuse = false);
    ~RecordingNotificationService() override;

    [[nodiscard]] bool registered() const { return registered_; }
    std::vector<Received> received;
    std::vector<unsigned> closed;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection connection_;
    bool refuse_;
    bool registered_ = false;
    unsigned nextId_ = 100;
};

// Processes Qt events until pred holds or `limit` of real time has passed.
bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace velbrin::tenant::testdata

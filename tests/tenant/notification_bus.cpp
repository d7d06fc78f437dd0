/*
 * Starts a throwaway dbus-daemon on a Unix socket in a given folder and offers a fake desktop
 * notification service to register on it. start writes a permissive session-bus config, launches
 * the daemon and reads the address it prints. connect and disconnect open and close named client
 * connections to that address. RecordingNotificationService answers Notify and CloseNotification
 * on its connection and records each call in public vectors, which tests poll with pumpUntil while
 * Qt events are processed.
 */
#include "notification_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QVariantMap>

#include <sys/prctl.h>

#include <csignal>

#include "sys/dbus_notifier.h"

namespace velbrin::tenant::testdata {

std::unique_ptr<PrivateBus> PrivateBus::start(const std::string& folder) {
    const QString dir = QString::fromStdString(folder);
    const QString config = dir + "/bus.conf";
    QFile file(config);
    // Without a writable config file no daemon can start, so start gives nullptr.
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    // The config listens in the given folder, authenticates by the connecting process's
    // credentials, and lets any name be owned and any message be sent or watched.
    file.write(("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>unix:dir=" +
                dir.toStdString() +
                "</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n")
                   .c_str());
    file.close();

    std::unique_ptr<PrivateBus> bus(new PrivateBus);
    // The bus ends with the test program, even one that crashes.
    bus->daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // --print-address makes the daemon write its bus address as the first line on stdout, which is
    // read below. --nofork keeps it a direct child that the destructor can stop.
    bus->daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
    if (!bus->daemon_.waitForStarted(5000)) return nullptr;
    QElapsedTimer timer;
    timer.start();
    while (!bus->daemon_.canReadLine() && timer.elapsed() < 5000) bus->daemon_.waitForReadyRead(100);
    bus->address_ = QString::fromUtf8(bus->daemon_.readLine()).trimmed();
    if (bus->address_.isEmpty()) return nullptr;
    return bus;
}

PrivateBus::~PrivateBus() {
    // Stops the daemon politely first and allows it three seconds before killing it, then waits up
    // to three more.
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    // Each name is a separate connection in Qt's registry, and the same name must later be passed
    // to disconnect.
    return QDBusConnection::connectToBus(address_, name);
}

void PrivateBus::disconnect(const QString& name) {
    QDBusConnection::disconnectFromBus(name);
}

RecordingNotificationService::RecordingNotificationService(QDBusConnection connection, bool refuse)
    : connection_(std::move(connection)), refuse_(refuse) {
    // registered_ is true only if both the object path and the service name were taken; the
    // service is not requested when the object fails.
    registered_ = connection_.registerVirtualObject(sys::DbusNotifier::objectPath, this, QDBusConnection::SingleNode) &&
                  connection_.registerService(sys::DbusNotifier::service);
}

RecordingNotificationService::~RecordingNotificationService() {
    connection_.unregisterService(sys::DbusNotifier::service);
    connection_.unregisterObject(sys::DbusNotifier::objectPath);
}

// The XML declares Notify with eight inputs and one output, and CloseNotification with one input,
// matching the argument counts that handleMessage accepts.
QString RecordingNotificationService::introspect(const QString&) const {
    return "<interface name=\"org.freedesktop.Notifications\">"
           "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
           "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
           "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
           "<arg type=\"u\" direction=\"out\"/></method>"
           "<method name=\"CloseNotification\"><arg type=\"u\" direction=\"in\"/></method>"
           "</interface>";
}

bool RecordingNotificationService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != sys::DbusNotifier::interface) return false;
    const auto args = message.arguments();
    // Arguments follow the notification spec's order: app name, replaces id, icon, summary, body,
    // actions, hints and timeout. The icon and actions are not recorded.
    if (message.member() == "Notify" && args.size() == 8) {
        Received r;
        r.appName = args[0].toString().toStdString();
        r.replacesId = args[1].toUInt();
        r.summary = args[3].toString().toStdString();
        r.body = args[4].toString().toStdString();
        const auto hints = qdbus_cast<QVariantMap>(args[6]);
        if (hints.contains("sound-name")) r.soundName = hints.value("sound-name").toString().toStdString();
        r.expireTimeout = args[7].toInt();
        // The call is recorded before the reply, so a refusing service still lists every attempt.
        received.push_back(r);
        if (refuse_) {
            connection.send(message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "no notifications"));
        } else {
            // A nonzero replaces id is echoed back; otherwise ids count up from 101.
            const unsigned id = r.replacesId ? r.replacesId : ++nextId_;
            connection.send(message.createReply(QVariant::fromValue(id)));
        }
        return true;
    }
    if (message.member() == "CloseNotification" && args.size() == 1) {
        closed.push_back(args[0].toUInt());
        connection.send(message.createReply());
        return true;
    }
    // Any other interface, method or argument count is reported as unhandled.
    return false;
}

bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    // The predicate is tested before any event is processed, so one that already holds returns
    // true at once.
    while (!pred()) {
        if (timer.elapsed() >= limit.count()) return false;
        // Each pass processes events for at most 20 ms and then sleeps 2 ms, so the limit can be
        // overshot by about one pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace velbrin::tenant::testdata

#include "app/single_instance.h"

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>

#include <unistd.h>

#include <cstdlib>

namespace velbrin::app {

namespace {

constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 2000;
constexpr qint64 kMaxMessage = 64 * 1024;  // URLs from the desktop; anything longer is not ours
// What a start without URLs sends: show the panel.
constexpr const char* kShow = "\n";

std::vector<std::string> parse(const QByteArray& message) {
    std::vector<std::string> urls;
    for (const QByteArray& line : message.split('\n')) {
        if (!line.isEmpty()) urls.push_back(line.toStdString());
    }
    return urls;
}

}  // namespace

struct SingleInstance::Impl {
    QLocalServer server;
    OnMessage onMessage;
};

std::string SingleInstance::defaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && QDir(QString::fromLocal8Bit(runtime)).exists()) {
        return std::string(runtime) + "/velbrin.socket";
    }
    return QDir::tempPath().toStdString() + "/velbrin-" + std::to_string(getuid()) + ".socket";
}

bool SingleInstance::handOver(const std::string& path, const std::vector<std::string>& urls) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(kConnectMs)) return false;
    QByteArray message;
    for (const std::string& url : urls) {
        if (url.find('\n') != std::string::npos) continue;  // one URL per line
        message += QByteArray::fromStdString(url) + '\n';
    }
    if (message.isEmpty()) message = kShow;
    socket.write(message);
    if (!socket.waitForBytesWritten(kWriteMs)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteMs);
    return true;
}

SingleInstance::SingleInstance() : impl_(std::make_unique<Impl>()) {}
SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen(const std::string& path, OnMessage onMessage) {
    impl_->onMessage = std::move(onMessage);
    QLocalServer& server = impl_->server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(path);
    // Someone answers there: that is the running instance. Nobody: a socket
    // left by a program that died, which we take over. (Qt puts a socket with
    // access options in place by renaming, so listening alone would silently
    // replace a live one.)
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kConnectMs)) return false;
    QLocalServer::removeServer(name);
    if (!server.listen(name)) return false;
    Impl* impl = impl_.get();
    QObject::connect(&server, &QLocalServer::newConnection, &server, [impl] {
        while (QLocalSocket* socket = impl->server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
                *buffer += socket->readAll();
                if (buffer->size() > kMaxMessage) socket->abort();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [impl, socket, buffer] {
                *buffer += socket->readAll();
                socket->deleteLater();
                if (buffer->isEmpty() || buffer->size() > kMaxMessage) return;
                if (impl->onMessage) impl->onMessage(parse(*buffer));
            });
        }
    });
    return true;
}

}  // namespace velbrin::app

/*
 * Implements the per-user socket. handOver is the client side and blocks on timed waits; listen is
 * the server side and runs on the Qt event loop. Each connection's bytes pile up in a buffer and
 * are decoded only when the writer disconnects, so a message is complete only once its sender
 * closes the connection.
 */
#include "app/single_instance.h"

#include "app/hand_over_message.h"

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace velbrin::app {

namespace {

constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 2000;
// The reader's cap is the decoder's own limit.
constexpr qint64 kMaxMessage = HandOverMessage::kMaxBytes;

}  // namespace

struct SingleInstance::Impl {
    QLocalServer server;
    OnMessage onMessage;
};

std::string SingleInstance::defaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder is used only when the variable is set, non-empty and names an existing
    // folder.
    if (runtime && *runtime && QDir(QString::fromLocal8Bit(runtime)).exists()) {
        return std::string(runtime) + "/velbrin.socket";
    }
    // The user id in the name keeps users apart in the shared temp folder.
    return QDir::tempPath().toStdString() + "/velbrin-" + std::to_string(getuid()) + ".socket";
}

bool SingleInstance::handOver(const std::string& path, const std::vector<std::string>& urls) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    // If no server answers within 1 s, the caller goes on to become the instance itself.
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(QByteArray::fromStdString(HandOverMessage::encode(urls)));
    if (!socket.waitForBytesWritten(kWriteMs)) return false;
    socket.disconnectFromServer();
    // Waits only if the socket has not already closed; closing the connection is what makes the
    // reader decode the message.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteMs);
    return true;
}

SingleInstance::SingleInstance() : impl_(std::make_unique<Impl>()) {}
SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen(const std::string& path, OnMessage onMessage) {
    impl_->onMessage = std::move(onMessage);
    QLocalServer& server = impl_->server;
    // Makes the socket reachable only by this user.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(path);
    // Someone answers there: that is the running instance. Nobody: a socket
    // left by a program that died, which we take over. (Qt puts a socket with
    // access options in place by renaming, so listening alone would silently
    // replace a live one.)
    QLocalSocket probe;
    probe.connectToServer(name);
    // A live instance answered, so this one is not first.
    if (probe.waitForConnected(kConnectMs)) return false;
    // Removes a file left behind so that listen can bind the name.
    QLocalServer::removeServer(name);
    if (!server.listen(name)) return false;
    Impl* impl = impl_.get();
    // The handler is tied to the server, so it goes away with the server.
    QObject::connect(&server, &QLocalServer::newConnection, &server, [impl] {
        while (QLocalSocket* socket = impl->server.nextPendingConnection()) {
            // One buffer per connection, shared by its two handlers.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
                *buffer += socket->readAll();
                // Past the cap the connection is aborted; a buffer larger than kMaxBytes never
                // decodes to a message.
                if (buffer->size() > kMaxMessage) socket->abort();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [impl, socket, buffer] {
                *buffer += socket->readAll();
                // deleteLater, because the socket is still emitting this signal.
                socket->deleteLater();
                const auto urls = HandOverMessage::decode(std::string_view(buffer->constData(), buffer->size()));
                // Bytes that are not a message are dropped without an answer.
                if (urls && impl->onMessage) impl->onMessage(*urls);
            });
        }
    });
    return true;
}

}  // namespace velbrin::app

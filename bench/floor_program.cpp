// The floor a Qt tray program cannot go below, for the panel's measured run
// (bench/measure_panel): a blank Qt Widgets program that shows a 344 × 600
// window with one line of text in the panel's CJK font, has made one loopback
// HTTP request and holds a session-bus connection. It then idles until killed.
//
// bench_floor_program URL

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(344, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLabel(QStringLiteral("这台 Mac 由 velbrin 托管"));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(12);
    line->setFont(font);
    layout->addWidget(line);
    layout->addStretch();
    window.show();

    const bool bus = QDBusConnection::sessionBus().isConnected();
    QNetworkAccessManager network;
    if (argc > 1) {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromUtf8(argv[1]))));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
    std::fprintf(stderr, "floor: session bus %s\n", bus ? "connected" : "not connected");
    return QApplication::exec();
}

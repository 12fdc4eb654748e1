#include "tests/update/TestHttpServer.h"

#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer(const QSslConfiguration *tls)
{
    if (tls) {
        auto *server = new QSslServer;
        server->setSslConfiguration(*tls);
        m_server.reset(server);
        m_tls = true;
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::accept);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("test server cannot listen: %s", qPrintable(m_server->errorString()));
}

TestHttpServer::~TestHttpServer() = default;

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(m_server->serverPort());
}

void TestHttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto *request = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            if (request->contains("\r\n\r\n"))
                return; // answered already
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> first = request->left(request->indexOf("\r\n")).split(' ');
            answer(socket, QString::fromLatin1(first.value(1)));
        });
        connect(socket, &QObject::destroyed, socket, [request] { delete request; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    m_requests.append(path);
    const Route route = m_routes.value(path, Route{404, QByteArray("not here"), Mode::Normal});
    if (route.mode == Mode::Silent)
        return;
    const QByteArray head = QStringLiteral("HTTP/1.1 %1 %2\r\nContent-Length: %3\r\nConnection: close\r\n\r\n")
                                .arg(route.status)
                                .arg(route.status == 200 ? "OK" : "Not Found")
                                .arg(route.body.size())
                                .toLatin1();
    socket->write(head);
    if (route.mode == Mode::Slow) {
        const qint64 step = qMax<qint64>(1, route.body.size() / 40);
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, step, body = route.body] {
            socket->write(body.mid(*sent, step));
            *sent += step;
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(50);
        return;
    }
    socket->write(route.mode == Mode::Truncate ? route.body.left(route.body.size() / 2) : route.body);
    socket->disconnectFromHost();
}

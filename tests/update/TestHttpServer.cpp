/*
 * Serves canned HTTP replies on a loopback port. accept() gathers each connection's bytes until
 * the header block ends, takes the path from the request line and passes it to answer(). answer()
 * records the path and parks the socket if that path is held. Otherwise it writes the status line,
 * headers and body in the way the route's Mode chooses. release() later answers the parked sockets
 * without recording them a second time. Sockets are children of the server and delete themselves
 * once disconnected, and each one's request buffer is freed when its socket is destroyed.
 */
#include "tests/update/TestHttpServer.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

TestHttpServer::TestHttpServer(const QSslConfiguration *tls)
{
    // With a TLS configuration, QSslServer completes the handshake before it reports the
    // connection as pending. Everything after this point treats both kinds of server as
    // QTcpServer.
    if (tls) {
        auto *server = new QSslServer;
        server->setSslConfiguration(*tls);
        m_server.reset(server);
        m_tls = true;
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::accept);
    // Port 0 lets the system choose a free port, which baseUrl() reads back.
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
            // Once the blank line has been seen, the reply is already out. Later bytes are
            // ignored, so each connection gets exactly one answer.
            if (request->contains("\r\n\r\n"))
                return; // answered already
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            // The request line "GET /p1.fbk HTTP/1.1" split at spaces gives "/p1.fbk" as item 1. A
            // request line with no space yields an empty path, which gets 404 unless such a route
            // is set.
            const QList<QByteArray> first = request->left(request->indexOf("\r\n")).split(' ');
            answer(socket, QString::fromLatin1(first.value(1)));
        });
        connect(socket, &QObject::destroyed, socket, [request] { delete request; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::release()
{
    const QString path = m_held;
    // The hold is cleared before answering; otherwise answer() would compare each path with m_held
    // again and park the sockets anew.
    m_held.clear();
    // std::exchange empties the waiting list before any answer is written. Sockets already
    // destroyed show as null QPointers and are skipped.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_waiting, {}))
        if (socket)
            answer(socket, path, false);
}

void TestHttpServer::answer(QTcpSocket *socket, const QString &path, bool count)
{
    if (count)
        m_requests.append(path);
    if (path == m_held) {
        m_waiting.append(socket);
        return;
    }
    // An unrouted path gets status 404 with the body "not here", sent in Normal mode.
    const Route route = m_routes.value(path, Route{404, QByteArray("not here"), Mode::Normal});
    if (route.mode == Mode::Silent)
        return;
    QByteArray length = route.contentLength;
    // A null contentLength is computed: Stream sends its length, every other mode its body size.
    // An empty but non-null value sends no header at all. Any other value, "-5" for example, goes
    // out as it stands.
    if (length.isNull())
        length = QByteArray::number(route.mode == Mode::Stream ? route.length : route.body.size());
    QByteArray head = QStringLiteral("HTTP/1.1 %1 %2\r\n").arg(route.status)
                          .arg(route.status == 200 ? "OK" : "Not Found").toLatin1();
    if (!length.isEmpty())
        head += "Content-Length: " + length + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (route.mode == Mode::Stream) {
        // Made up as the client takes it: never more than a few chunks in memory.
        const QByteArray chunk(64 * 1024, 'x');
        auto left = std::make_shared<qint64>(route.length);
        auto *ssl = qobject_cast<QSslSocket *>(socket);
        // The count covers plain bytes still queued and, on TLS, encrypted bytes not yet on the
        // wire. Without the second part a TLS stream could pile up in memory.
        const auto pending = [socket, ssl] { return socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0); };
        auto more = [this, socket, chunk, left, pending] {
            // Refilled on every written signal, with at most four 64 KiB chunks (256 KiB) queued.
            // A 1.5 GiB stream therefore never sits in memory, and m_streamed counts only what the
            // socket accepted.
            while (*left > 0 && pending() < 4 * chunk.size()) {
                const qint64 n = qMin<qint64>(*left, chunk.size());
                socket->write(chunk.constData(), n);
                *left -= n;
                m_streamed += n;
            }
            // Closing after the last byte marks the end of the body when no Content-Length header
            // was sent.
            if (*left == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        if (ssl)
            connect(ssl, &QSslSocket::encryptedBytesWritten, socket, more);
        more();
        return;
    }
    if (route.mode == Mode::Trickle) {
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        // One more byte each second, and the socket is never closed: a 10-byte body needs ten
        // seconds.
        connect(timer, &QTimer::timeout, socket, [socket, sent, body = route.body] {
            if (*sent < body.size())
                socket->write(body.mid((*sent)++, 1));
        });
        timer->start(1000);
        return;
    }
    if (route.mode == Mode::Slow) {
        // Each step is a fortieth of the body, at least one byte. Ticks 50 ms apart then take
        // about two seconds: a 4000-byte body goes out 100 bytes per tick over 40 ticks.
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
    // Truncate sends the first half, rounded down (6 of 13 bytes), while the header still
    // announces the whole length.
    socket->write(route.mode == Mode::Truncate ? route.body.left(route.body.size() / 2) : route.body);
    // Hang keeps the connection open after the full body, so only the announced length tells the
    // client that the body has ended.
    if (route.mode != Mode::Hang)
        socket->disconnectFromHost();
}

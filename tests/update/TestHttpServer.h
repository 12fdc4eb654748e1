#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringList>

#include <memory>

class QTcpServer;
class QTcpSocket;

// A small HTTP(S) server on 127.0.0.1 and a port of its own, answering GET
// requests from a table of paths; any other path gets 404.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Normal,
        Truncate, // announces the whole length, sends half, hangs up
        Silent,   // reads the request and never answers
        Slow,     // sends the body in small pieces over about two seconds
        Trickle,  // sends one byte of the body a second
        Stream,   // sends Length bytes made up on the way, as fast as they are taken
        Hang,     // sends the answer, then keeps the line open
    };
    struct Route {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Normal;
        // The Content-Length header as sent: the body's size when null, none when empty.
        QByteArray contentLength = QByteArray();
        qint64 length = 0; // Stream's size
    };

    // With a TLS configuration (certificate and key) it speaks https.
    explicit TestHttpServer(const QSslConfiguration *tls = nullptr);
    ~TestHttpServer() override;

    QString baseUrl() const;
    void setRoute(const QString &path, const Route &route) { m_routes[path] = route; }
    // Requests for Path wait unanswered until release().
    void hold(const QString &path) { m_held = path; }
    void release();
    const QStringList &requests() const { return m_requests; } // paths asked for
    qint64 bytesStreamed() const { return m_streamed; }

private:
    void accept();
    void answer(QTcpSocket *socket, const QString &path, bool count = true);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
    qint64 m_streamed = 0;
    QString m_held;
    QList<QPointer<QTcpSocket>> m_waiting;
};

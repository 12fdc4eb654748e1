#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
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
    };
    struct Route {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Normal;
    };

    // With a TLS configuration (certificate and key) it speaks https.
    explicit TestHttpServer(const QSslConfiguration *tls = nullptr);
    ~TestHttpServer() override;

    QString baseUrl() const;
    void setRoute(const QString &path, const Route &route) { m_routes[path] = route; }
    const QStringList &requests() const { return m_requests; } // paths asked for

private:
    void accept();
    void answer(QTcpSocket *socket, const QString &path);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
};

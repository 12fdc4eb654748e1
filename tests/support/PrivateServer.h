#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Firebird server of the test's own, on a free loopback port with its own
// security database, that the test may stop and start again at will (the
// shared test server on 3050 is never touched).
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();

    // False (with the reason in error()) when the server program is missing
    // or does not come up.
    bool start();
    void stop(); // as a crash would: no goodbye to the clients
    QString error() const { return m_error; }

    QString host() const; // "127.0.0.1/port"
    static QString user() { return QStringLiteral("SYSDBA"); }
    static QString password() { return QStringLiteral("private-test-pw"); }

private:
    bool prepareRoot();

    QTemporaryDir m_root;
    QProcess m_server;
    int m_port = 0;
    bool m_prepared = false;
    QString m_error;
};

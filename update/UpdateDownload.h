#pragma once

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

// One download into a file: written to "<file>.part" and renamed only when
// the server answered 200 and every announced byte arrived. A transfer is
// stopped when it goes quiet for TimeoutMs, grows beyond MaxBytes, announces
// a length that is no length or beyond MaxBytes, brings fewer than
// MinBytesPerSecond over any RateWindowMs, or runs longer than DeadlineMs.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    enum class Result {
        Running, Ok, HttpStatus, NetworkError, Timeout, TooLarge, Incomplete, FileError, Cancelled,
        TooSlow,   // below the minimum rate, or past the deadline
        BadLength, // a Content-Length that is not a length
    };

    explicit UpdateDownload(QObject *parent = nullptr);
    ~UpdateDownload() override;

    int TimeoutMs = 30000;
    qint64 MaxBytes = 0; // 0: no cap
    qint64 MinBytesPerSecond = 0; // 0: any rate
    int RateWindowMs = 30000;
    int DeadlineMs = 0; // 0: none
    QSslConfiguration Ssl = QSslConfiguration::defaultConfiguration();

    void start(const QUrl &url, const QString &fileName);
    // Lets events through until the download has ended; returns its result.
    Result wait();
    void cancel();

    Result result() const { return m_result; }
    QString errorText() const { return m_error; } // the server's status or the network's text
    // The server could not be found or reached at all (name, route, refusal).
    bool serverUnreachable() const { return m_unreachable; }

Q_SIGNALS:
    void progress(qint64 received, qint64 total); // total -1 when unknown
    void finished();

private:
    void onReadyRead();
    void onFinished();
    void onHeaders();
    void checkRate();
    void stop(Result result, const QString &text = QString());
    void finish(Result result, const QString &text = QString());

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QFile m_part;
    QString m_fileName;
    QTimer m_quiet;
    QTimer m_rate;
    QTimer m_deadline;
    qint64 m_written = 0;
    qint64 m_writtenAtWindowStart = 0;
    Result m_result = Result::Ok;
    bool m_unreachable = false;
    QString m_error;
};

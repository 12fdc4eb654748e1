#pragma once

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

// One download into a file: written to "<file>.part" and renamed only when
// the server answered 200 and every announced byte arrived. A transfer that
// goes quiet for TimeoutMs, or grows beyond MaxBytes, is stopped.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    enum class Result { Running, Ok, HttpStatus, NetworkError, Timeout, TooLarge, Incomplete, FileError, Cancelled };

    explicit UpdateDownload(QObject *parent = nullptr);
    ~UpdateDownload() override;

    int TimeoutMs = 30000;
    qint64 MaxBytes = 0; // 0: no cap
    QSslConfiguration Ssl = QSslConfiguration::defaultConfiguration();

    void start(const QUrl &url, const QString &fileName);
    // Lets events through until the download has ended; returns its result.
    Result wait();
    void cancel();

    Result result() const { return m_result; }
    QString errorText() const { return m_error; } // the server's status or the network's text

Q_SIGNALS:
    void progress(qint64 received, qint64 total); // total -1 when unknown
    void finished();

private:
    void onReadyRead();
    void onFinished();
    void stop(Result result, const QString &text = QString());
    void finish(Result result, const QString &text = QString());

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QFile m_part;
    QString m_fileName;
    QTimer m_quiet;
    qint64 m_written = 0;
    Result m_result = Result::Ok;
    QString m_error;
};

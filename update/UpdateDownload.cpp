/*
 * Runs one HTTP GET through its own QNetworkAccessManager into a ".part" file, watched by three
 * timers: quiet, rate and deadline. start() opens the file and hooks the reply's signals.
 * onHeaders() and onReadyRead() may end the transfer early, and onFinished() checks the status and
 * the length before renaming the file. Every ending goes through finish(), which stops the timers,
 * lets go of the reply, removes the partial file unless the result is Ok, and emits finished().
 * wait() sits in a local event loop until that signal; stop() lets only the first ending count.
 */
#include "update/UpdateDownload.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateDownload::UpdateDownload(QObject *parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    // The quiet timer is restarted by each progress signal and each accepted chunk, so it fires
    // only after TimeoutMs without either.
    connect(&m_quiet, &QTimer::timeout, this, [this] { stop(Result::Timeout); });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { stop(Result::TooSlow, QStringLiteral("not done within %1 s").arg(DeadlineMs / 1000.0)); });
    connect(&m_rate, &QTimer::timeout, this, &UpdateDownload::checkRate);
}

UpdateDownload::~UpdateDownload()
{
    // The reply is detached before the abort, so the finished signal the abort raises never
    // reaches onFinished on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_part.isOpen())
        m_part.close();
    // After a successful rename the name is cleared, so only a leftover ".part" is removed here.
    if (!m_part.fileName().isEmpty())
        m_part.remove();
}

void UpdateDownload::start(const QUrl &url, const QString &fileName)
{
    m_fileName = fileName;
    m_written = 0;
    m_error.clear();
    m_unreachable = false;
    m_result = Result::Running;
    // An older file of the same name goes first, so a download that fails leaves nothing under
    // that name.
    QFile::remove(fileName);
    m_part.setFileName(fileName + QStringLiteral(".part"));
    // m_reply is still null here, so finish only records the error and emits finished; a later
    // wait() returns at once because the result is no longer Running.
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        finish(Result::FileError, m_part.errorString());
        return;
    }
    QNetworkRequest request(url);
    // A redirect is not a download: only the address asked for counts.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("VEL-MAR EDITOR"));
    request.setSslConfiguration(Ssl);
    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_quiet.start(TimeoutMs);
        Q_EMIT progress(received, total > 0 ? total : -1);
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateDownload::onHeaders);
    m_quiet.start(TimeoutMs);
    // checkRate counts the bytes written since this mark, and moves the mark on each tick.
    m_writtenAtWindowStart = 0;
    if (MinBytesPerSecond > 0)
        m_rate.start(RateWindowMs);
    if (DeadlineMs > 0)
        m_deadline.start(DeadlineMs);
}

void UpdateDownload::onHeaders()
{
    if (!m_reply || m_result != Result::Running || !m_reply->hasRawHeader("Content-Length"))
        return;
    // Refused at once, not waited for: a length that is no plain decimal
    // number, or one beyond the cap.
    const QByteArray raw = m_reply->rawHeader("Content-Length").trimmed();
    // Eighteen digits stay below 10^18, well under the qint64 limit of about 9.22·10^18, so
    // toLongLong cannot overflow.
    bool ok = !raw.isEmpty() && raw.size() <= 18;
    for (char c : raw)
        ok = ok && c >= '0' && c <= '9';
    if (!ok) {
        stop(Result::BadLength, QStringLiteral("Content-Length: %1").arg(QString::fromLatin1(raw.left(40))));
        return;
    }
    // For example, with MaxBytes at 4 GiB, a Content-Length of 5000000000 ends the transfer before
    // any body arrives.
    if (MaxBytes > 0 && raw.toLongLong() > MaxBytes)
        stop(Result::TooLarge);
}

void UpdateDownload::checkRate()
{
    const qint64 arrived = m_written - m_writtenAtWindowStart;
    m_writtenAtWindowStart = m_written;
    // The test stays in integers as arrived·1000 < rate·window. With MinBytesPerSecond 1024 and
    // RateWindowMs 30000, fewer than 30720 bytes in one window stops the download.
    if (arrived * 1000 < MinBytesPerSecond * RateWindowMs)
        stop(Result::TooSlow, QStringLiteral("%1 bytes in %2 s").arg(arrived).arg(RateWindowMs / 1000.0));
}

UpdateDownload::Result UpdateDownload::wait()
{
    // A download that has already ended will emit no finished signal, so the loop must not be
    // entered.
    if (m_result == Result::Running) {
        QEventLoop loop;
        connect(this, &UpdateDownload::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_result;
}

void UpdateDownload::cancel() { stop(Result::Cancelled); }

void UpdateDownload::onReadyRead()
{
    if (!m_reply || m_result != Result::Running)
        return;
    // The body of a non-200 answer is still read, so the reply's buffer is drained, but it is
    // neither written nor counted, and it does not restart the quiet timer.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = m_reply->readAll();
    if (status != 200)
        return; // an error page is not the file
    m_quiet.start(TimeoutMs);
    m_written += data.size();
    // The cap counts bytes that actually arrived, so it also holds when the server announces no
    // length or a false one.
    if (MaxBytes > 0 && m_written > MaxBytes) {
        stop(Result::TooLarge);
        return;
    }
    if (m_part.write(data) != data.size())
        stop(Result::FileError, m_part.errorString());
}

void UpdateDownload::onFinished()
{
    if (!m_reply || m_result != Result::Running)
        return;
    // Picks up any data still unread when the reply finished, before the result is judged.
    onReadyRead();
    if (m_result != Result::Running)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 200 answer that broke off part-way counts as Incomplete, not as a network error.
    if (m_reply->error() != QNetworkReply::NoError && status == 200) {
        finish(Result::Incomplete, m_reply->errorString());
        return;
    }
    if (status != 200) {
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // Status 0 means no HTTP answer at all. Only name, route and refusal errors mark the
        // server unreachable; any other error is a plain NetworkError.
        if (status == 0) {
            switch (m_reply->error()) {
            case QNetworkReply::HostNotFoundError:
            case QNetworkReply::ConnectionRefusedError:
            case QNetworkReply::TemporaryNetworkFailureError:
            case QNetworkReply::NetworkSessionFailedError:
            case QNetworkReply::ProxyConnectionRefusedError:
            case QNetworkReply::ProxyNotFoundError:
                m_unreachable = true;
                break;
            default:
                break;
            }
            finish(Result::NetworkError, m_reply->errorString());
        }
        else
            finish(Result::HttpStatus, QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed());
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // The count is compared with the bytes accepted. When the server sent no Content-Length,
    // whatever arrived is taken as the whole file.
    if (length.isValid() && length.toLongLong() != m_written) {
        finish(Result::Incomplete, QStringLiteral("%1 of %2 bytes").arg(m_written).arg(length.toLongLong()));
        return;
    }
    if (!m_part.flush()) {
        finish(Result::FileError, m_part.errorString());
        return;
    }
    m_part.close();
    // QFile::rename fails when the target exists; start removed any such file beforehand.
    if (!m_part.rename(m_fileName)) {
        finish(Result::FileError, m_part.errorString());
        return;
    }
    m_part.setFileName(QString()); // the file is ours now: nothing left to remove
    finish(Result::Ok);
}

void UpdateDownload::stop(Result result, const QString &text)
{
    // Once a result is set, a timer or signal that comes later does nothing.
    if (m_result != Result::Running)
        return;
    finish(result, text);
}

void UpdateDownload::finish(Result result, const QString &text)
{
    m_quiet.stop();
    m_rate.stop();
    m_deadline.stop();
    m_result = result;
    m_error = text;
    if (m_reply) {
        // m_reply is cleared before the disconnect and abort, so any handler reached meanwhile
        // sees null and returns.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    // After Ok the ".part" file has been renamed and its name cleared, so nothing is removed.
    if (result != Result::Ok) {
        if (m_part.isOpen())
            m_part.close();
        if (!m_part.fileName().isEmpty())
            m_part.remove();
    }
    Q_EMIT finished();
}

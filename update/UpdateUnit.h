#pragma once

#include "platform/Db.h"
#include "update/UpdateLock.h"
#include "update/UpdateSettings.h"

#include <QDialog>
#include <QSslConfiguration>
#include <QStringList>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;
class UpdateDatabase;
class UpdateDownload;
class UpdateStopped;

// Shows a transfer's or the commands' progress: sizes above the bar's integer
// range are scaled down, an unknown total shows the busy bar.
void SetUpdateProgress(QProgressBar *bar, qint64 position, qint64 total);

// The update from the network: reads the descriptor of the update server,
// then downloads, restores and applies every newer package. The window is not
// modal; it shows the step, the progress and a Cancel button. Its database
// work runs on a thread of its own, so the window answers (and Cancel acts
// within a second) whatever a statement does.
class TUpdateForm : public QDialog {
    Q_OBJECT
public:
    enum class Outcome {
        Done,           // every section handled
        AddressRefused, // the server address was refused; nothing was fetched
        Failed,         // stopped by an error, which was shown
        Cancelled,
        AlreadyRunning,
    };

    explicit TUpdateForm(QWidget *parent = nullptr);
    ~TUpdateForm() override;

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *CancelButton = nullptr;

    // The folder of the settings file and of update.ini, with a trailing "/".
    QString SettingsFolder;
    // Trusted certificates and protocol for https (the system's by default).
    QSslConfiguration Ssl = QSslConfiguration::defaultConfiguration();
    // The update server's address when update.ini names none.
    QString DefaultServerUrl;
    // How long the last message stays before the window hides.
    int CloseDelayMs = 1000;

    // The whole update; returns once the window has closed.
    Outcome DoUpdateFromNet();
    int GetDataVersion();
    void ApplyUpdateData(int UpdateNo);

    void JvHttpUrlGrabber1DoneFile() { FileDone = true; }
    void JvHttpUrlGrabber1Progress(qint64 Position, qint64 TotalSize);

    bool IsRunning() const { return m_running; }
    // Stops a running update at once: the transfer or the restore is broken
    // off, a running statement is stopped and its step rolled back.
    void Cancel();

    bool FileDone = false;
    TVelDB VelDB;

Q_SIGNALS:
    void runningChanged(bool running);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    Outcome run();
    bool download(const QUrl &url, const QString &fileName, qint64 maxBytes, QString *error);
    QString unreachableMessage(const QUrl &url, const QString &detail) const;
    void applyPackage(int number, const QString &package);
    void connectData();
    bool takeLock();
    QString stoppedMessage(const UpdateStopped &stop) const;
    void showStep(const QString &text);
    void showStepLater(const QString &text);
    void pause(int ms);

    UpdateSettings m_settings;
    DbConnection ZConnectionUpdate;
    DbConnection ZConnectionData;
    UpdateLock m_lock;
    UpdateDownload *m_download = nullptr;
    UpdateDatabase *m_restore = nullptr;
    QStringList m_dropFailures;
    bool m_prepared = false;
    bool m_running = false;
    std::atomic<bool> m_cancel{false};
};

extern TUpdateForm *UpdateForm;

/*
 * Runs the network update from a non-modal dialog. DoUpdateFromNet() marks the run as started,
 * calls run(), and turns each exception into an Outcome and a message. It then closes the lock and
 * connections, shows the result and hides the window. For each package newer than the database,
 * run() takes the workstation lock, downloads the package and checks it, restores it with gbak,
 * and applies it through UpdateApplier. Database work runs inside RunOffThread, and what it shows
 * reaches the window through queued calls. Cancel() sets m_cancel and interrupts the download,
 * restore, connections and lock wait.
 */
#include "update/UpdateUnit.h"

#include "lang/LANG_Lokalize.h"
#include "platform/Dialogs.h"
#include "platform/VelmarError.h"
#include "store/Data.h"
#include "store/Settings.h"
#include "update/OffThread.h"
#include "update/UpdateApply.h"
#include "update/UpdateDatabase.h"
#include "update/UpdateDescriptor.h"
#include "update/UpdateDownload.h"
#include "update/UpdateLedger.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

// The first form made registers itself here, and its destructor clears the pointer again.
TUpdateForm *UpdateForm = nullptr;

namespace {

// A stop with the message to show.
class UpdateFailure : public VelmarError {
public:
    using VelmarError::VelmarError;
};

// The user stopped the update where nothing of a package had been applied.
class UpdateCancelled : public VelmarError {
public:
    UpdateCancelled() : VelmarError(QStringLiteral("cancelled")) {}
};

QString joined(const QString &text, const QString &detail) { return detail.isEmpty() ? text : text + ' ' + detail; }

QString joined(TLangMessageID id, const QString &detail) { return joined(GetLangMessage(id), detail); }

QByteArray fileSha256(const QString &fileName)
{
    QFile file(fileName);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// Gives each form's three connections names of their own ("UpdatePackage0", "UpdateData0",
// "UpdateLock0", then 1 …), so two forms never share a named connection.
int instanceCount = 0;

bool isPlainHttp(const QUrl &url) { return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0; }

} // namespace

void SetUpdateProgress(QProgressBar *bar, qint64 position, qint64 total)
{
    if (total <= 0) {
        bar->setRange(0, 0); // busy: the size is not known
        return;
    }
    int shift = 0;
    // QProgressBar takes int ranges, so large totals are halved until they fit. A total of 5·10^9
    // needs shift 2: 2.5·10^9 is still above INT_MAX, but 1.25·10^9 is not.
    while ((total >> shift) > INT_MAX)
        ++shift;
    bar->setRange(0, int(total >> shift));
    // The position is clamped to 0..total first, then shifted by the same amount as the total.
    bar->setValue(int(qBound<qint64>(0, position, total) >> shift));
}

TUpdateForm::TUpdateForm(QWidget *parent)
    : QDialog(parent), ZConnectionUpdate(QStringLiteral("UpdatePackage%1").arg(instanceCount)),
      ZConnectionData(QStringLiteral("UpdateData%1").arg(instanceCount)),
      m_lock(QStringLiteral("UpdateLock%1").arg(instanceCount))
{
    // Members are set up before the body runs, so all three names use the number from before this
    // increment.
    ++instanceCount;
    DefaultServerUrl = Settings::DefaultUpdateServerUrl;
    setObjectName(QStringLiteral("UpdateForm"));
    setWindowTitle(QStringLiteral("Checking"));
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A stop's message runs over several lines (the engine's text among them).
    Label1->setWordWrap(true);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedWidth(402);
    ProgressBar1->setTextVisible(false);
    CancelButton = new QPushButton(GetLangMessage(Button_Cancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, &TUpdateForm::Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    setFixedWidth(418);
    setMinimumHeight(100);
    if (!UpdateForm)
        UpdateForm = this;
}

TUpdateForm::~TUpdateForm()
{
    if (UpdateForm == this)
        UpdateForm = nullptr;
}

void TUpdateForm::showStep(const QString &text)
{
    Label1->setText(text);
    adjustSize(); // as tall as the text needs
    QCoreApplication::processEvents();
}

// From the database thread: the text is shown once the window's thread gets to it.
void TUpdateForm::showStepLater(const QString &text)
{
    // The text is captured by value because the call runs later on the window's thread, after the
    // caller's string may be gone.
    QMetaObject::invokeMethod(this, [this, text] { showStep(text); }, Qt::QueuedConnection);
}

void TUpdateForm::pause(int ms)
{
    if (ms <= 0)
        return;
    // A local event loop keeps the window painting and answering, including Cancel, while the
    // delay lasts.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TUpdateForm::JvHttpUrlGrabber1Progress(qint64 Position, qint64 TotalSize)
{
    SetUpdateProgress(ProgressBar1, Position, TotalSize);
}

void TUpdateForm::Cancel()
{
    // Outside a run there is nothing to cancel.
    if (!m_running)
        return;
    m_cancel = true;
    if (m_download)
        m_download->cancel();
    if (m_restore)
        m_restore->cancel();
    // Whatever statement runs now stops; the next is not started.
    ZConnectionData.Cancel();
    ZConnectionUpdate.Cancel();
    m_lock.cancel();
}

void TUpdateForm::closeEvent(QCloseEvent *event)
{
    // Closing during a run only asks for a cancel; the window stays until DoUpdateFromNet
    // finishes.
    if (m_running) {
        Cancel();
        event->ignore(); // the window goes once the update has stopped
        return;
    }
    QDialog::closeEvent(event);
}

void TUpdateForm::reject()
{
    // Escape calls reject, so during a run it cancels instead of closing the dialog.
    if (m_running)
        Cancel();
    else
        QDialog::reject();
}

TUpdateForm::Outcome TUpdateForm::DoUpdateFromNet()
{
    if (m_running)
        return Outcome::AlreadyRunning;
    m_running = true;
    m_cancel = false;
    // Cleared so that the first connection of this run prepares the ledger again.
    m_prepared = false;
    m_dropFailures.clear();
    CancelButton->setText(GetLangMessage(Button_Cancel));
    CancelButton->setEnabled(true);
    Q_EMIT runningChanged(true);
    Outcome outcome = Outcome::Done;
    QString message;
    try {
        outcome = run();
    } catch (const UpdateCancelled &) {
        outcome = Outcome::Cancelled;
    } catch (const UpdateStopped &e) {
        // A cancel after part of a package was applied still gets a message from stoppedMessage;
        // one that applied nothing gets an empty text, which becomes the plain cancelled text
        // below.
        outcome = e.why == UpdateStopped::Why::Cancelled ? Outcome::Cancelled : Outcome::Failed;
        message = stoppedMessage(e);
    } catch (const UpdateFailure &e) {
        // A failure that comes after a cancel request is counted as a cancel, and its message is
        // still shown.
        outcome = m_cancel ? Outcome::Cancelled : Outcome::Failed;
        message = e.message();
    } catch (const DbCancelledError &) {
        outcome = Outcome::Cancelled;
    } catch (const DatabaseError &e) {
        outcome = m_cancel ? Outcome::Cancelled : Outcome::Failed;
        message = joined(Lang_AktualizaceApply, e.message());
    }
    try {
        // Releasing the lock rolls back its transaction, which lets a waiting workstation take the
        // row.
        RunOffThread([this] {
            m_lock.release();
            ZConnectionUpdate.Disconnect();
            ZConnectionData.Disconnect();
        });
    } catch (const DatabaseError &) {
        // Nothing of the update depends on a clean goodbye.
    }
    CancelButton->setEnabled(false);
    if (outcome == Outcome::Cancelled) {
        showStep(message.isEmpty() ? GetLangMessage(Lang_AktualizaceCancelled) : message);
    } else if (outcome == Outcome::Failed) {
        showStep(message);
        Dialogs::error(message, this);
    }
    // Each database that could not be dropped gets its own warning, after the main result.
    for (const QString &failure : std::as_const(m_dropFailures))
        Dialogs::ask(failure, GetLangMessage(Lang_CheckAktualizace), Dialogs::Buttons::Ok, this, Dialogs::Kind::Warning);
    // Lets the last step be read before the window hides. m_running stays true until then, so a
    // close during the pause still only cancels.
    pause(CloseDelayMs);
    hide();
    m_running = false;
    Q_EMIT runningChanged(false);
    return outcome;
}

TUpdateForm::Outcome TUpdateForm::run()
{
    setWindowTitle(GetLangMessage(Lang_CheckAktualizace));
    Label1->clear();
    SetUpdateProgress(ProgressBar1, 0, 1);
    show();
    QString folder = SettingsFolder;
    // With no settings folder given, the program's own folder is used.
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + '/';
    VelDB = TVelDB::read(TVelmarData::SettingsFileName(folder));
    m_settings = UpdateSettings::read(folder + QStringLiteral("update.ini"), DefaultServerUrl);
    // Everything of this run stays in a private folder, removed at the end.
    QTemporaryDir temp;
    if (!temp.isValid())
        throw UpdateFailure(joined(Lang_AktualizaceDownload, temp.errorString()));
    const QString tempFolder = temp.path() + '/';

    const QUrl descriptorUrl(m_settings.BaseUrl + QStringLiteral("/vel-ver.ini"));
    // The address is checked before any network traffic; a refused address ends the run with
    // AddressRefused rather than an exception.
    if (!m_settings.accepts(descriptorUrl)) {
        showStep(GetLangMessage(isPlainHttp(descriptorUrl) ? Lang_AktualizaceInsecure : Lang_ChybaAktualizace));
        return Outcome::AddressRefused;
    }
    showStep(GetLangMessage(Lang_ZiskavamInfoAktualizace));
    const QString descriptorFile = tempFolder + QStringLiteral("vel-ver.ini");
    QString error;
    if (!download(descriptorUrl, descriptorFile, m_settings.MaxDescriptorBytes, &error))
        throw UpdateFailure(error);
    QFile file(descriptorFile);
    if (!file.open(QIODevice::ReadOnly))
        throw UpdateFailure(joined(Lang_AktualizaceDownload, file.errorString()));
    // The descriptor is read as UTF-8 and removed as soon as it has been parsed.
    const UpdateDescriptor descriptor = UpdateDescriptor::parse(QString::fromUtf8(file.readAll()));
    file.close();
    QFile::remove(descriptorFile);
    if (!descriptor.ok())
        throw UpdateFailure(joined(Lang_AktualizaceSection, '[' + descriptor.BadSection + ']'));

    for (const UpdatePackageEntry &entry : descriptor.Packages) {
        // A package the database already has is skipped without taking the lock.
        if (entry.Number <= GetDataVersion())
            continue;
        // One workstation applies at a time; what another applied meanwhile is skipped.
        if (!takeLock())
            throw UpdateCancelled();
        if (entry.Number <= GetDataVersion())
            continue;
        const QUrl url(entry.Datafile);
        if (!m_settings.accepts(url))
            throw UpdateFailure(joined(isPlainHttp(url) ? Lang_AktualizaceInsecure : Lang_AktualizaceDownload,
                                       '[' + QString::number(entry.Number) + "] Datafile=" + entry.Datafile));
        showStep(GetLangMessage(Lang_ZiskavamData));
        const QString package = tempFolder + QStringLiteral("update-%1.fbk").arg(entry.Number);
        if (!download(url, package, m_settings.MaxDownloadBytes, &error))
            throw UpdateFailure(error);
        // An empty digest skips the check. Both sides are lower-case hex, because parse lowers the
        // descriptor's digest and toHex yields lower case. An unreadable file hashes to empty and
        // so never matches.
        if (!entry.Sha256.isEmpty() && fileSha256(package) != entry.Sha256) {
            QFile::remove(package);
            throw UpdateFailure(joined(Lang_AktualizaceChecksum, url.fileName()));
        }
        // The package file is removed on every path, whether the apply succeeded or threw.
        try {
            applyPackage(entry.Number, package);
        } catch (...) {
            QFile::remove(package);
            throw;
        }
        QFile::remove(package);
    }
    showStep(GetLangMessage(Lang_Hotovo));
    return Outcome::Done;
}

QString TUpdateForm::unreachableMessage(const QUrl &url, const QString &detail) const
{
    const QString file = QDir::toNativeSeparators(m_settings.File);
    // When update.ini gives no url, the message names the built-in address and the file where one
    // can be set.
    if (!m_settings.Configured)
        return GetLangMessage(Lang_AktualizaceNoServer).arg(m_settings.BaseUrl, file);
    return joined(GetLangMessage(Lang_AktualizaceHostNotFound).arg(url.host(), file), detail);
}

bool TUpdateForm::download(const QUrl &url, const QString &fileName, qint64 maxBytes, QString *error)
{
    // A new UpdateDownload for each file, on the stack; m_download points at it only while wait()
    // runs, so Cancel can reach it.
    UpdateDownload transfer;
    transfer.TimeoutMs = m_settings.TimeoutMs;
    transfer.MaxBytes = maxBytes;
    transfer.MinBytesPerSecond = m_settings.MinBytesPerSecond;
    transfer.RateWindowMs = m_settings.RateWindowMs;
    transfer.DeadlineMs = m_settings.DeadlineMs;
    transfer.Ssl = Ssl;
    connect(&transfer, &UpdateDownload::progress, this, &TUpdateForm::JvHttpUrlGrabber1Progress);
    FileDone = false;
    SetUpdateProgress(ProgressBar1, 0, 0);
    m_download = &transfer;
    if (m_cancel)
        transfer.cancel();
    else
        transfer.start(url, fileName);
    const UpdateDownload::Result result = transfer.wait();
    m_download = nullptr;
    // The display address, followed by the transfer's own text when it has one.
    const QString detail = url.toDisplayString() + (transfer.errorText().isEmpty() ? QString()
                                                                                   : ": " + transfer.errorText());
    switch (result) {
    case UpdateDownload::Result::Ok:
        JvHttpUrlGrabber1DoneFile();
        return true;
    case UpdateDownload::Result::Cancelled:
        // A cancelled transfer leaves the run as a cancel, not as an error text.
        throw UpdateCancelled();
    case UpdateDownload::Result::Timeout:
        *error = joined(Lang_AktualizaceTimeout, url.toDisplayString());
        return false;
    case UpdateDownload::Result::TooLarge:
        *error = joined(Lang_AktualizaceTooLarge, url.toDisplayString());
        return false;
    case UpdateDownload::Result::TooSlow:
        *error = joined(Lang_AktualizaceTooSlow, detail);
        return false;
    case UpdateDownload::Result::NetworkError:
        if (transfer.serverUnreachable()) {
            *error = unreachableMessage(url, detail);
            return false;
        }
        // A network error that did not mark the server unreachable gets the general download text.
        [[fallthrough]];
    default:
        *error = joined(Lang_AktualizaceDownload, detail);
        return false;
    }
}

QString TUpdateForm::stoppedMessage(const UpdateStopped &stop) const
{
    // For example, "[12] IDDATAUPDATE 345", followed by the engine's text when there is any.
    const QString command = QStringLiteral("[%1] IDDATAUPDATE %2").arg(stop.Package).arg(stop.CommandId);
    const QString detail = stop.message().isEmpty() ? command : command + ": " + stop.message();
    switch (stop.why) {
    case UpdateStopped::Why::Refused:
        return joined(GetLangMessage(Lang_AktualizaceRefused).arg(stop.Package).arg(stop.CommandId), detail);
    case UpdateStopped::Why::Cancelled:
        if (stop.Applied == 0)
            return QString(); // the plain "cancelled": nothing of the package was applied
        return GetLangMessage(Lang_AktualizaceCancelledPart).arg(stop.Package).arg(stop.Applied).arg(stop.Total);
    case UpdateStopped::Why::Failed:
        break;
    }
    // A failure before any command of the package was committed reads as a plain apply error,
    // without the count of commands.
    if (stop.Applied == 0)
        return joined(Lang_AktualizaceApply, detail);
    return joined(GetLangMessage(Lang_AktualizaceStopped).arg(stop.Package).arg(stop.Applied).arg(stop.Total), detail);
}

void TUpdateForm::applyPackage(int number, const QString &package)
{
    // The package connection is closed on the database thread before a new database is restored
    // for it.
    RunOffThread([this] { ZConnectionUpdate.Disconnect(); });
    // UpdateDatabase's destructor would drop the database too. dropped() is called on every path
    // here so that its failure text can be reported.
    UpdateDatabase database(VelDB, m_settings);
    m_restore = &database;
    const ToolProcess::Outcome restored = database.restore(package);
    m_restore = nullptr;
    // Drops the restored database on the database thread; a failure is only collected, and shown
    // at the end of the run.
    const auto dropped = [&] {
        QString failure;
        RunOffThread([&] {
            ZConnectionUpdate.Disconnect(); // before the file is dropped
            failure = database.drop();
        });
        if (!failure.isEmpty())
            m_dropFailures.append(joined(GetLangMessage(Lang_AktualizaceDropFailed).arg(database.target()), failure));
    };
    // A database restored after a cancel request is dropped without being applied.
    if (m_cancel || !restored.ok) {
        dropped();
        if (m_cancel)
            throw UpdateCancelled();
        throw UpdateFailure(joined(Lang_AktualizaceGbak, restored.errorText));
    }
    ZConnectionUpdate.HostName = VelDB.Server;
    // path(), not target(): the server goes in HostName, so Database takes the plain file path.
    ZConnectionUpdate.Database = database.path();
    ZConnectionUpdate.User = VelDB.Login;
    ZConnectionUpdate.Password = VelDB.Password;
    ZConnectionUpdate.Protocol = VelDB.Protocol;
    // A package is data: its own triggers never run on our connection.
    ZConnectionUpdate.NoDbTriggers = true;
    try {
        ApplyUpdateData(number);
    } catch (...) {
        dropped();
        throw;
    }
    dropped();
}

// On the database thread.
void TUpdateForm::connectData()
{
    // The data connection is made once and reused by every later step of the run.
    if (!ZConnectionData.Connected()) {
        ZConnectionData.HostName = VelDB.Server;
        ZConnectionData.Database = VelDB.DatabaseFolder + QStringLiteral("MAINDATA.FDB");
        ZConnectionData.User = VelDB.Login;
        ZConnectionData.Password = VelDB.Password;
        ZConnectionData.Protocol = VelDB.Protocol;
        ZConnectionData.Connect();
    }
    // The ledger is prepared once per run, on the first call, before any version or lock query.
    if (!m_prepared) {
        UpdateLedger(ZConnectionData).prepare();
        m_prepared = true;
    }
}

bool TUpdateForm::takeLock()
{
    if (m_lock.held())
        return true;
    bool taken = false;
    RunOffThread([&] {
        connectData();
        taken = m_lock.acquire(
            ZConnectionData, [this] { showStepLater(GetLangMessage(Lang_AktualizaceWaiting)); },
            [this] { return m_cancel.load(); });
    });
    // A lock taken just as a cancel arrived counts as not taken; DoUpdateFromNet releases it
    // afterwards.
    return taken && !m_cancel;
}

int TUpdateForm::GetDataVersion()
{
    int version = 0;
    RunOffThread([&] {
        connectData();
        version = UpdateLedger(ZConnectionData).version();
    });
    return version;
}

void TUpdateForm::ApplyUpdateData(int UpdateNo)
{
    showStep(GetLangMessage(Lang_AplikujDataAktualizace));
    QProgressBar *bar = ProgressBar1;
    RunOffThread([&] {
        if (!ZConnectionUpdate.Connected())
            ZConnectionUpdate.Connect();
        connectData();
        UpdateApplier applier(ZConnectionUpdate, ZConnectionData);
        // Progress is called on the database thread, so each value is queued to the bar on the
        // window's thread.
        applier.Progress = [bar](int done, int total) {
            QMetaObject::invokeMethod(bar, [bar, done, total] { SetUpdateProgress(bar, done, total); },
                                      Qt::QueuedConnection);
        };
        // The applier reads this flag before each command, so a cancel stops the package at its
        // next command.
        applier.Cancelled = &m_cancel;
        applier.apply(UpdateNo);
    });
}

#include "mainwindow/MainUnit.h"

#include "lang/LANG_Lokalize.h"
#include "mainwindow/DbWorker.h"
#include "mainwindow/PaneSplitter.h"
#include "platform/Dialogs.h"
#include "platform/ModalWindows.h"
#include "platform/richview/SRichViewEdit.h"
#include "platform/VelmarApplication.h"
#include "platform/VelmarError.h"
#include "store/Data.h"
#include "store/Fncs.h"
#include "store/StreamIni.h"
#include "store/TreePaths.h"
#include "update/UpdateUnit.h"

#include <QBuffer>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

QString DataFolder;
QString ProgramFolder;
std::uint8_t RightsLevel = 0;
int LoggedUserID = 0;
QString LoggedUserName;
bool LoadingDocument = false;
bool SearchAborted = false;
TTaglist *TreePaths = nullptr;
TMemIniStream *StyleIni = nullptr;
static QBuffer *StyleIniBuffer = nullptr;

TForm1 *Form1 = nullptr;

QString ExecutableFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString MakeDataFolder()
{
    QString documents;
    GetSpecialFolderPath(CSIDL_PERSONAL, documents);
    QString folder = documents.isEmpty() ? ExecutableFolder() : documents + QStringLiteral("/VEL-MAR/");
    QDir().mkpath(folder); // a failure shows later as missing files, as before
    return folder;
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    buildLayout();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildLayout()
{
    setWindowTitle(QStringLiteral("VEL-MAR EDITOR"));
    // The designed size, but never larger than the screen (high scaling makes it so).
    QSize first(1075, 697);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        first = first.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(first);
    setMinimumSize(640, 480);
    buildActions();
    buildLeftPane();
    buildMainPane();
    buildMenus();
    buildStatusBar();
    connectTree();
    connectPathBar();
    connectLists();
    connectEditor();
    connectSaving();
    connectLinks();
    connectLogin();
    connectHistory();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    JvNetscapeSplitter1 = new TPaneSplitter(Panel1);
    JvNetscapeSplitter1->setObjectName(QStringLiteral("JvNetscapeSplitter1"));
    JvNetscapeSplitter1->addWidget(ThumbPanel);
    JvNetscapeSplitter1->addWidget(HlavniPanel);
    JvNetscapeSplitter1->setStretchFactor(1, 1);
    JvNetscapeSplitter1->setSizes({218, 857});
    layout->addWidget(JvNetscapeSplitter1);
    setCentralWidget(Panel1);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_closing = false;
    if (m_shown || !m_startupOnShow)
        return;
    m_shown = true;
    // After the window is on screen, as the old OnShow ran. A window without
    // its databases is no use: any database failure says what to check and
    // closes it, and the program ends with a failure status.
    QTimer::singleShot(0, this, [this] {
        try {
            m_startupFailed = !FormShow();
        } catch (const DatabaseError &e) {
            Dialogs::error(TVelmarData::StartupDatabaseMessage(GetLangMessage(Msg_StartupDatabaseRead), e.message(),
                                                               ProgramFolder),
                           this);
            m_startupFailed = true;
        } catch (const std::exception &e) {
            VelmarApplication::showException(e);
        }
        if (m_startupFailed)
            close();
    });
}

bool TForm1::FormShow()
{
    ProgramFolder = ExecutableFolder();
    SetRights(-1);
    LoadOptionsAndLists();
    try {
        Lokalize();
    } catch (const VelmarError &e) {
        // An unknown stored language: say so, then go on in the language in force
        // (which the options then keep) instead of a window without databases.
        Dialogs::error(e.message(), this);
        ProgramOptions->fLanguage = LanguageAt(CurrentLanguageIndex()).LanguageName;
        Lokalize();
    }
    if (!VelmarData->LoadDataLogin(ProgramFolder))
        return false;
    Q_EMIT DatabasesConnected();
    PageControl1->setCurrentIndex(0);
    WireEditorActions();
    SetMeasuringUnits();
    InstallApplicationHint();
    SRichViewEdit->setModified(false);
    SRichViewEditZoomChanged();
    LoadManagers();
    RefreshTree(VirtualStringTree1);
    UpdatePopMenu();
    WriteStyleSheetSnapshot();
    EditDocAction->setChecked(false);
    EditDocAction->setEnabled(false);
    SetEditMode(false);
    AutoLogin();
    ShowLoginInfo();
    m_startupCompleted = true;
    return true;
}

Dialogs::Answer TForm1::AskUnsavedChanges()
{
    return Dialogs::ask(GetLangMessage(Mess_DocumentChanged) + GetLangMessage(Mess_DoYouSave),
                        GetLangMessage(Mess_Warning), Dialogs::Buttons::YesNoCancel, this);
}

bool TForm1::QueryUnsavedChanges()
{
    if (!SRichViewEdit->isModified())
        return true;
    const int terminationRequests = m_terminationRequests;
    const Dialogs::Answer answer = AskUnsavedChanges();
    // A termination signal that closed the question answers it: the program
    // ends without saving the edits.
    if (answer == Dialogs::Answer::Cancel)
        return m_terminationRequests != terminationRequests;
    if (answer == Dialogs::Answer::Yes) {
        SaveActionExecute();
        // A save that was cancelled or failed keeps the window, so the edits are not lost.
        return !SRichViewEdit->isModified();
    }
    return true;
}

bool TForm1::FormClose()
{
    bool proceed = false;
    try {
        proceed = QueryUnsavedChanges();
    } catch (const std::exception &e) {
        VelmarApplication::showException(e); // the save failed: the window stays with the edits
    }
    if (!proceed)
        return false;
    SaveOptionsAndLists();
    ClearManagers();
    ClearTree();
    return true;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A running update is stopped first; the update action closes the window
    // once the update has rolled back and let go of its files.
    if (UpdateForm && UpdateForm->IsRunning()) {
        m_closeAfterUpdate = true;
        UpdateForm->Cancel();
        event->ignore();
        return;
    }
    if (m_closing) {
        event->accept();
        return;
    }
    bool close = true;
    try {
        close = FormClose();
    } catch (const std::exception &e) {
        VelmarApplication::showException(e); // the lists could not be written: say so, and close
    }
    if (!close) {
        event->ignore();
        return;
    }
    m_closing = true;
    // A search letting events through stops after its current step, instead
    // of searching on out of sight and keeping the program from ending.
    SearchAborted = true;
    event->accept();
}

void TForm1::mitExitClick() { close(); }

void TForm1::TerminationRequested()
{
    ++m_terminationRequests;
    CloseModalWindows();
    // The signal may arrive inside a dialog's own event loop, and the code
    // that opened it runs on once the loop has ended (and may open another
    // dialog, closed here too): the window closes only when none is open.
    if (!m_terminationClose) {
        m_terminationClose = new QTimer(this);
        m_terminationClose->setInterval(20);
        connect(m_terminationClose, &QTimer::timeout, this, [this] {
            CloseModalWindows();
            if (ModalWindowOpen())
                return;
            m_terminationClose->stop();
            closeOnTermination();
        });
    }
    m_terminationClose->start();
}

void TForm1::closeOnTermination()
{
    if (!isVisible())
        return;
    // Whatever becomes of the question about the edits, a later SIGKILL must
    // not lose what a clean close writes.
    if (SRichViewEdit->isModified()) {
        try {
            SaveOptionsAndLists();
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
    }
    close();
}

void MainUnit_Initialization()
{
    StyleIniBuffer = new QBuffer;
    StyleIniBuffer->open(QIODevice::ReadWrite);
    StyleIni = new TMemIniStream(*StyleIniBuffer);
    TreePaths = new TTaglist;
    RightsLevel = 0;
}

void MainUnit_Finalization()
{
    delete StyleIni;
    StyleIni = nullptr;
    delete StyleIniBuffer;
    StyleIniBuffer = nullptr;
    delete TreePaths;
    TreePaths = nullptr;
    DataFolder.clear();
    LoggedUserName.clear();
    ProgramFolder.clear();
}

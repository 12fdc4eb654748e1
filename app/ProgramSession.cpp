#include "app/ProgramSession.h"

#include "mainwindow/MainUnit.h"
#include "platform/TerminationSignals.h"
#include "store/Data.h"
#include "update/UpdateUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

ProgramSession::ProgramSession()
{
    DataFolder = MakeDataFolder();
    m_form = std::make_unique<TForm1>();
    Form1 = m_form.get();
    m_data = std::make_unique<TVelmarData>();
    VelmarData = m_data.get();
    m_form->SetFilterRefreshCallbacks();
    ProgramFolder = ExecutableFolder();
    // The window owns it; it stays hidden until an update runs.
    auto *update = new TUpdateForm(m_form.get());
    update->SettingsFolder = ProgramFolder;
}

ProgramSession::~ProgramSession()
{
    m_data.reset();
    VelmarData = nullptr;
    m_form.reset();
    Form1 = nullptr;
}

bool ProgramSession::showAndWaitForStartup(int timeoutMs)
{
    m_form->show();
    QElapsedTimer waited;
    waited.start();
    while (!m_form->StartupCompleted() && m_form->isVisible() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return m_form->StartupCompleted();
}

int ProgramSession::run()
{
    // SIGTERM (a session log-out, kill) and SIGINT (Ctrl+C) close open dialogs
    // and the window as Exit does: the lists and options are written, unsaved
    // edits are never saved without an answer.
    TerminationSignals termination;
    TForm1 *form = m_form.get();
    QObject::connect(form, &TForm1::DatabasesConnected, &termination, [&termination] {
        if (!termination.Install())
            QTextStream(stderr) << "VELMAR: cannot handle SIGTERM and SIGINT\n";
    });
    QObject::connect(&termination, &TerminationSignals::Received, form, [form] { form->TerminationRequested(); });
    form->show();
    const int status = QCoreApplication::exec();
    return form->StartupFailed() ? 1 : status;
}

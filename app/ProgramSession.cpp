#include "app/ProgramSession.h"

#include "mainwindow/MainUnit.h"
#include "store/Data.h"
#include "update/UpdateUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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

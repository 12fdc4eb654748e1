#include "app/ProgramSession.h"
#include "mainwindow/MainUnit.h"
#include "platform/TerminationSignals.h"
#include "platform/VelmarApplication.h"

#include <QTextStream>

int main(int argc, char **argv)
{
    VelmarApplication app(argc, argv);
    VelmarApplication::setApplicationName(QStringLiteral("VELMAR"));
    VelmarApplication::setOrganizationName(QStringLiteral("Kvan"));
    VelmarApplication::setApplicationVersion(QStringLiteral(VELMAR_VERSION));
    ProgramSession session;
    TForm1 &form = session.form();
    // SIGTERM (a session log-out, kill) and SIGINT (Ctrl+C) close open dialogs
    // and the window as Exit does: the lists and options are written, unsaved
    // edits are never saved without an answer.
    TerminationSignals termination;
    QObject::connect(&form, &TForm1::DatabasesConnected, &termination, [&termination] {
        if (!termination.Install())
            QTextStream(stderr) << "VELMAR: cannot handle SIGTERM and SIGINT\n";
    });
    QObject::connect(&termination, &TerminationSignals::Received, &form, [&form] { form.TerminationRequested(); });
    form.show();
    return app.exec();
}

// SIGTERM while the window waits on a dialog: the dialog is closed as Cancel
// and the window closes as Exit does, the real boxes and the signal handling
// of the program in this process.
#include "app/Units.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/Dialogs.h"
#include "platform/ModalWindows.h"
#include "platform/TerminationSignals.h"
#include "platform/richview/RVPageRenderer.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {
QByteArray storedBody(const MainWindowFixture &f, int id)
{
    DbQuery q(f.data->ZConnection1);
    q.setSql("select RTF from DOKUMENTY where IDDOKUMENTY = :ID").bind("ID", id);
    q.open();
    return q.asBytes("RTF");
}

// (An empty list has no file: the favourites get an entry.)
const QStringList ListFiles{"HeartList.ini", "Option.ini"};

bool listsWritten()
{
    for (const QString &name : ListFiles)
        if (!QFile::exists(DataFolder + name))
            return false;
    return true;
}
} // namespace

class TstTerminateDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    void cleanup() { Dialogs::setAnswerer({}); }

    // The signal comes while a dialog is open; edits make the close ask about
    // them, and a second signal then comes while that question is open.
    void signalClosesOpenDialogsThenTheWindow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("edited");
        QTest::newRow("message box") << "message" << false;
        QTest::newRow("file dialog") << "file" << false;
        QTest::newRow("print preview, its pages painted on a thread of its own") << "preview" << false;
        QTest::newRow("question of the edits") << "none" << true;
        QTest::newRow("message box, then the question of the edits") << "message" << true;
    }
    void signalClosesOpenDialogsThenTheWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, edited);
        MainWindowFixture f;
        f.form->LoadFromDatabase("System", 5, -1, QString(), 0, false);
        f.form->show();
        const QByteArray stored = storedBody(f, 5);
        if (edited) {
            f.form->SetEditMode(true);
            f.form->SRichViewEdit->insertText("x");
        }
        HeartList->Add(5, "favourite", "System");
        for (const QString &name : ListFiles)
            QFile::remove(DataFolder + name);
        Dialogs::setAnswerer({}); // the real boxes

        TerminationSignals termination;
        QVERIFY(termination.Install());
        connect(&termination, &TerminationSignals::Received, f.form.get(), &TForm1::TerminationRequested);

        // A signal goes out whenever a box is open (at most two), and the
        // boxes it met are noted with whether the lists were written by then.
        QStringList met;
        QPointer<QWidget> signalled;
        QTimer probe;
        probe.setInterval(30);
        connect(&probe, &QTimer::timeout, [&] {
            QWidget *open = QApplication::activeModalWidget();
            if (!open || open == signalled || met.size() == 2)
                return;
            signalled = open;
            met << QStringLiteral("%1 lists=%2").arg(open->metaObject()->className()).arg(listsWritten() ? "true" : "false");
            ::raise(SIGTERM);
        });
        probe.start();
        if (dialog == "message")
            QTimer::singleShot(0, [] { Dialogs::message("Busy"); });
        else if (dialog == "file")
            QTimer::singleShot(0, [&] {
                QFileDialog d(f.form.get());
                d.setOption(QFileDialog::DontUseNativeDialog);
                d.exec();
            });
        else if (dialog == "preview")
            QTimer::singleShot(0, [] { srvActionsResource->srvActionPreview1->trigger(); });
        else
            ::raise(SIGTERM);

        QTRY_VERIFY_WITH_TIMEOUT(!f.form->isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(RVPageRenderer::threadsRunning(), 0, 10000);
        QVERIFY(!ModalWindowOpen());
        QStringList expected;
        if (dialog == "message")
            expected << "QMessageBox lists=false";
        else if (dialog == "file")
            expected << "QFileDialog lists=false";
        else if (dialog == "preview")
            expected << "RVPrintPreview lists=false";
        // Asked about the edits as Exit asks, with the lists already written.
        if (edited)
            expected << "QMessageBox lists=true";
        QCOMPARE(met, expected);
        QVERIFY(listsWritten());
        QCOMPARE(storedBody(f, 5), stored); // never saved without an answer
    }
};

QTEST_MAIN(TstTerminateDialogs)
#include "tst_terminatedialogs.moc"

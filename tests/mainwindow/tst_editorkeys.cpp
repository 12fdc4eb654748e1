// The keys of the editing commands in the main window, and the editing keys
// of the editor itself (Tab, Enter, Backspace), as a word processor has them.
#include "app/Units.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/richview/RVDialogSeam.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Every action a menu of the window shows, submenus included.
void collectMenuActions(const QMenu *menu, QList<QAction *> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->menu())
            collectMenuActions(a->menu(), out);
        else if (!a->isSeparator() && !out.contains(a))
            out.append(a);
    }
}

QList<QAction *> menuActions(TForm1 &w)
{
    QList<QAction *> out;
    for (QAction *top : w.menuBar()->actions())
        if (top->menu())
            collectMenuActions(top->menu(), out);
    for (const QMenu *m : {w.DocPopupMenu, w.pmPageFormat, w.pmTable})
        collectMenuActions(m, out);
    return out;
}

// Counts the key presses (other than modifiers) that reach a widget.
class KeyCounter : public QObject
{
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<QKeyEvent *>(e)->key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta: break; // pressed on the way to the key itself
        default: ++presses;
        }
        return false;
    }
};

void loadText(SRichViewEdit *editor)
{
    RVDocument &doc = editor->documentForChange();
    doc.clear();
    doc.addText(QStringLiteral("Alpha beta gamma."), 0, 0);
    doc.addText(QStringLiteral("Second line."), 0, 0);
    editor->format();
}

} // namespace

class TstEditorKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    void cleanup()
    {
        RVDialogSeam::setDialogRunner({});
        RVDialogSeam::setFileChooser({});
        Dialogs::setAnswerer({});
        Shell::setRecording(false);
    }

    void menuShortcuts_runTheirCommandOnce_whileTheEditorHasTheFocus_data();
    void menuShortcuts_runTheirCommandOnce_whileTheEditorHasTheFocus();
};

void TstEditorKeys::menuShortcuts_runTheirCommandOnce_whileTheEditorHasTheFocus_data()
{
    // Reading, the editing commands are off: their keys must do nothing.
    QTest::addColumn<bool>("editing");
    QTest::newRow("editing") << true;
    QTest::newRow("reading") << false;
}

void TstEditorKeys::menuShortcuts_runTheirCommandOnce_whileTheEditorHasTheFocus()
{
    QFETCH(bool, editing);
    MainWindowFixture f;
    TForm1 &w = *f.form;
    LoggedUserID = 1;
    SRichViewEdit *editor = w.SRichViewEdit;
    TsrvActionsResource &rv = *srvActionsResource;
    // Every question answered, every dialog closed: only whether the command ran counts here.
    Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::Cancel; });
    RVDialogSeam::setDialogRunner([](QDialog &d) {
        d.reject();
        return int(QDialog::Rejected);
    });
    RVDialogSeam::setFileChooser([](const RVDialogSeam::FileRequest &, QString *) { return QString(); });
    rv.dialogs.find = [](bool, const std::function<void(const TEditDialogs::Find &)> &) {};
    rv.dialogs.hyperlink = [](const TEditDialogs::Link &) { return std::nullopt; };
    rv.dialogs.info = [](const QString &, const QString &) {};
    Shell::setRecording(true);
    QTimer closer; // a dialog no seam covers would stop the run
    int unscripted = 0;
    connect(&closer, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++unscripted;
            d->reject();
        }
    });
    closer.start(50);

    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QList<QAction *> keyed;
    for (QAction *a : menuActions(w))
        if (!a->shortcut().isEmpty())
            keyed.append(a);
    // Exit last: it would close the window (the unsaved text's question is cancelled here).
    std::stable_partition(keyed.begin(), keyed.end(), [&](QAction *a) { return a != w.mitExit; });
    QVERIFY(keyed.size() >= 20);
    QList<QAction *> everyAction = w.findChildren<QAction *>();
    for (QAction *a : rv.allActions())
        if (!everyAction.contains(a))
            everyAction.append(a);
    KeyCounter counter;
    editor->installEventFilter(&counter);
    int disabled = 0;

    for (QAction *a : std::as_const(keyed)) {
        const QString name = a->objectName() + u' ' + a->shortcut().toString();
        w.SetEditMode(true);
        loadText(editor);
        w.SetEditMode(editing);
        editor->setFocus();
        RVSelection word;
        word.startItem = word.endItem = 0;
        word.startOffs = 6;
        word.endOffs = 10; // "beta": cut and copy have something to take
        editor->setSelectionBounds(word);
        rv.updateStates();
        QTRY_VERIFY2(editor->hasFocus(), qPrintable(name));
        const bool enabled = a->isEnabled();
        disabled += !enabled;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction *any : std::as_const(everyAction))
            spies.push_back(std::make_unique<QSignalSpy>(any, &QAction::triggered));
        counter.presses = 0;
        QTest::keySequence(editor, a->shortcut());
        QTest::qWait(20);
        for (size_t i = 0; i < spies.size(); ++i) {
            const int expected = enabled && everyAction[i] == a ? 1 : 0;
            QVERIFY2(spies[i]->count() == expected,
                     qPrintable(name + QStringLiteral(" ran ") + everyAction[i]->objectName() + u' '
                                + QString::number(spies[i]->count()) + QStringLiteral(" times")));
        }
        // One owner: the key did not also reach the editor as typing.
        QVERIFY2(!enabled || counter.presses == 0, qPrintable(name + QStringLiteral(" also reached the editor")));
    }
    QCOMPARE(unscripted, 0);
    // Reading, the keys of the editing commands met their commands switched off.
    if (!editing)
        QVERIFY2(disabled >= 10, qPrintable(QString::number(disabled)));
    LoggedUserID = -1;
}

QTEST_MAIN(TstEditorKeys)
#include "tst_editorkeys.moc"

/*
 * Lists the program's windows and dialogs, each with a step that opens it from the main form, and
 * visits them one at a time so a caller can look at each. `All` returns the catalogue. `Prepare`
 * must run first: it loads a document and gives full rights, so that actions are enabled. `Visit`
 * runs one step, finds the window it opened, applies the entry's optional arrange step and the
 * caller's look callback, and closes the window. Main-window entries change the form itself, so
 * they are looked at in place and nothing is closed.
 */
#include "tools/shot/WindowCatalogue.h"

#include "admin/UserPropertyUnit.h"
#include "filters/FilterUnit.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/PropertyForm.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/richview/RVSearchToolWindow.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "update/UpdateUnit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace WindowCatalogue {

namespace {

// Triggers the QAction held in the given TForm1 field of the form passed in.
std::function<void(TForm1 &)> action(QAction *TForm1::*field)
{
    return [field](TForm1 &form) { (form.*field)->trigger(); };
}

std::function<void(TForm1 &)> editorAction(QAction *TsrvActionsResource::*field)
{
    // Editor actions live in the global srvActionsResource, so the form argument is ignored.
    return [field](TForm1 &) { (srvActionsResource->*field)->trigger(); };
}

std::function<void(TForm1 &)> filter(int id)
{
    return [id](TForm1 &) { DocFilter->GetFilterItemByID(id)->GetFilter(nullptr); };
}

void close(QWidget *window)
{
    // A dialog is rejected, so exec() returns as if cancelled. Any other window is simply closed.
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

// Turns the window's tab widget to the page of that name.
std::function<void(QWidget *)> page(const char *tabs, const char *name)
{
    // Looks the tab widget and the page up by object name. If either is missing, or the tab is
    // hidden, it does nothing.
    return [tabs, name](QWidget *window) {
        if (auto *pages = window->findChild<QTabWidget *>(QLatin1String(tabs)))
            if (auto *shown = pages->findChild<QWidget *>(QLatin1String(name));
                shown && pages->isTabVisible(pages->indexOf(shown)))
                pages->setCurrentWidget(shown);
    };
}

// The update as a user starts it, against a server that takes the connection
// and never answers: the window shows its first step until it is cancelled.
void runUpdate(TForm1 &form)
{
    // UpdateForm is created only if it does not exist yet, with the form as its parent.
    if (!UpdateForm)
        new TUpdateForm(&form); // as the program makes it: the window owns it
    QTcpServer silent;
    QTemporaryDir folder;
    // Listening on port 0 lets the system choose a free port. The server and the folder stay alive
    // until the triggered action returns.
    if (!silent.listen(QHostAddress::LocalHost) || !folder.isValid())
        return;
    QFile ini(folder.filePath(QStringLiteral("update.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return;
    ini.write(QStringLiteral("[Server]\r\nurl=https://127.0.0.1:%1\r\nTimeoutMs=10000\r\n")
                  .arg(silent.serverPort())
                  .toLatin1());
    ini.close();
    // The form's settings folder and close delay are swapped for the temporary folder and zero
    // while the action runs, then restored, so that later steps see the program's own values.
    const QString settings = UpdateForm->SettingsFolder;
    const int delay = UpdateForm->CloseDelayMs;
    UpdateForm->SettingsFolder = folder.path() + '/';
    UpdateForm->CloseDelayMs = 0;
    form.AktualizaceAction->trigger();
    UpdateForm->SettingsFolder = settings;
    UpdateForm->CloseDelayMs = delay;
}

// A question the program asks before it throws changes away.
void askAboutChanges(TForm1 &form)
{
    // Marking the editor as modified makes the new-document action ask its question. Clearing the
    // flag afterwards keeps later steps from being asked again.
    form.SRichViewEdit->setModified(true);
    form.NewDocumentAction->trigger();
    form.SRichViewEdit->setModified(false);
}

std::function<void(TForm1 &)> mainPage(QAction *TForm1::*field)
{
    return [field](TForm1 &form) {
        (form.*field)->trigger();
        // The lists fill in the background.
        QElapsedTimer waited;
        waited.start();
        // 500 ms of event processing, in slices of at most 50 ms, lets the lists appear before the
        // window is looked at.
        while (waited.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    };
}

bool isOurWindow(const QWidget *w)
{
    // Only visible top-level windows count, and menus, tooltips and popups are excluded.
    return w->isVisible() && w->isWindow() && !qobject_cast<const QMenu *>(w)
        && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup;
}

} // namespace

QList<Window> All()
{
    using T = TsrvActionsResource;
    const auto mainWindow = [](const QString &name, std::function<void(TForm1 &)> open) {
        // Main-window entries have no arrange step, and inMainWindow is set, so Visit looks at the
        // form itself.
        return Window{name, std::move(open), {}, true};
    };
    return {
        mainWindow("main", [](TForm1 &) {}),
        mainWindow("main-tree", mainPage(&TForm1::ShowTreeAction)),
        mainWindow("main-documents", mainPage(&TForm1::ShowDocumentsAction)),
        mainWindow("main-user-documents", mainPage(&TForm1::ShowUserDocumentsAction)),
        mainWindow("main-thumbnails", mainPage(&TForm1::ShowThumbAction)),
        mainWindow("main-bookmarks", mainPage(&TForm1::ShowBookMarkAction)),
        {"login", action(&TForm1::LoginAction)},
        {"account-new", [](TForm1 &) { ShowUserProperties(QString(), QString(), 0); }},
        {"save", action(&TForm1::SaveAction)},
        {"save-admin", action(&TForm1::SaveAction), page("JvPageControl1", "AdminTabSheet")},
        {"settings", action(&TForm1::SetUpAction)},
        {"settings-update", action(&TForm1::SetUpAction), page("PageControl1", "AktualizaceTabSheet")},
        {"update", runUpdate},
        {"administrators", action(&TForm1::ShowAdminPropertyAction)},
        {"tree-editor", action(&TForm1::TreeEditorAction)},
        {"favourites-editor", [](TForm1 &form) { form.ToolButton30Click(); }},
        {"about", [](TForm1 &form) { form.About1Click(); }},
        {"language", [](TForm1 &form) { form.Lokalize1Click(); }},
        {"checkpoint-picker", action(&TForm1::InserCheckPointFromAction)},
        {"bookmark", action(&TForm1::CheckPointAction)},
        {"convert-links", [](TForm1 &form) { form.ToolButton80Click(); }},
        {"question-changes", askAboutChanges},
        {"question-delete", action(&TForm1::DelDocAction)},
        {"filter-word", filter(2)},
        {"filter-size", filter(3)},
        {"filter-update", filter(1)},
        {"filter-administrator", filter(6)},
        {"search-window", [](TForm1 &form) { form.mitSearchToolWindow->trigger(); }},
        {"find", editorAction(&T::rvActionFind1)},
        {"replace", editorAction(&T::rvActionReplace1)},
        {"font", editorAction(&T::rvActionFonts1)},
        {"font-advanced", editorAction(&T::rvActionFontEx1)},
        {"font-color", editorAction(&T::rvActionFontColor1)},
        {"paragraph", editorAction(&T::rvActionParagraph1)},
        {"paragraph-border", editorAction(&T::rvActionParaBorder1)},
        {"hyperlink", editorAction(&T::rvActionInsertHyperlink1)},
        {"symbol", editorAction(&T::rvActionInsertSymbol1)},
        {"footnote", editorAction(&T::srvActionInsertFootnote1)},
        {"picture", editorAction(&T::rvActionInsertPicture1)},
        {"paste-special", editorAction(&T::rvActionPasteSpecial1)},
        {"table", editorAction(&T::rvActionInsertTable1)},
        {"page-setup", editorAction(&T::srvActionPageSetup1)},
        {"file-open", editorAction(&T::rvActionOpen1)},
        {"file-export", editorAction(&T::rvActionExport1)},
        {"print", editorAction(&T::srvActionPrint1)},
        {"print-preview", editorAction(&T::srvActionPreview1)},
    };
}

void Prepare(TForm1 &form)
{
    form.SetRights(1);
    SetPropertyDialogRunner({}); // the save dialog as the user sees it
    // The document is loaded before the favourite is added and editing begins, because both act on
    // the loaded document.
    form.LoadFromDatabase(QStringLiteral("System"), 1, -1, QString(), 0, false);
    form.AddToHeartActionExecute(); // a favourite, so that its lists are not empty
    form.EditDocActionExecute();
    // Full rights as the rights file gives them, without writing that file.
    RightsLevel = 1;
    // Actions and the document list are refreshed after RightsLevel is set, so they reflect the
    // full rights.
    form.SetPossibleFunction();
    form.UpdateDocumentActions();
    form.UpdateDocListView(); // the administrator's column
}

bool Visit(TForm1 &form, const Window &window, const std::function<void(QWidget *)> &look)
{
    // Runs the entry's arrange step first, then processes events so the change is painted before
    // the caller looks.
    const auto lookAt = [&](QWidget *shown) {
        if (window.arrange)
            window.arrange(shown);
        QApplication::processEvents();
        look(shown);
    };
    if (window.inMainWindow) {
        window.open(form);
        QApplication::processEvents();
        lookAt(&form);
        return true;
    }
    // Windows already visible beforehand are never taken for the one the step opens.
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.insert(w);
    // The window the step opens: a modal dialog blocks inside the step, so it is
    // looked at from a timer and closed there; so is any message box that follows
    // it, and a window that stays beside the main window while the step runs.
    QWidget *seen = nullptr;
    // The timer fires every 20 ms, including inside a modal dialog's own event loop. Until a
    // window is seen, it takes the active modal widget, or else any new window of ours. After
    // that, it only closes modal widgets as they appear, and looks at none of them.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *shown = QApplication::activeModalWidget();
        if (!seen && (!shown || !shown->isVisible())) {
            shown = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (isOurWindow(w) && !before.contains(w))
                    shown = w;
        }
        if (!shown || !shown->isVisible())
            return;
        if (!seen) {
            seen = shown;
            lookAt(shown);
        }
        close(shown);
    });
    poll.start();
    // This call may block in a modal loop until the timer closes the dialog.
    window.open(form);
    QApplication::processEvents();
    poll.stop();
    if (seen)
        return true;
    // A window that stays open beside the main window once the step is done.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isOurWindow(w) && !before.contains(w)) {
            lookAt(w);
            close(w);
            return true;
        }
    // The step opened no visible window.
    return false;
}

} // namespace WindowCatalogue

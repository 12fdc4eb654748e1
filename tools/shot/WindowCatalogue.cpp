#include "tools/shot/WindowCatalogue.h"

#include "admin/UserPropertyUnit.h"
#include "filters/FilterUnit.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/PropertyForm.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/richview/RVSearchToolWindow.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSet>
#include <QTimer>

namespace WindowCatalogue {

namespace {

std::function<void(TForm1 &)> action(QAction *TForm1::*field)
{
    return [field](TForm1 &form) { (form.*field)->trigger(); };
}

std::function<void(TForm1 &)> editorAction(QAction *TsrvActionsResource::*field)
{
    return [field](TForm1 &) { (srvActionsResource->*field)->trigger(); };
}

std::function<void(TForm1 &)> filter(int id)
{
    return [id](TForm1 &) { DocFilter->GetFilterItemByID(id)->GetFilter(nullptr); };
}

void close(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

} // namespace

QList<Window> All()
{
    return {
        {"main", [](TForm1 &) {}},
        {"login", action(&TForm1::LoginAction)},
        {"account-new", [](TForm1 &) { ShowUserProperties(QString(), QString(), 0); }},
        {"save", action(&TForm1::SaveAction)},
        {"settings", action(&TForm1::SetUpAction)},
        {"administrators", action(&TForm1::ShowAdminPropertyAction)},
        {"tree-editor", action(&TForm1::TreeEditorAction)},
        {"favourites-editor", [](TForm1 &form) { form.ToolButton30Click(); }},
        {"about", [](TForm1 &form) { form.About1Click(); }},
        {"language", [](TForm1 &form) { form.Lokalize1Click(); }},
        {"checkpoint-picker", action(&TForm1::InserCheckPointFromAction)},
        {"filter-word", filter(2)},
        {"filter-size", filter(3)},
        {"filter-update", filter(1)},
        {"filter-administrator", filter(6)},
        {"search-window", [](TForm1 &form) { form.mitSearchToolWindow->trigger(); }},
        {"find", editorAction(&TsrvActionsResource::rvActionFind1)},
        {"replace", editorAction(&TsrvActionsResource::rvActionReplace1)},
        {"font", editorAction(&TsrvActionsResource::rvActionFonts1)},
        {"font-advanced", editorAction(&TsrvActionsResource::rvActionFontEx1)},
        {"paragraph", editorAction(&TsrvActionsResource::rvActionParagraph1)},
        {"hyperlink", editorAction(&TsrvActionsResource::rvActionInsertHyperlink1)},
        {"symbol", editorAction(&TsrvActionsResource::rvActionInsertSymbol1)},
        {"table", editorAction(&TsrvActionsResource::rvActionInsertTable1)},
        {"page-setup", editorAction(&TsrvActionsResource::srvActionPageSetup1)},
        {"file-open", editorAction(&TsrvActionsResource::rvActionOpen1)},
    };
}

void Prepare(TForm1 &form)
{
    form.SetRights(1);
    SetPropertyDialogRunner({}); // the save dialog as the user sees it
    form.LoadFromDatabase(QStringLiteral("System"), 1, -1, QString(), 0, false);
    form.EditDocActionExecute();
}

bool Visit(TForm1 &form, const Window &window, const std::function<void(QWidget *)> &look)
{
    if (window.name == QLatin1String("main")) {
        look(&form);
        return true;
    }
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.insert(w);
    bool seen = false;
    // A modal dialog blocks inside the step: it is looked at from a timer, then closed;
    // so is any message box that follows it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (!seen) {
            seen = true;
            QApplication::processEvents();
            look(modal);
        }
        close(modal);
    });
    poll.start();
    window.open(form);
    QApplication::processEvents();
    poll.stop();
    if (seen)
        return true;
    // A window that stays open beside the main window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !before.contains(w) && w->isWindow()) {
            look(w);
            close(w);
            return true;
        }
    return false;
}

} // namespace WindowCatalogue

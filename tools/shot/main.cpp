// Developer tool: starts the main window like the program does, walks a few
// user steps and saves a picture of the window.
//   velmar-shot OUT.png [tree] [open:DocID] [heart] [folder:StromID:Caption] [user:DocID]
//                       [search:WORDS] [hit:ROW] [overview] [editdemo] [menu:NAME] [find]
// menu:NAME and find also save the open menu or dialog as OUT-NAME.png.
#include "app/ProgramSession.h"
#include "filters/Filter_ByWordUnit.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/SearchResultModel.h"
#include "platform/VelmarApplication.h"
#include "store/Data.h"

#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/SRichViewEdit.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

namespace {
// The word filter applied to the shared list with its results listed.
void searchSharedList(TForm1 &form, const QString &words)
{
    TWordSearchOptions options;
    options.ShowResult = true;
    auto *filter = static_cast<TFilterByWord *>(DocFilter->GetFilterItemByID(TFilterByWord::ID));
    filter->Apply(words, options, &form);
}
// A document with the editor's formatting: styles, bullets, a footnote and a
// table with merged cells, shown in edit mode.
void editDemo(TForm1 &form)
{
    SRichViewEdit &e = *form.SRichViewEdit;
    RVDocument doc;
    doc.addText("Formatting in the editor", RVStyle::tsHeading, RVStyle::psCentered);
    doc.addText("Plain text, then bold, italic and coloured words.", 0, 0);
    doc.addText("First bulleted paragraph", 0, 0);
    doc.addText("Second bulleted paragraph", 0, 0);
    doc.addText("A sentence with a footnote", 0, 0);
    RVTable t(3, 3);
    t.cell(0, 0).colSpan = 2;
    t.cell(0, 1).rowSpan = t.cell(0, 1).colSpan = 0;
    const char *cells[] = {"Merged header", "", "Rotated", "a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 9; ++i)
        if (*cells[i])
            t.cells[i].items.append(RVItem{}), t.cells[i].items.last().text = QString::fromUtf8(cells[i]);
    t.cell(0, 2).rotation = 90;
    t.cell(0, 0).color = QColor(230, 240, 255);
    doc.addTable(t);
    doc.addText("Text after the table.", 0, 0);
    doc.footer().append(RVItem{});
    doc.footer().last().text = "Page footer";
    e.documentForChange() = doc;
    e.format();
    form.PathPanel->hide();
    form.EditPanel->show();
    e.setEditMode(true);
    auto select = [&](const QString &text) { e.textCursor() = e.textDocument()->find(text); };
    select("bold");
    RVEditCommands::toggle(e, RVEditCommands::Flag::Bold);
    select("italic");
    RVEditCommands::toggle(e, RVEditCommands::Flag::Italic);
    select("coloured");
    RVEditCommands::changeText(e, [](RVTextStyle &s) { s.color = Qt::darkRed; });
    select("First bulleted");
    RVEditCommands::setList(e, RVListStyle::Bullet);
    select("Second bulleted");
    RVEditCommands::setList(e, RVListStyle::Bullet);
    select("footnote");
    e.textCursor().clearSelection();
    RVEditCommands::insertNote(e, false, "The footnote's own text.");
    select("Plain text");
    RVEditCommands::changePara(e, [](RVParaStyle &p) { p.border = {1, Qt::darkGreen, 60}; });
    e.textCursor().clearSelection();
    srvActionsResource->updateStates();
}

void saveBeside(const QString &out, const QString &name, QWidget *w)
{
    QString file = out;
    file.replace(QLatin1String(".png"), QStringLiteral("-%1.png").arg(name));
    w->grab().save(file);
}
} // namespace

int main(int argc, char **argv)
{
    VelmarApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int result = 0;
    {
        ProgramSession session;
        TForm1 &form = session.form();
        form.resize(1300, 850);
        form.show();
        QTimer::singleShot(800, &form, [&] {
            for (const QString &step : args.mid(1)) {
                const QStringList p = step.split(':');
                if (p[0] == "tree")
                    form.VirtualStringTree1->expandToDepth(1);
                else if (p[0] == "open")
                    form.LoadFromDatabase("System", p.value(1).toInt(), -1, QString(), 0, false);
                else if (p[0] == "editdemo")
                    editDemo(form);
                else if (p[0] == "menu") {
                    if (auto *menu = form.findChild<QMenu *>(p.value(1))) {
                        menu->popup(form.mapToGlobal(QPoint(200, 60)));
                        app.processEvents();
                        saveBeside(args.value(0), p.value(1), menu);
                        menu->hide();
                    }
                } else if (p[0] == "find") {
                    QTimer::singleShot(300, &form, [&] {
                        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                            d->findChild<QLineEdit *>("FindText")->setText("footnote");
                            saveBeside(args.value(0), "find", d);
                            d->reject();
                        }
                    });
                    srvActionsResource->rvActionFind1->trigger();
                } else if (p[0] == "overview")
                    form.ShowDocUpdateActionExecute();
                else if (p[0] == "user")
                    form.LoadFromDatabase("User", p.value(1).toInt(), -1, QString(), 0, false);
                else if (p[0] == "heart") {
                    form.AddToHeartActionExecute();
                    form.VirtualStringTree1->expand(form.VirtualStringTree1->treeModel()->FavoritesRoot());
                } else if (p[0] == "folder")
                    form.LoadFromDatabase("System", 0, p.value(1).toInt(), p.value(2), 0, false);
                else if (p[0] == "search")
                    searchSharedList(form, step.section(':', 1));
                else if (p[0] == "hit") {
                    form.ListView2->setCurrentIndex(form.SearchResults->index(p.value(1).toInt()));
                    form.ListView2DblClick();
                }
                app.processEvents();
            }
            QTimer::singleShot(700, &form, [&] {
                form.grab().save(args.value(0, "shot.png"));
                form.close();
            });
        });
        result = app.exec();
    }
    return result;
}

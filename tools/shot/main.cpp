// Developer tool: starts the main window like the program does, walks a few
// user steps and saves a picture of the window.
//   velmar-shot OUT.png [tree] [open:DocID] [heart] [folder:StromID:Caption] [user:DocID]
//                       [search:WORDS] [hit:ROW] [overview] [list] [save] [edit:TEXT] [new] [tabs]
//                       [busy:WORDS] [stop:WORDS] [bigtable:DocID] [loading:DocID] [loaded] [page:N]
// busy: the picture is taken while the word filter's list is still being read;
// stop: Esc is pressed while it is read.
// "tabs" (after edit): indents and a stop of each kind for the caret's paragraph, and a tabbed line.
// "searchwin:TEXT": the search tool window finds TEXT; its picture goes to OUT-search.png.
// help:FILE opens the help viewer on FILE in the program's language; helpfind:WORDS
// searches it; the picture is then the viewer's.
// bigtable: stores a 1000 x 100 table as the body of a shared document;
// loaded: waits until the opened body is laid out whole; page:N scrolls the editor to page N;
// loading: opens a document, takes the picture 1.5 s into its load, then presses Esc.
// longdoc:DocID:PAGES[:PARA[:REPEAT]] stores about PAGES pages of numbered paragraphs and a
// formatted footnote after paragraph PARA (2), its words REPEAT (5) times over (more: a
// second paragraph too), as the body of a shared document; type:TEXT
// (after edit) types TEXT key by key; foot:N scrolls the editor to page N's foot.
// With VELMAR_SHOT_DIALOG=FILE the first modal dialog that opens is saved to FILE and closed.
// lang:NAME switches the window to a language ("Czech", "Slovak", "English (US)");
// windows[:NAME,NAME...] opens every window of the catalogue (or the ones named) as a
// user does and saves each as OUT-NAME.png under a title bar with its caption;
// "titled" puts that bar over the final picture too. tools/shot/all-windows.sh runs the whole set.
#include "app/ProgramSession.h"
#include "filters/Filter_ByWordUnit.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/SearchResultModel.h"
#include "mainwindow/UniformListView.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/VelmarApplication.h"
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVSearchToolWindow.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "store/Options.h"
#include "tools/shot/WindowCatalogue.h"
#include "tools/help/HelpWindow.h"
#include "lang/LANG_Lokalize.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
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
// The window as a user sees it: its content under a plain title bar with its
// caption (a grab alone leaves the window manager's frame out).
QImage withTitle(QWidget *window)
{
    const QPixmap content = window->grab();
    const qreal ratio = content.devicePixelRatio();
    const QFontMetrics metrics(window->font());
    const int bar = metrics.height() + 10;
    QImage picture((content.size() / ratio + QSize(0, bar)) * ratio, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(QColor(0x3c, 0x4a, 0x5c));
    QPainter paint(&picture);
    paint.setPen(Qt::white);
    paint.setFont(window->font());
    paint.drawText(QRect(8, 0, int(content.width() / ratio) - 16, bar), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(window->windowTitle(), Qt::ElideRight, int(content.width() / ratio) - 16));
    paint.drawPixmap(0, bar, content);
    return picture;
}
} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform's own screen is 800 x 600, smaller than the window's
    // default size (which the window would then shrink to fit): a full HD screen.
    QTemporaryDir screenFolder;
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") && screenFolder.isValid()) {
        QFile screen(screenFolder.filePath(QStringLiteral("screen.json")));
        if (screen.open(QIODevice::WriteOnly)
            && screen.write(R"({"screens": [{"name": "shot", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                            R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                > 0) {
            screen.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
        }
    }
    VelmarApplication app(argc, argv);
    const QString dialogShot = qEnvironmentVariable("VELMAR_SHOT_DIALOG");
    QTimer dialogWatch;
    if (!dialogShot.isEmpty()) {
        QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialogWatch.stop();
                modal->grab().save(dialogShot);
                modal->close();
            }
        });
        dialogWatch.start(300);
    }
    const QStringList args = app.arguments().mid(1);
    const QString out = args.value(0, "shot.png");
    bool taken = false;
    std::unique_ptr<HelpWindow> help;
    int result = 0;
    {
        ProgramSession session;
        TForm1 &form = session.form();
        form.show(); // at the window's own default size

        QTimer::singleShot(800, &form, [&] {
            for (const QString &step : args.mid(1)) {
                const QStringList p = step.split(':');
                if (p[0] == "tree")
                    form.VirtualStringTree1->expandToDepth(1);
                else if (p[0] == "open")
                    form.LoadFromDatabase("System", p.value(1).toInt(), -1, QString(), 0, false);
                else if (p[0] == "lang") {
                    ProgramOptions->fLanguage = p.value(1);
                    form.Lokalize();
                } else if (p[0] == "windows") {
                    const QStringList only = p.value(1).split(',', Qt::SkipEmptyParts);
                    WindowCatalogue::Prepare(form);
                    for (const WindowCatalogue::Window &w : WindowCatalogue::All()) {
                        if (!only.isEmpty() && !only.contains(w.name))
                            continue;
                        const QString file = QString(out).replace(".png", "-" + w.name + ".png");
                        if (!WindowCatalogue::Visit(form, w, [&](QWidget *shown) { withTitle(shown).save(file); }))
                            qWarning("%s: no window showed", qPrintable(w.name));
                    }
                } else if (p[0] == "list")
                    form.ShowDocumentsAction->trigger();
                else if (p[0] == "save")
                    form.SaveActionExecute();
                else if (p[0] == "edit") {
                    form.SetRights(1);
                    form.EditDocActionExecute();
                    form.SRichViewEdit->insertText(step.section(':', 1));
                } else if (p[0] == "tabs") {
                    using RVEditCommands::Indent;
                    RVEditCommands::changePara(*form.SRichViewEdit, [](RVParaStyle &s) { s.alignment = Qt::AlignLeft; });
                    RVEditCommands::setIndent(*form.SRichViewEdit, Indent::Left, 567);
                    RVEditCommands::setIndent(*form.SRichViewEdit, Indent::First, 1134);
                    RVEditCommands::setIndent(*form.SRichViewEdit, Indent::Right, 567);
                    RVEditCommands::addTabStop(*form.SRichViewEdit, {2835, RVTabStop::Left});
                    RVEditCommands::addTabStop(*form.SRichViewEdit, {5670, RVTabStop::Center});
                    RVEditCommands::addTabStop(*form.SRichViewEdit, {7370, RVTabStop::Decimal});
                    RVEditCommands::addTabStop(*form.SRichViewEdit, {9600, RVTabStop::Right});
                    form.SRichViewEdit->insertText(QString::fromUtf8("\tPoložka\tStřed\t1234,50\tVpravo\n"));
                } else if (p[0] == "searchwin") {
                    form.mitSearchToolWindow->trigger();
                    form.srvtwSearch->textBox()->setText(step.section(':', 1));
                    form.srvtwSearch->findNext();
                    app.processEvents();
                    form.srvtwSearch->grab().save(QString(args.value(0, "shot.png")).replace(".png", "-search.png"));
                } else if (p[0] == "new")
                    form.NewDocumentActionExecute();
                else if (p[0] == "overview")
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
                else if (p[0] == "busy") {
                    QTimer::singleShot(400, &form, [&] {
                        form.grab().save(out);
                        taken = true;
                    });
                    QElapsedTimer clock;
                    clock.start();
                    searchSharedList(form, step.section(':', 1));
                    qInfo("list read in %lld ms", clock.elapsed());
                } else if (p[0] == "stop") {
                    QElapsedTimer clock;
                    QTimer::singleShot(400, &form, [&] {
                        clock.start();
                        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QCoreApplication::sendEvent(&form, &esc);
                    });
                    searchSharedList(form, step.section(':', 1));
                    qInfo("stopped %lld ms after Esc", clock.elapsed());
                }
                else if (p[0] == "bigtable") {
                    RVTable table(1000, 100);
                    for (int r = 0; r < table.rows; ++r)
                        for (int c = 0; c < table.cols; ++c) {
                            RVItem cell;
                            cell.text = QString::number(r * table.cols + c);
                            table.cell(r, c).items = {cell};
                        }
                    RVDocument doc;
                    doc.addText(QStringLiteral("Tabulka"), 0, 0);
                    doc.addTable(table);
                    DbQuery q(VelmarData->ZConnection1);
                    q.setSql("update DOKUMENTY set RTF=:B where IDDOKUMENTY=:ID")
                        .bindBlob("B", doc.saveBody())
                        .bind("ID", p.value(1).toInt())
                        .exec();
                } else if (p[0] == "longdoc") {
                    RVDocument doc;
                    RVTextStyle bold = doc.style().textStyle(0);
                    bold.bold = true;
                    bold.color = QColor(160, 0, 0);
                    doc.style().textStyles().append(bold);
                    const int repeat = p.size() > 4 ? p[4].toInt() : 5;
                    for (int i = 1; i <= p.value(2).toInt() * 12; ++i) {
                        doc.addText(QStringLiteral("Odstavec %1: ").arg(i)
                                        + QStringLiteral("slova dlouhého dokumentu ").repeated(20),
                                    0, 0);
                        if (i == (p.size() > 3 ? p[3].toInt() : 2)) {
                            RVDocument note(doc.style());
                            note.addText(QStringLiteral("Poznámka pod čarou, "), 0, 0);
                            note.addText(QStringLiteral("tučně a barevně, "), int(doc.style().textStyles().size()) - 1);
                            note.addText(QStringLiteral("dost dlouhá na dva řádky ").repeated(repeat), 0);
                            if (repeat > 5)
                                note.addText(QStringLiteral("Druhý odstavec poznámky."), RVStyle::tsJumpArial, 0);
                            RVNote n;
                            n.items = note.items();
                            doc.addNote(n, 0, -1);
                        }
                    }
                    DbQuery q(VelmarData->ZConnection1);
                    q.setSql("update DOKUMENTY set RTF=:B where IDDOKUMENTY=:ID")
                        .bindBlob("B", doc.saveBody())
                        .bind("ID", p.value(1).toInt())
                        .exec();
                } else if (p[0] == "foot") {
                    SRichViewEdit *view = form.SRichViewEdit;
                    view->scrollToPage(p.value(1).toInt() + 1);
                    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value()
                                                        - view->viewport()->height() * 3 / 4);
                    app.processEvents();
                } else if (p[0] == "type") {
                    for (const QChar ch : step.section(':', 1)) {
                        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                        QCoreApplication::sendEvent(form.SRichViewEdit, &key);
                        app.processEvents();
                    }
                } else if (p[0] == "loaded") {
                    // Waits until the opened body is built and laid out whole.
                    QElapsedTimer clock;
                    clock.start();
                    while (!form.SRichViewEdit->isLayoutComplete() && clock.elapsed() < 120000)
                        app.processEvents(QEventLoop::AllEvents, 50);
                    qInfo("laid out in %lld ms, %d pages", clock.elapsed(), form.SRichViewEdit->pageCount());
                } else if (p[0] == "page") {
                    form.SRichViewEdit->scrollToPage(p.value(1).toInt());
                } else if (p[0] == "loading") {
                    QTimer::singleShot(1500, &form, [&] {
                        form.grab().save(out);
                        taken = true;
                        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QCoreApplication::sendEvent(&form, &esc);
                    });
                    form.LoadFromDatabase("System", p.value(1).toInt(), -1, QString(), 0, false);
                }
                else if (p[0] == "help") {
                    help = std::make_unique<HelpWindow>(LanguageAt(CurrentLanguageIndex()).Messages);
                    help->show();
                    help->open(step.section(':', 1));
                } else if (p[0] == "helpfind" && help) {
                    help->searchFor(step.section(':', 1));
                }
                else if (p[0] == "hit") {
                    form.ListView2->setCurrentIndex(form.SearchResults->index(p.value(1).toInt()));
                    form.ListView2DblClick();
                }
                app.processEvents();
            }
            QTimer::singleShot(700, &form, [&] {
                if (help)
                    help->grab().save(out);
                else if (!taken && args.contains(QStringLiteral("titled")))
                    withTitle(&form).save(out);
                else if (!taken)
                    form.grab().save(out);
                // Closing after an edit asks about the unsaved changes: a shot
                // never saves them and never waits for an answer.
                Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::No; });
                if (help)
                    help->close(); // the last window open keeps the program running
                form.close();
            });
        });
        result = app.exec();
    }
    return result;
}

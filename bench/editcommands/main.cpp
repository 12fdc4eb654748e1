// Formatting and typing cost in a 200-page document:
//   bench-editcommands     (run with QT_QPA_PLATFORM=offscreen without a display)
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>

namespace {
// Prints one line: the name, then the fields, then ms=. Qt::endl flushes it, so each figure
// reaches stdout as soon as it is measured.
void report(const char *name, const QString &fields, qint64 ms)
{
    QTextStream(stdout) << name << ' ' << fields << " ms=" << ms << Qt::endl;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    RVDocument doc;
    const QString words = QStringLiteral("odstavec zákona stanoví povinnost správce vést evidenci dokumentů ");
    QStringList paragraphs;
    // Builds 4300 numbered paragraphs, each holding the same words three times over. They are also
    // kept in the list so that the reference QTextEdit gets the same text.
    for (int i = 0; i < 4300; ++i) {
        paragraphs.append(QStringLiteral("%1. ").arg(i) + words.repeated(3));
        doc.addText(paragraphs.last(), RVStyle::tsNormal, RVStyle::psLeft);
    }
    SRichViewEdit view;
    view.resize(1000, 800);
    view.show();
    view.documentForChange() = doc;
    QElapsedTimer t;
    t.start();
    view.format();
    view.setEditMode(true);
    // The clock started before format(), so layoutMs covers building the layout and the wait until
    // loading has ended and the layout is complete.
    while (view.isLoading() || !view.isLayoutComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 layoutMs = t.elapsed();
    // The page count follows the layout on the view's metrics timer.
    for (t.restart(); t.elapsed() < 300;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString pages = QStringLiteral("pages=%1").arg(view.pageCount());
    report("view_layout_complete (reference)", pages, layoutMs);

    // 1,000 paragraphs from the middle, made bold through the command, then painted.
    QTextCursor &c = view.textCursor();
    c.setPosition(view.textDocument()->findBlockByNumber(1500).position());
    // The selection runs from the start of block 1500 to five characters into block 2499, so
    // blocks 1500 through 2499, 1000 of them, are touched.
    c.setPosition(view.textDocument()->findBlockByNumber(2499).position() + 5, QTextCursor::KeepAnchor);
    t.restart();
    RVEditCommands::toggle(view, RVEditCommands::Flag::Bold);
    // command_ms is the toggle alone; the reported ms also includes grab(), which paints the
    // viewport.
    const qint64 command = t.elapsed();
    view.viewport()->grab();
    report("bold_1000_paragraphs", pages + QStringLiteral(" command_ms=%1").arg(command), t.elapsed());

    // One character typed in the middle of the document, painted.
    c.clearSelection();
    t.restart();
    // Clearing the selection left the caret at its end, five characters into block 2499, so the x
    // is typed there.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&view, &key);
    view.viewport()->grab();
    report("type_character", pages, t.elapsed());

    t.restart();
    const QByteArray body = view.saveBody();
    // The size is in whole kilobytes by integer division, so 2047 bytes gives kb=1.
    report("save_body_after_edits", QStringLiteral("%1 kb=%2").arg(pages).arg(body.size() / 1024), t.elapsed());

    // Reference: Qt's own editor, same text, same page width, same two edits.
    QTextEdit edit;
    edit.resize(1000, 800);
    edit.show();
    // Uses the same page size as the view's text document, so both wrap lines at the same width.
    edit.document()->setPageSize(view.textDocument()->pageSize());
    edit.setPlainText(paragraphs.join(u'\n'));
    // documentSize() completes the layout before timing starts, as the wait loop did for the view.
    edit.document()->documentLayout()->documentSize(); // the whole layout, as above
    QTextCursor ec(edit.document());
    ec.setPosition(edit.document()->findBlockByNumber(1500).position());
    ec.setPosition(edit.document()->findBlockByNumber(2499).position() + 5, QTextCursor::KeepAnchor);
    t.restart();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    ec.mergeCharFormat(bold);
    const qint64 refCommand = t.elapsed();
    edit.viewport()->grab();
    report("bold_1000_paragraphs (reference QTextEdit)", pages + QStringLiteral(" command_ms=%1").arg(refCommand),
           t.elapsed());
    ec.clearSelection();
    // ec is a separate cursor; setting it on the edit moves the edit's own caret there, where the
    // key event types.
    edit.setTextCursor(ec);
    t.restart();
    QKeyEvent key2(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&edit, &key2);
    edit.viewport()->grab();
    report("type_character (reference QTextEdit)", pages, t.elapsed());
    return 0;
}

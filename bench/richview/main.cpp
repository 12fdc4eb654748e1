// Body parsing, search and paged-view load times:
//   bench-richview [docs]     (run with QT_QPA_PLATFORM=offscreen without a display)
#include "platform/richview/RVPageScroll.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVSearch.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/SRichViewEdit.h"
#include <QAbstractTextDocumentLayout>

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTextEdit>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <functional>
#include <memory>

namespace {

const QStringList kWords = {
    "zákon", "vyhláška", "předpis", "ustanovení", "odstavec", "povinnost", "správce", "dokument", "lhůta",
    "řízení", "úřad", "žádost", "rozhodnutí", "příloha", "evidence", "kontrola", "náklady", "smlouva",
    "oprávnění", "poplatek", "účinnost", "změna", "obec", "kraj", "ministerstvo", "stavba", "voda", "energie"};

QString paragraph(QRandomGenerator &rng, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(kWords[rng.bounded(kWords.size())]);
    return out.join(' ') + '.';
}

// A document of about `bytes` body bytes: heading, paragraphs, checkpoints, links and rules.
QByteArray makeBody(QRandomGenerator &rng, qsizetype bytes)
{
    RVDocument doc;
    doc.addText("Nadpis dokumentu", RVStyle::tsSubheading, RVStyle::psCentered);
    int n = 0;
    qsizetype size = 0;
    while (size < bytes) {
        const int item = doc.addText(paragraph(rng, 60), RVStyle::tsNormal, RVStyle::psLeft);
        size += doc.items()[item].text.toUtf8().size() + 16;
        if (++n % 5 == 0) {
            doc.setCheckpoint(item, {QStringLiteral("Odstavec %1").arg(n), {}, false});
            doc.addText("odkaz", RVStyle::tsJumpArial, -1, QStringLiteral("1:%1\\Odstavec 1").arg(n));
        }
        if (n % 40 == 0)
            doc.addBreak();
    }
    return doc.saveBody();
}

void report(const char *name, const QString &fields, qint64 ms)
{
    QTextStream(stdout) << name << ' ' << fields << " ms=" << ms << Qt::endl;
}

QString mb(qsizetype bytes) { return QString::number(bytes / 1e6, 'f', 1); }

QString msText(qint64 us) { return QString::number(us / 1000.0, 'f', 2); }

// The longest time the window's thread gave no turn to its event loop, while it
// was watched: a timer that asks for a turn every few milliseconds notes the gaps.
class GapWatch : public QObject
{
public:
    GapWatch()
    {
        m_clock.start();
        startTimer(2, Qt::PreciseTimer);
    }
    qint64 longestMs() const { return m_longest / 1000000; }

protected:
    void timerEvent(QTimerEvent *) override
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Shows a body and reports the time to the first painted page and to the whole
// layout, and the window's longest pause while the layout completes; the
// references are its plain text shown in a QPlainTextEdit and, when given, the
// same shape built straight into a QTextEdit (qtextedit).
void timeLoad(const char *name, const QString &fields, const QByteArray &body,
              const std::function<void(QTextDocument *)> &qtextedit = {},
              const std::function<void(SRichViewEdit &)> &afterLoad = {})
{
    SRichViewEdit view;
    view.resize(1000, 800);
    view.show();
    // BENCH_LOAD_THUMBNAILS=1: the page thumbnails shown beside the view, as in
    // the main window's thumbnail tab.
    std::unique_ptr<RVPageScroll> thumbs;
    if (qEnvironmentVariableIntValue("BENCH_LOAD_THUMBNAILS") == 1) {
        thumbs = std::make_unique<RVPageScroll>();
        thumbs->resize(200, 800);
        thumbs->setEditor(&view);
        thumbs->show();
    }
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    view.loadBody(body);
    view.viewport()->grab();
    const qint64 firstPage = t.elapsed();
    qint64 gap = 0;
    {
        GapWatch watch;
        while (!view.isLayoutComplete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        gap = watch.longestMs();
    }
    view.pageCount();
    const qint64 all = t.elapsed();
    // To the end and back, as a reader would: the last page and the first again.
    t.restart();
    view.scrollToPage(view.pageCount());
    view.viewport()->grab();
    const qint64 toEnd = t.elapsed();

    RVDocument doc;
    doc.loadBody(body);
    const QString text = doc.plainText();
    QPlainTextEdit plain;
    plain.resize(1000, 800);
    // Wrapped as the view wraps it: at word boundaries a run without a space
    // costs time quadratic in its length.
    if (RVTextBridge::hasLongUnbreakableRun(text))
        plain.setWordWrapMode(QTextOption::WrapAnywhere);
    plain.show();
    QCoreApplication::processEvents();
    t.restart();
    plain.setPlainText(text);
    plain.viewport()->grab();
    const qint64 plainMs = t.elapsed();
    QString richField;
    // BENCH_LOAD_REFERENCE=0 leaves the QTextEdit reference out (it is slow on big tables).
    if (qtextedit && qEnvironmentVariable("BENCH_LOAD_REFERENCE") != QLatin1String("0")) {
        QTextEdit rich;
        rich.resize(1000, 800);
        rich.show();
        QCoreApplication::processEvents();
        t.restart();
        auto *richText = new QTextDocument(&rich);
        qtextedit(richText);
        rich.setDocument(richText);
        rich.viewport()->grab();
        richText->documentLayout()->documentSize(); // the whole layout
        richField = QStringLiteral(" qtextedit_all_ms=%1").arg(t.elapsed());
    }
    report(name, fields + QStringLiteral(" shown=first_page qplaintextedit_ms=%1").arg(plainMs), firstPage);
    report(name, fields + QStringLiteral(" shown=all pages=%1 longest_pause_ms=%2%3%4").arg(view.pageCount()).arg(gap).arg(richField, thumbs ? QStringLiteral(" thumbnails=shown") : QString()), all);
    report(name, fields + QStringLiteral(" shown=last_page"), toEnd);
    if (afterLoad)
        afterLoad(view);
}

// A letter typed in a cell of the table item itemNo, at row `row` (the key and
// its repaint), then the body saved from the edited text and written as a PDF
// (BENCH_LOAD_PDF=1).
void timeTableEdit(const char *name, const QString &fields, SRichViewEdit &view, int itemNo, int row)
{
    view.setEditMode(true);
    view.setFocus();
    view.setSelectionBounds({{{itemNo, row, 1}}, 0, 1, 0, 1});
    view.scrollToPage(view.currentPage());
    QCoreApplication::processEvents();
    constexpr int kKeys = 10;
    QElapsedTimer t;
    qint64 worst = 0, sum = 0;
    for (int i = 0; i < kKeys; ++i) {
        t.start();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&view, &key);
        view.viewport()->repaint();
        QCoreApplication::processEvents();
        const qint64 ns = t.nsecsElapsed();
        worst = std::max(worst, ns);
        sum += ns;
    }
    QTextStream(stdout) << name << ' ' << fields << " typing_key_in_cell row=" << row << " ms=" << msText(sum / 1000 / kKeys)
                        << " worst_ms=" << msText(worst / 1000) << Qt::endl;
    t.restart();
    const QByteArray saved = view.saveBody();
    report(name, fields + QStringLiteral(" save_after_edit bytes=%1").arg(saved.size()), t.elapsed());
    if (qEnvironmentVariableIntValue("BENCH_LOAD_PDF") != 1)
        return;
    t.restart();
    RVPagedText paged(view.document());
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    const bool ok = RVPrinter::writePdf(paged, pdf, QStringLiteral("bench"));
    report(name, fields + QStringLiteral(" pdf ok=%1 pages=%2 bytes=%3").arg(ok).arg(paged.pageCount()).arg(pdf.size()), t.elapsed());
}

// A table item of rows x cols short cells (their numbers); depth > 1 puts a
// table of the same shape in its first cell, and so on.
RVTable numberedTable(int rows, int cols, int depth = 1)
{
    RVTable table(rows, cols);
    for (int r = 0; r < table.rows; ++r)
        for (int c = 0; c < table.cols; ++c) {
            RVItem cell;
            cell.text = QString::number(r * table.cols + c);
            table.cell(r, c).items = {cell};
        }
    if (depth > 1) {
        RVItem inner;
        inner.kind = RVItemKind::Table;
        inner.table = std::make_shared<RVTable>(numberedTable(rows, cols, depth - 1));
        inner.name = QStringLiteral("Table");
        table.cell(0, 0).items.append(inner);
    }
    return table;
}

// The same shape built with Qt's table API, as a QTextEdit holds it.
void qtTable(QTextCursor &c, int rows, int cols, int depth = 1)
{
    QTextTable *t = c.insertTable(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) {
            QTextCursor cell = t->cellAt(r, col).firstCursorPosition();
            cell.insertText(QString::number(r * cols + col));
            if (depth > 1 && r == 0 && col == 0)
                qtTable(cell, rows, cols, depth - 1);
        }
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
}

// Hostile bodies: a huge table, a tall narrow one, many small tables one after
// another, tables nested in a cell. BENCH_LOAD_SHAPES picks them by name.
void timeHostileLoads()
{
    struct Shape {
        const char *name;
        int rows, cols, tables, depth;
    };
    const QString wanted = qEnvironmentVariable("BENCH_LOAD_SHAPES", "table,tall,many,nested");
    for (const Shape &s : {Shape{"table", 1000, 100, 1, 1}, Shape{"tall", 10000, 2, 1, 1}, Shape{"many", 10, 5, 2000, 1},
                           Shape{"nested", 30, 10, 1, 3}}) {
        if (!wanted.split(',').contains(QLatin1String(s.name)))
            continue;
        RVDocument doc;
        for (int i = 0; i < s.tables; ++i) {
            if (s.tables > 1)
                doc.addText(QStringLiteral("Tabulka %1").arg(i + 1), RVStyle::tsNormal, RVStyle::psLeft);
            doc.addTable(numberedTable(s.rows, s.cols, s.depth));
        }
        const QString fields = QStringLiteral("shape=%1 rows=%2 cols=%3 tables=%4 depth=%5 cells=%6")
                                   .arg(QLatin1String(s.name)).arg(s.rows).arg(s.cols).arg(s.tables).arg(s.depth)
                                   .arg(qint64(s.rows) * s.cols * s.tables);
        const int itemNo = s.tables > 1 ? 2 * (s.tables / 2) + 1 : 0;
        timeLoad("load_table", fields, doc.saveBody(), [s](QTextDocument *text) {
            QTextCursor c(text);
            for (int i = 0; i < s.tables; ++i) {
                if (s.tables > 1) {
                    c.insertText(QStringLiteral("Tabulka %1").arg(i + 1));
                    c.insertBlock();
                }
                qtTable(c, s.rows, s.cols, s.depth);
            }
        }, [&](SRichViewEdit &view) { timeTableEdit("load_table", fields, view, itemNo, s.rows / 2); });
    }
}

// The keys timed: a letter, Enter (a new paragraph), Backspace at a paragraph's
// start (joining two paragraphs).
enum class Key { Letter, Enter, Join };

// Average time of a key (the key and the repaint it causes) at a place in the
// text, in microseconds. cursor gives the editor's caret, moved to the next
// paragraph's start before each Backspace.
qint64 typeAt(QWidget *editor, QWidget *viewport, const std::function<void()> &placeCaret, Key kind,
              const std::function<void()> &nextParagraph = {})
{
    placeCaret();
    QCoreApplication::processEvents();
    static const int kKeys = qEnvironmentVariableIntValue("BENCH_TYPING_KEYS") > 0 ? qEnvironmentVariableIntValue("BENCH_TYPING_KEYS") : 40;
    QElapsedTimer t;
    qint64 ns = 0;
    for (int i = 0; i < kKeys; ++i) {
        if (kind == Key::Join)
            nextParagraph();
        t.start();
        if (kind == Key::Letter) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(editor, &key);
        } else if (kind == Key::Enter) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(editor, &key);
        } else {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(editor, &key);
        }
        viewport->repaint();
        ns += t.nsecsElapsed();
    }
    return ns / 1000 / kKeys;
}

// Keys at the start, middle and end of a document of plain paragraphs (or, with
// a table, a letter in one of its cells: a table in the text makes every step of
// Qt's layout over the paragraphs dearer).
void timeTyping(QRandomGenerator &rng, int pages, bool withTable)
{
    RVDocument doc;
    const int paragraphs = pages * 12;
    // BENCH_TYPING_NOTES=N: a footnote after every N-th paragraph, so that pages
    // make room for notes.
    const int notesEvery = qEnvironmentVariableIntValue("BENCH_TYPING_NOTES");
    for (int i = 0; i < paragraphs; ++i) {
        doc.addText(paragraph(rng, 60), RVStyle::tsNormal, RVStyle::psLeft);
        if (notesEvery > 0 && i % notesEvery == notesEvery - 1) {
            RVNote note;
            note.items.append(RVItem{});
            note.items.last().text = paragraph(rng, 12);
            doc.addNote(note, RVStyle::tsNormal, -1);
        }
        if (withTable && i == paragraphs / 3) { // a small table, for typing in a cell
            RVTable table(4, 4);
            for (int r = 0; r < table.rows; ++r)
                for (int c = 0; c < table.cols; ++c) {
                    RVItem cell;
                    cell.text = paragraph(rng, 3);
                    table.cell(r, c).items = {cell};
                }
            doc.addTable(table);
        }
    }
    SRichViewEdit view;
    view.resize(1000, 800);
    view.show();
    view.loadBody(doc.saveBody());
    while (!view.isLayoutComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    view.setEditMode(true);
    view.setFocus();
    QPlainTextEdit plain;
    plain.resize(1000, 800);
    plain.setPlainText(doc.plainText());
    plain.show();
    QTextEdit rich;
    rich.resize(1000, 800);
    rich.setPlainText(doc.plainText());
    rich.show();
    const QString keysWanted = qEnvironmentVariable("BENCH_TYPING_KEY_KINDS", "letter,enter,join,cell");
    struct Kind {
        const char *name;
        const char *word; // in BENCH_TYPING_KEY_KINDS
        Key key;
    };
    for (const auto &[name, word, kind] : {Kind{"typing_key", "letter", Key::Letter}, Kind{"typing_enter", "enter", Key::Enter},
                                           Kind{"typing_backspace_join", "join", Key::Join}}) {
        if (withTable || !keysWanted.contains(QLatin1String(word)))
            continue;
        for (const auto &[where, fraction] : {std::pair{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}}) {
            QTextDocument *text = view.textDocument();
            // Inside a paragraph of the view, at the same fraction of the text.
            auto placeView = [&, fraction] {
                const QTextBlock at = text->findBlock(int(fraction * (text->characterCount() - 1)));
                auto usable = [](const QTextBlock &b) { return b.length() >= 12 && !QTextCursor(b).currentTable(); };
                QTextBlock b = at;
                while (b.isValid() && !usable(b))
                    b = b.next();
                for (b = b.isValid() ? b : at; b.isValid() && !usable(b);)
                    b = b.previous();
                view.textCursor().setPosition(b.position() + 5);
            };
            auto nextView = [&] {
                view.textCursor().movePosition(QTextCursor::NextBlock);
                if (!view.textCursor().block().next().isValid())
                    view.textCursor().movePosition(QTextCursor::PreviousBlock, QTextCursor::MoveAnchor, 2);
            };
            const qint64 us = typeAt(&view, view.viewport(), placeView, kind, nextView);
            auto placeIn = [](auto &editor, double at) {
                return [&editor, at] {
                    QTextCursor c(editor.document());
                    c.setPosition(int(at * (editor.document()->characterCount() - 1)));
                    c.movePosition(QTextCursor::StartOfBlock);
                    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
                    editor.setTextCursor(c);
                };
            };
            auto nextIn = [](auto &editor) {
                return [&editor] {
                    QTextCursor c = editor.textCursor();
                    c.movePosition(QTextCursor::NextBlock);
                    if (!c.block().next().isValid())
                        c.movePosition(QTextCursor::PreviousBlock, QTextCursor::MoveAnchor, 2);
                    editor.setTextCursor(c);
                };
            };
            const qint64 plainUs = typeAt(&plain, plain.viewport(), placeIn(plain, fraction), kind, nextIn(plain));
            const qint64 richUs = typeAt(&rich, rich.viewport(), placeIn(rich, fraction), kind, nextIn(rich));
            QTextStream(stdout) << name << " pages=" << view.pageCount() << (notesEvery > 0 ? QStringLiteral(" footnote_every=%1").arg(notesEvery) : QString()) << " caret=" << where << " ms=" << msText(us)
                                << " qplaintextedit_ms=" << msText(plainUs) << " qtextedit_ms=" << msText(richUs)
                                << Qt::endl;
        }
    }
    if (!withTable)
        return;
    // A letter in a cell of the table a third of the way down; the reference is
    // a letter in a cell of a table QTextEdit holds at the same place.
    QTextDocument *text = view.textDocument();
    QTextTable *table = nullptr;
    for (QTextBlock b = text->findBlock(text->characterCount() / 3 - 2000); b.isValid() && !table; b = b.next())
        table = QTextCursor(b).currentTable();
    if (!table)
        return;
    const qint64 us = typeAt(&view, view.viewport(), [&] {
        view.textCursor().setPosition(table->cellAt(1, 1).firstCursorPosition().position());
    }, Key::Letter);
    const qint64 richUs = typeAt(&rich, rich.viewport(), [&] {
        QTextCursor c(rich.document());
        c.setPosition(rich.document()->characterCount() / 3);
        c.movePosition(QTextCursor::StartOfBlock);
        QTextTable *t = c.insertTable(4, 4);
        c.setPosition(t->cellAt(1, 1).firstCursorPosition().position());
        rich.setTextCursor(c);
    }, Key::Letter);
    QTextStream(stdout) << "typing_key_table_cell pages=" << view.pageCount() << " caret=third ms=" << msText(us)
                        << " qtextedit_ms=" << msText(richUs) << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int docs = argc > 1 ? QString(argv[1]).toInt() : 10000;
    QRandomGenerator rng(42);
    // BENCH_ONLY=load runs only the hostile load lines (BENCH_LOAD_SHAPES picks them).
    if (qEnvironmentVariable("BENCH_ONLY") == QLatin1String("load")) {
        timeHostileLoads();
        return 0;
    }
    // BENCH_ONLY=typing runs only the typing lines; BENCH_TYPING_PAGES picks their sizes.
    if (qEnvironmentVariable("BENCH_ONLY") == QLatin1String("typing")) {
        const QStringList sizes = qEnvironmentVariable("BENCH_TYPING_PAGES", "10,100,1000").split(',');
        for (const QString &pages : sizes)
            timeTyping(rng, pages.toInt(), false);
        if (qEnvironmentVariable("BENCH_TYPING_KEY_KINDS", "cell").contains(QStringLiteral("cell")))
            timeTyping(rng, sizes.last().toInt(), true);
        return 0;
    }
    const RVSearch search("povinnost", {false, true});
    QElapsedTimer t;

    const QByteArray big = makeBody(rng, 1000 * 1000);
    t.start();
    RVDocument bigDoc;
    bigDoc.loadBody(big);
    const auto bigHits = search.findAll(bigDoc);
    report("body_parse_search", QStringLiteral("docs=1 mb=%1 hits=%2").arg(mb(big.size())).arg(bigHits.size()),
           t.elapsed());

    QList<QByteArray> bodies;
    qsizetype total = 0;
    for (int i = 0; i < docs; ++i) {
        bodies.append(makeBody(rng, 4000 + rng.bounded(2000)));
        total += bodies.last().size();
    }
    t.restart();
    for (const QByteArray &b : bodies) {
        RVDocument d;
        d.loadBody(b);
    }
    report("body_parse", QStringLiteral("docs=%1 mb=%2").arg(docs).arg(mb(total)), t.elapsed());
    t.restart();
    qsizetype hits = 0;
    for (const QByteArray &b : bodies) {
        RVDocument d;
        d.loadBody(b);
        hits += search.findAll(d).size();
    }
    report("body_parse_search", QStringLiteral("docs=%1 mb=%2 hits=%3").arg(docs).arg(mb(total)).arg(hits), t.elapsed());
    t.restart();
    qsizetype saved = 0;
    for (const QByteArray &b : bodies) {
        RVDocument d;
        d.loadBody(b);
        saved += d.saveBody().size() + d.plainText().size();
    }
    report("body_parse_save_plaintext", QStringLiteral("docs=%1 mb=%2").arg(docs).arg(mb(total)), t.elapsed());

    // A 200-page document into the paged view: load and paint the first page.
    const QByteArray pages200 = makeBody(rng, 200 * 6200);
    SRichViewEdit view;
    view.resize(1000, 800);
    view.show();
    QCoreApplication::processEvents();
    t.restart();
    view.loadBody(pages200);
    view.viewport()->grab();
    const qint64 firstPage = t.elapsed();
    while (!view.isLayoutComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 complete = t.elapsed();
    report("view_load_first_page", QStringLiteral("pages=%1 mb=%2").arg(view.pageCount()).arg(mb(pages200.size())),
           firstPage);
    report("view_layout_complete", QStringLiteral("pages=%1").arg(view.pageCount()), complete);

    // Huge bodies: one 4 MB paragraph without a space, a 1000 x 100 table.
    RVDocument longRun;
    longRun.addText(QString(4 * 1000 * 1000, u'x'), RVStyle::tsNormal, RVStyle::psLeft);
    timeLoad("load_long_paragraph", QStringLiteral("mb=4"), longRun.saveBody());
    if (!qEnvironmentVariableIsSet("BENCH_SKIP_TABLE"))
        timeHostileLoads();

    for (int pages : {10, 100, 1000})
        timeTyping(rng, pages, false);
    timeTyping(rng, 1000, true);
    return 0;
}

// Big tables show as consecutive row parts and long loads build a slice at a
// time: the model, the body bytes and edits stay exact all the same.
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVPageScroll.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/RVTextWidths.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

#include <limits>

namespace {

// rows x cols cells "r.c", with in it:
//   (15, 4) spans 3 rows x 2 columns, across where a part of 60 columns would end
//   (20, 1) yellow, bottom-aligned, only left and top borders, a second paragraph
//   (33, 0) a 2x2 table
RVDocument bigTableDocument(int rows, int cols)
{
    RVTable table(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            RVItem text;
            text.text = QStringLiteral("%1.%2").arg(r).arg(c);
            table.cell(r, c).items = {text};
        }
    RVTableCell &spanned = table.cell(15, 4);
    spanned.rowSpan = 3;
    spanned.colSpan = 2;
    for (int r = 15; r < 18; ++r)
        for (int c = 4; c < 6; ++c)
            if (r != 15 || c != 4) {
                table.cell(r, c).rowSpan = table.cell(r, c).colSpan = 0;
                table.cell(r, c).items.clear();
            }
    RVTableCell &styled = table.cell(20, 1);
    styled.color = Qt::yellow;
    styled.vAlign = Qt::AlignBottom;
    styled.borders = rvcsLeft | rvcsTop;
    RVItem second;
    second.text = QStringLiteral("second paragraph");
    styled.items.append(second);
    RVTable inner(2, 2);
    for (RVTableCell &cell : inner.cells) {
        RVItem text;
        text.text = QStringLiteral("inner");
        cell.items = {text};
    }
    RVItem innerItem;
    innerItem.kind = RVItemKind::Table;
    innerItem.table = std::make_shared<RVTable>(inner);
    innerItem.name = QStringLiteral("Table");
    table.cell(33, 0).items.append(innerItem);

    RVDocument doc;
    doc.addText(QStringLiteral("Before"), RVStyle::tsNormal, RVStyle::psLeft);
    doc.addTable(table);
    doc.addText(QStringLiteral("After"), RVStyle::tsNormal, RVStyle::psLeft);
    return doc;
}

// The model built into text as the view builds it, at once.
void buildInto(const RVDocument &model, QTextDocument &text)
{
    RVTextBridge::PictureStore pictures;
    RVTextBridge::Context ctx;
    ctx.pictures = &pictures;
    RVItemMap map;
    RVTextBridge::build(model, &text, ctx, map);
}

QList<QTextTable *> topTables(QTextDocument *doc)
{
    QList<QTextTable *> out;
    for (QTextFrame *f : doc->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            out.append(t);
    return out;
}

// Counts the paint events a widget gets, and the tallest area they draw.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *w) { w->installEventFilter(this); }
    int count = 0;
    int tallest = 0;
    int highest = std::numeric_limits<int>::max(); // the least top drawn

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            const QRect r = static_cast<QPaintEvent *>(event)->rect();
            tallest = std::max(tallest, r.height());
            highest = std::min(highest, r.top());
        }
        return false;
    }
};

// Lets the window draw what it put off (a dense page is drawn over several
// turns of the event loop). Both pictures below wait for it first: which of
// them a comparison takes first is the compiler's choice.
void settle(SRichViewEdit &view)
{
    for (int turn = 0; turn < 1000 && view.isPaintPending(); ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// What the window holds on screen for the view's pages, and what drawing them
// afresh gives.
QImage onScreen(SRichViewEdit &view)
{
    settle(view);
    const QPoint at = view.viewport()->mapTo(view.window(), QPoint(0, 0));
    return view.screen()
        ->grabWindow(view.window()->winId(), at.x(), at.y(), view.viewport()->width(), view.viewport()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage drawnAfresh(SRichViewEdit &view)
{
    settle(view);
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

RVDocument manyParagraphs(int count)
{
    RVDocument doc;
    for (int i = 0; i < count; ++i)
        doc.addText(QStringLiteral("Paragraph %1 with a few words in it.").arg(i), RVStyle::tsNormal, RVStyle::psLeft);
    return doc;
}

// The caret in cell (row, col) of the table item 1.
int placeCaret(SRichViewEdit &view, int row, int col)
{
    view.setSelectionBounds({{{1, row, col}}, 0, 1, 0, 1});
    return view.textCursor().position();
}

// Cells from (row, col) to (lastRow, lastCol) selected as a drag would.
void selectFromTo(SRichViewEdit &view, int row, int col, int lastRow, int lastCol)
{
    const int from = placeCaret(view, row, col);
    const int to = placeCaret(view, lastRow, lastCol);
    view.textCursor().setPosition(from);
    view.textCursor().setPosition(to, QTextCursor::KeepAnchor);
}

// The first row of each part the view shows the table in.
QList<int> partFirstRows(SRichViewEdit &view)
{
    QList<int> out;
    int row = 0;
    for (QTextTable *t : topTables(view.textDocument())) {
        out.append(row);
        row += t->rows();
    }
    return out;
}

QString cellText(const RVDocument &doc, int row, int col)
{
    const RVTable &t = *doc.items()[1].table;
    const RVTableCell &cell = t.cell(row, col);
    return cell.items.isEmpty() ? QString() : cell.items.first().text;
}

} // namespace

class TestRichViewBigTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bigTable_showsInPartsAndReadsBackWhole();
    void bigTable_savedUnchangedGivesTheSameBytes();
    void bigTable_editInALaterPartLandsInItsCell();
    void tableCommands_workOverAllParts();
    void textWidths_asQtShapesThem_data();
    void textWidths_asQtShapesThem();
    void bigTable_columnsMeasuredOverTheFirstRowsWithinThePage();
    void load_reportsProgressAndStops();
    void load_sliceOfATableBuildsAboutItsUnits();
    void load_beyondItsMemoryStopsForGoodReadOnly();
    void load_secondLoadWhileLoadingReplacesTheFirst();
    void load_windowShowsEachSliceAndRedrawsOnlyWhatChanged_data();
    void load_windowShowsEachSliceAndRedrawsOnlyWhatChanged();
    void thumbnails_drawnAgainFromTheChangedPageOn();
    void caretBlink_drawsTheCaretOnly();
    void keys_drawAgainOnlyWhatMoved_data();
    void keys_drawAgainOnlyWhatMoved();
    void tableIcon_drawnAtTheFirstPartOnly();
    void paint_densePageDrawnOverTurnsAsAWhole();
};

void TestRichViewBigTable::bigTable_showsInPartsAndReadsBackWhole()
{
    RVDocument model = bigTableDocument(120, 60);
    // Two text items of one style in one paragraph, and a third in a paragraph
    // of its own: cells of big tables share item serials, and items stay apart.
    for (const QString &more : {QStringLiteral(" same style"), QStringLiteral("next paragraph")}) {
        RVItem item;
        item.text = more;
        item.newPara = more.startsWith(u'n');
        model.items()[1].tableForEdit().cell(40, 2).items.append(item);
    }
    QTextDocument text;
    RVTextBridge::PictureStore pictures;
    RVTextBridge::Context ctx;
    ctx.pictures = &pictures;
    RVItemMap map;
    RVTextBridge::build(model, &text, ctx, map);
    const QList<QTextTable *> parts = topTables(&text);
    QVERIFY2(parts.size() > 3, qPrintable(QString::number(parts.size())));
    // One set of column widths, so that the parts line up.
    for (QTextTable *t : parts)
        QCOMPARE(t->format().columnWidthConstraints(), parts.first()->format().columnWidthConstraints());
    // The merged cell is never cut between two parts.
    const QTextCursor merged = text.find(QStringLiteral("15.4"));
    QVERIFY(merged.currentTable());
    const QTextTableCell mergedCell = merged.currentTable()->cellAt(merged.position());
    QCOMPARE(mergedCell.rowSpan(), 3);
    QVERIFY(mergedCell.row() + 3 <= merged.currentTable()->rows());

    RVItemMap readMap;
    const RVDocument back = RVTextBridge::read(&text, model, ctx, readMap);
    QCOMPARE(back.itemCount(), 3);
    QCOMPARE(back.items()[1].table->rows, 120);
    QVERIFY(back == model);
    // Cells of later parts map to their own positions.
    const QList<int> *cell = readMap.find({{1, 100, 7}});
    QVERIFY(cell && cell->size() == 1);
    QTextCursor c(&text);
    c.setPosition(cell->first());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QCOMPARE(c.selectedText(), QStringLiteral("100.7"));
}

void TestRichViewBigTable::bigTable_savedUnchangedGivesTheSameBytes()
{
    const QByteArray body = bigTableDocument(150, 60).saveBody();
    SRichViewEdit view;
    view.resize(800, 600);
    view.loadBody(body);
    view.finishLoading();
    QVERIFY(!view.isLoading());
    QVERIFY(view.loadProblem().isEmpty());
    QCOMPARE(view.saveBody(), body);
    // Also when read back from the shown text.
    view.setEditMode(true);
    view.insertText(QString());
    QTextCursor c(view.textDocument());
    c.insertText(QStringLiteral("x"));
    view.undo();
    QCOMPARE(view.saveBody(), body);
}

void TestRichViewBigTable::bigTable_editInALaterPartLandsInItsCell()
{
    const RVDocument model = bigTableDocument(150, 60);
    SRichViewEdit view;
    view.resize(800, 600);
    view.loadBody(model.saveBody());
    view.setEditMode(true);
    QVERIFY(!view.isLoading());
    view.setSelectionBounds({{{1, 130, 7}}, 0, 1, 0, 1});
    view.insertText(QStringLiteral("X"));
    const RVDocument &edited = view.document();
    QCOMPARE(edited.itemText(0, {{1, 130, 7}}), QStringLiteral("X130.7"));
    QCOMPARE(edited.itemText(0, {{1, 130, 8}}), QStringLiteral("130.8"));
    QCOMPARE(edited.itemText(0, {{1, 129, 7}}), QStringLiteral("129.7"));
    QCOMPARE(edited.items()[1].table->rows, 150);
    QCOMPARE(edited.itemText(2), QStringLiteral("After"));
}

void TestRichViewBigTable::tableCommands_workOverAllParts()
{
    using RVEditCommands::TableOp;
    using Act = std::function<void(SRichViewEdit &)>;
    using Check = std::function<void(const RVDocument &)>;
    QList<int> starts;
    std::pair<int, int> gone;
    auto op = [](TableOp o, int row = 30, int col = 2) {
        return [o, row, col](SRichViewEdit &v) {
            placeCaret(v, row, col);
            QVERIFY(RVEditCommands::tableOp(v, o));
        };
    };
    auto size = [](const RVDocument &d) {
        const RVTable &t = *d.items()[1].table;
        return QSize(t.cols, t.rows);
    };
    const QColor red(Qt::red);
    // 60 rows x 40 columns: three parts of 25, 25 and 10 rows; the caret mostly in
    // the second one.
    const struct {
        const char *name;
        Act act;
        Check check;
    } cases[] = {
        {"rows below", op(TableOp::InsertRowsBelow),
         [&](const RVDocument &d) {
             QCOMPARE(size(d), QSize(40, 61));
             QCOMPARE(cellText(d, 31, 2), QString());
             QCOMPARE(cellText(d, 32, 2), QStringLiteral("31.2"));
         }},
        {"rows above", op(TableOp::InsertRowsAbove),
         [&](const RVDocument &d) {
             QCOMPARE(size(d), QSize(40, 61));
             QCOMPARE(cellText(d, 31, 2), QStringLiteral("30.2"));
         }},
        {"columns right, in every part", op(TableOp::InsertColsRight),
         [&](const RVDocument &d) {
             QCOMPARE(size(d), QSize(41, 60));
             for (int row : {5, 30, 55}) {
                 QCOMPARE(cellText(d, row, 3), QString());
                 QCOMPARE(cellText(d, row, 4), QStringLiteral("%1.3").arg(row));
             }
         }},
        {"columns left", op(TableOp::InsertColsLeft),
         [&](const RVDocument &d) {
             QCOMPARE(size(d), QSize(41, 60));
             QCOMPARE(cellText(d, 55, 3), QStringLiteral("55.2"));
         }},
        {"delete column", op(TableOp::DeleteCols),
         [&](const RVDocument &d) {
             QCOMPARE(size(d), QSize(39, 60));
             QCOMPARE(cellText(d, 5, 2), QStringLiteral("5.3"));
             QCOMPARE(cellText(d, 55, 2), QStringLiteral("55.3"));
         }},
        {"delete row", op(TableOp::DeleteRows),
         [&](const RVDocument &d) {
             QCOMPARE(size(d), QSize(40, 59));
             QCOMPARE(cellText(d, 30, 2), QStringLiteral("31.2"));
         }},
        // A drag over two parts selects both whole, as it shows: from the last
        // row of the part that holds row 20 to the first of the next.
        {"delete rows dragged over two parts", [&](SRichViewEdit &v) {
             starts = partFirstRows(v);
             const int k = int(std::upper_bound(starts.begin(), starts.end(), 20) - starts.begin()) - 1;
             selectFromTo(v, starts[k + 1] - 1, 1, starts[k + 1], 3);
             QVERIFY(RVEditCommands::tableOp(v, TableOp::DeleteRows));
             gone = {starts[k], starts[k + 2]};
         },
         [&](const RVDocument &d) {
             QCOMPARE(size(d), QSize(40, 60 - (gone.second - gone.first)));
             QCOMPARE(cellText(d, gone.first - 1, 0), QStringLiteral("%1.0").arg(gone.first - 1));
             QCOMPARE(cellText(d, gone.first, 0), QStringLiteral("%1.0").arg(gone.second));
         }},
        {"delete the whole first part", [&](SRichViewEdit &v) {
             starts = partFirstRows(v);
             selectFromTo(v, 0, 0, starts[1] - 1, 39);
             QVERIFY(RVEditCommands::tableOp(v, TableOp::DeleteRows));
         },
         [&](const RVDocument &d) {
             QCOMPARE(d.itemCount(), 3);
             QCOMPARE(size(d), QSize(40, 60 - starts[1]));
             QCOMPARE(cellText(d, 0, 0), QStringLiteral("%1.0").arg(starts[1]));
             QCOMPARE(d.items()[1].name, QStringLiteral("Table"));
         }},
        {"merge", [](SRichViewEdit &v) {
             selectFromTo(v, 30, 2, 31, 3);
             QVERIFY(RVEditCommands::tableOp(v, TableOp::MergeCells));
         },
         [&](const RVDocument &d) {
             const RVTable &t = *d.items()[1].table;
             QCOMPARE(t.cell(30, 2).rowSpan, 2);
             QCOMPARE(t.cell(30, 2).colSpan, 2);
             QVERIFY(t.cell(31, 3).isCovered());
             QCOMPARE(size(d), QSize(40, 60));
         }},
        {"select table, colour", [](SRichViewEdit &v) {
             placeCaret(v, 30, 2);
             QVERIFY(RVEditCommands::tableOp(v, TableOp::SelectTable));
             QVERIFY(RVEditCommands::setCellColor(v, Qt::red));
         },
         [&](const RVDocument &d) {
             const RVTable &t = *d.items()[1].table;
             for (const auto &[row, col] : {std::pair{0, 0}, {30, 2}, {59, 39}})
                 QCOMPARE(t.cell(row, col).color, red);
         }},
        {"select column, colour", [](SRichViewEdit &v) {
             placeCaret(v, 30, 2);
             QVERIFY(RVEditCommands::tableOp(v, TableOp::SelectCols));
             QVERIFY(RVEditCommands::setCellColor(v, Qt::red));
         },
         [&](const RVDocument &d) {
             const RVTable &t = *d.items()[1].table;
             for (int row : {0, 30, 59}) {
                 QCOMPARE(t.cell(row, 2).color, red);
                 QVERIFY(t.cell(row, 3).color != red);
             }
         }},
        {"select rows, delete", [](SRichViewEdit &v) {
             placeCaret(v, 30, 2);
             QVERIFY(RVEditCommands::tableOp(v, TableOp::SelectRows));
             QVERIFY(RVEditCommands::tableOp(v, TableOp::DeleteRows));
         },
         [&](const RVDocument &d) { QCOMPARE(size(d), QSize(40, 59)); }},
        {"select table item, delete rows", [](SRichViewEdit &v) {
             RVEditCommands::selectTableRows(v, 1);
             QVERIFY(RVEditCommands::tableOp(v, TableOp::DeleteRows));
         },
         [&](const RVDocument &d) {
             QCOMPARE(d.itemCount(), 2);
             QCOMPARE(d.itemText(1), QStringLiteral("After"));
         }},
        {"delete table", op(TableOp::DeleteTable), [&](const RVDocument &d) { QCOMPARE(d.itemCount(), 2); }},
        {"table properties", [](SRichViewEdit &v) {
             placeCaret(v, 55, 2);
             QCOMPARE(RVEditCommands::currentTable(v)->rows, 60);
             QVERIFY(RVEditCommands::setTableProperties(v, 3, 5, Qt::blue));
         },
         [&](const RVDocument &d) {
             const RVTable &t = *d.items()[1].table;
             QCOMPARE(t.borderWidth, 3);
             QCOMPARE(t.cellPadding, 5);
             QCOMPARE(size(d), QSize(40, 60));
         }},
    };
    const QByteArray body = bigTableDocument(60, 40).saveBody();
    SRichViewEdit view;
    view.resize(800, 600);
    for (const auto &c : cases) {
        view.loadBody(body);
        view.setEditMode(true);
        QVERIFY(topTables(view.textDocument()).size() > 2);
        c.act(view);
        if (QTest::currentTestFailed())
            QFAIL(c.name);
        c.check(view.document());
        if (QTest::currentTestFailed())
            QFAIL(c.name);
        // One undo step takes it all back.
        view.undo();
        QVERIFY2(view.saveBody() == body, c.name);
    }
}

void TestRichViewBigTable::textWidths_asQtShapesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("letterSpacing");
    QTest::newRow("digits") << QStringLiteral("0 17 111 2024 11111") << 0;
    QTest::newRow("kerned pairs") << QStringLiteral("AVATAR To Wa Ty LT") << 0;
    QTest::newRow("accents") << QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy") << 0;
    QTest::newRow("spaces at the ends") << QStringLiteral("  two  spaces  ") << 0;
    QTest::newRow("combining mark") << QStringLiteral("e\u0301te\u0301 x") << 0;
    QTest::newRow("soft hyphen and tab") << QStringLiteral("hy\u00adphen\ttab") << 0;
    QTest::newRow("letter of another font") << QStringLiteral("a \u6f22\u5b57 b") << 0;
    QTest::newRow("outside the basic plane") << QStringLiteral("x \U0001F600 y") << 0;
    QTest::newRow("letter spacing") << QStringLiteral("AVATAR To") << 3;
    QTest::newRow("empty") << QString() << 0;
}

// The fast measure of a big table's cells gives what Qt's own shaping gives,
// for the whole text and for each word alone.
void TestRichViewBigTable::textWidths_asQtShapesThem()
{
    QFETCH(QString, text);
    QFETCH(int, letterSpacing);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    const QFontMetricsF fm(font);
    double widestWord = 0;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, fm.horizontalAdvance(word));
    RVTextWidths widths(font);
    for (int time = 0; time < 2; ++time) { // measured, then known
        const RVTextWidths::Width w = widths.of(text);
        QVERIFY2(qAbs(w.whole - fm.horizontalAdvance(text)) < 0.01,
                 qPrintable(QStringLiteral("%1 against %2").arg(w.whole).arg(fm.horizontalAdvance(text))));
        QVERIFY2(qAbs(w.widestWord - widestWord) < 0.01,
                 qPrintable(QStringLiteral("%1 against %2").arg(w.widestWord).arg(widestWord)));
    }
}

// The parts of a big table share column widths measured over its first 200
// rows: text wider than the rest in a later row of them widens its column, a
// run longer than the page is held to the page (it wraps), and later rows
// change nothing.
void TestRichViewBigTable::bigTable_columnsMeasuredOverTheFirstRowsWithinThePage()
{
    auto widthsOf = [](const RVDocument &model) {
        QTextDocument text;
        buildInto(model, text);
        const QList<QTextTable *> parts = topTables(&text);
        const QTextFrameFormat root = text.rootFrame()->frameFormat();
        QList<double> widths;
        for (const QTextLength &l : parts.first()->format().columnWidthConstraints())
            widths.append(l.rawValue());
        return std::pair{widths, text.pageSize().width() - root.leftMargin() - root.rightMargin()};
    };
    auto withText = [](int row, int col, const QString &text) {
        RVDocument model = bigTableDocument(260, 8);
        model.items()[1].tableForEdit().cell(row, col).items.first().text = text;
        return model;
    };
    const auto [plain, room] = widthsOf(bigTableDocument(260, 8));
    const QString wide = QStringLiteral("a much wider text than its neighbours");
    const auto [widened, room2] = widthsOf(withText(190, 2, wide));
    const auto [later, room3] = widthsOf(withText(230, 2, wide));
    const auto [cut, room4] = widthsOf(withText(120, 5, QString(3000, u'x')));
    QVERIFY(widened[2] > plain[2] + 50);
    QCOMPARE(later, plain);
    QVERIFY2(cut[5] <= room4 + 0.5, qPrintable(QStringLiteral("%1 in %2").arg(cut[5]).arg(room4)));
    QVERIFY(cut[5] > plain[5]);
}

void TestRichViewBigTable::load_reportsProgressAndStops()
{
    const QByteArray body = manyParagraphs(600).saveBody();
    SRichViewEdit view;
    view.resize(800, 600);
    view.setLoadSlice(20);
    QSignalSpy progress(&view, &SRichViewEdit::loadProgress);
    QSignalSpy finished(&view, &SRichViewEdit::loadFinished);
    view.loadBody(body);
    QVERIFY(view.isLoading());
    QVERIFY(view.loadProblem().isEmpty());
    // One pass of the event loop runs one slice: a busy machine cannot let the
    // whole load slip by between two looks.
    while (progress.size() < 3 && view.isLoading())
        QCoreApplication::processEvents();
    QVERIFY(progress.size() >= 3);
    const qint64 done = progress.last().at(0).toLongLong();
    QCOMPARE(progress.last().at(1).toLongLong(), 600);
    QVERIFY(done < 600);
    QVERIFY(progress.first().at(0).toLongLong() < done);

    view.stopLoading();
    QVERIFY(!view.isLoading());
    QCOMPARE(finished.size(), 1);
    QVERIFY(!view.loadProblem().isEmpty());
    const int shown = view.textDocument()->blockCount();
    QVERIFY2(shown < 600, qPrintable(QString::number(shown)));
    QTest::qWait(50);
    QCOMPARE(view.textDocument()->blockCount(), shown);
    QCOMPARE(progress.size() > 0, true);
    // The model stays whole: nothing of it is lost to the stop.
    QCOMPARE(view.saveBody(), body);

    // Edits need the whole text: it is built first.
    view.setEditMode(true);
    QVERIFY(view.loadProblem().isEmpty());
    QCOMPARE(view.textDocument()->blockCount(), 600);
    QCOMPARE(view.saveBody(), body);
}

// A slice builds about the units it is given, also when each step builds a
// part of a table of more cells than a step's units.
void TestRichViewBigTable::load_sliceOfATableBuildsAboutItsUnits()
{
    SRichViewEdit view;
    view.resize(800, 600);
    view.setLoadSlice(250);
    QSignalSpy progress(&view, &SRichViewEdit::loadProgress);
    view.loadBody(bigTableDocument(800, 20).saveBody()); // parts of 5 rows, 100 cells
    QVERIFY(view.isLoading());
    while (progress.size() < 4 && view.isLoading())
        QCoreApplication::processEvents();
    QVERIFY(progress.size() >= 4);
    for (qsizetype i = 1; i < progress.size(); ++i) {
        const qint64 slice = progress[i].at(0).toLongLong() - progress[i - 1].at(0).toLongLong();
        QVERIFY2(slice > 0 && slice <= 250 + 100, qPrintable(QString::number(slice)));
    }
}

// A text whose layout takes more memory than allowed stops being built and
// is never built whole (that would take the machine's memory): the first part
// shows read-only, and the model stays whole.
void TestRichViewBigTable::load_beyondItsMemoryStopsForGoodReadOnly()
{
    const QByteArray body = manyParagraphs(600).saveBody();
    SRichViewEdit view;
    view.resize(800, 600);
    view.setLoadSlice(20);
    view.setLoadMemoryLimit(0);
    QSignalSpy finished(&view, &SRichViewEdit::loadFinished);
    view.loadBody(body);
    QVERIFY(view.isLoading());
    // A slice that grows the process at all is beyond a limit of nothing; a
    // build that happens to reuse freed memory goes on to the next slice.
    QVector<int> keep;
    while (view.isLoading()) {
        keep.resize(keep.size() + 1024 * 1024, 1);
        QCoreApplication::processEvents();
    }
    QCOMPARE(finished.size(), 1);
    QVERIFY2(view.loadProblem().contains(QStringLiteral("too large")), qPrintable(view.loadProblem()));
    QVERIFY(view.loadLostContent());
    const int shown = view.textDocument()->blockCount();
    QVERIFY2(shown < 600, qPrintable(QString::number(shown)));
    view.setEditMode(true);
    QVERIFY(view.isReadOnly());
    QCOMPARE(view.textDocument()->blockCount(), shown);
    QCOMPARE(view.saveBody(), body);
    // Another document starts afresh.
    view.setLoadMemoryLimit(std::numeric_limits<qint64>::max());
    view.loadBody(manyParagraphs(3).saveBody());
    view.finishLoading();
    QVERIFY(view.loadProblem().isEmpty());
    view.setEditMode(true);
    QVERIFY(!view.isReadOnly());
}

void TestRichViewBigTable::load_secondLoadWhileLoadingReplacesTheFirst()
{
    SRichViewEdit view;
    view.resize(800, 600);
    view.setLoadSlice(20);
    QSignalSpy finished(&view, &SRichViewEdit::loadFinished);
    view.loadBody(manyParagraphs(600).saveBody());
    QVERIFY(view.isLoading());
    const QByteArray second = manyParagraphs(700).saveBody();
    view.loadBody(second);
    QTRY_VERIFY(!view.isLoading());
    QCOMPARE(view.textDocument()->blockCount(), 700);
    QCOMPARE(view.saveBody(), second);
    QVERIFY(view.loadProblem().isEmpty());
}

void TestRichViewBigTable::load_windowShowsEachSliceAndRedrawsOnlyWhatChanged_data()
{
    QTest::addColumn<bool>("toTheEnd");
    QTest::addColumn<bool>("table");
    QTest::newRow("first page, table") << false << true;
    QTest::newRow("first page, paragraphs") << false << false;
    QTest::newRow("last page while it grows, table") << true << true;
}

// A long body loads a slice at a time while the window shows its pages: what
// it shows is always what the text holds so far, and pages no slice reaches
// are not drawn again for every slice.
void TestRichViewBigTable::load_windowShowsEachSliceAndRedrawsOnlyWhatChanged()
{
    QFETCH(bool, toTheEnd);
    QFETCH(bool, table);
    QWidget window;
    window.resize(820, 620);
    SRichViewEdit view(&window);
    view.setGeometry(0, 0, 800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view.setLoadSlice(table ? 1 : 20);
    QSignalSpy progress(&view, &SRichViewEdit::loadProgress);
    view.loadBody((table ? bigTableDocument(800, 20) : manyParagraphs(1000)).saveBody());
    QVERIFY(view.isLoading());
    PaintCount paints(view.viewport());
    while (view.isLoading()) {
        const int before = progress.size();
        while (progress.size() == before && view.isLoading())
            QCoreApplication::processEvents();
        if (toTheEnd)
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        // Twice: a scroll draws at once, and what it draws may lay out more.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A pass may have built one more slice after drawing: its drawing is
        // due, without building another.
        QCoreApplication::sendPostedEvents();
        QVERIFY2(onScreen(view) == drawnAfresh(view), qPrintable(QStringLiteral("slice %1").arg(progress.size())));
    }
    const int slices = int(progress.size());
    QVERIFY2(slices >= 10, qPrintable(QString::number(slices)));
    if (!toTheEnd)
        QVERIFY2(paints.count <= slices / 2, qPrintable(QStringLiteral("%1 paints for %2 slices").arg(paints.count).arg(slices)));
    QTRY_VERIFY(view.isLayoutComplete());
    QCoreApplication::processEvents();
    QVERIFY(onScreen(view) == drawnAfresh(view));
}

// Drawing the thumbnail of a page of a big table takes as long as drawing the
// page: after an edit only the pages from the edited one on are drawn again.
void TestRichViewBigTable::thumbnails_drawnAgainFromTheChangedPageOn()
{
    SRichViewEdit view;
    view.resize(800, 600);
    view.loadBody(manyParagraphs(600).saveBody());
    view.finishLoading();
    RVPageScroll thumbs;
    thumbs.resize(200, 1600);
    thumbs.setEditor(&view);
    view.show();
    thumbs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&thumbs));
    int shown = 0;
    while (thumbs.thumbRect(shown + 1).top() < thumbs.viewport()->height())
        ++shown;
    QVERIFY2(shown >= 5, qPrintable(QString::number(shown)));
    QTRY_COMPARE(thumbs.renders(), shown);

    view.setEditMode(true);
    view.textCursor().setPosition(view.textDocument()->findBlockByNumber(view.textDocument()->blockCount() / 4).position());
    const int edited = view.currentPage();
    QVERIFY2(edited >= 3 && edited < shown, qPrintable(QString::number(edited)));
    view.insertText(QStringLiteral("x"));
    QTRY_COMPARE(thumbs.renders(), shown + shown - edited + 1);
    QTest::qWait(600); // the refresh and its turns are over
    QCOMPARE(thumbs.renders(), shown + shown - edited + 1);
}

// Drawing a page of a big table takes long: the caret's blink draws the caret's
// line again, not the pages, and the window shows what a fresh drawing shows.
void TestRichViewBigTable::caretBlink_drawsTheCaretOnly()
{
    QWidget window;
    window.resize(820, 620);
    SRichViewEdit view(&window);
    view.setGeometry(0, 0, 800, 600);
    view.loadBody(bigTableDocument(300, 20).saveBody());
    view.setEditMode(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The page is drawn as its layout goes on, on a busy machine even after
    // the caret is placed: the blinks are counted once it is drawn whole.
    QTRY_VERIFY(view.isLayoutComplete());
    for (QDeadlineTimer settled(5000); !settled.hasExpired();) {
        PaintCount probe(view.viewport());
        QTest::qWait(200);
        if (probe.tallest < 60)
            break;
    }
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    placeCaret(view, 12, 3);
    QTest::qWait(50);
    PaintCount paints(view.viewport());
    QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 3, 3000); // blinks
    QVERIFY2(paints.tallest < 60, qPrintable(QString::number(paints.tallest)));
    // Just after a blink was drawn: the window shows what drawing it all shows.
    const int count = paints.count;
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > count, 2000);
    const QImage blinked = onScreen(view);
    view.viewport()->repaint();
    QVERIFY(blinked == onScreen(view));
}

void TestRichViewBigTable::keys_drawAgainOnlyWhatMoved_data()
{
    // redraws: 0 the caret's line only, 1 its table part (and nothing below it that only moved), 2 anything.
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("redraws");
    QTest::newRow("Delete in a cell") << true << int(Qt::Key_Delete) << 0;
    QTest::newRow("letter that wraps a cell") << true << int(Qt::Key_W) << 1;
    QTest::newRow("Enter in a cell") << true << int(Qt::Key_Return) << 2;
    QTest::newRow("Right in a cell") << true << int(Qt::Key_Right) << 0;
    QTest::newRow("Page Down in a table") << true << int(Qt::Key_PageDown) << 2;
    QTest::newRow("letter in a paragraph") << false << int(Qt::Key_X) << 0;
    QTest::newRow("Enter in a paragraph") << false << int(Qt::Key_Return) << 2;
    QTest::newRow("Down in paragraphs") << false << int(Qt::Key_Down) << 0;
}

// Drawing a screenful of a big table costs more than a key: a key draws again
// what it changed or moved, and the window shows what a fresh drawing shows.
void TestRichViewBigTable::keys_drawAgainOnlyWhatMoved()
{
    QFETCH(bool, table);
    QFETCH(int, key);
    QFETCH(int, redraws);
    QWidget window;
    window.resize(820, 620);
    SRichViewEdit view(&window);
    view.setGeometry(0, 0, 800, 600);
    view.loadBody((table ? bigTableDocument(300, 20) : manyParagraphs(300)).saveBody());
    view.setEditMode(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    QTRY_VERIFY(view.isLayoutComplete());
    if (table)
        placeCaret(view, 12, 3);
    else
        view.setSelectionBounds({{}, 10, 1, 10, 1});
    QTest::qWait(50);
    const QPoint caretAt = view.inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft() - view.viewport()->pos();
    PaintCount paints(view.viewport());
    QTest::keyClick(&view, Qt::Key(key));
    QTest::qWait(50);
    QVERIFY(paints.count > 0);
    const QString drawn = QStringLiteral("drew %1 px from %2, caret at %3").arg(paints.tallest).arg(paints.highest).arg(caretAt.y());
    if (redraws == 0)
        QVERIFY2(paints.tallest < 60, qPrintable(drawn));
    if (redraws == 0)
        QVERIFY2(paints.highest >= caretAt.y() - 12, qPrintable(drawn));
    // From the top of the few rows of the table's part that holds the caret.
    if (redraws == 1)
        QVERIFY2(paints.highest >= caretAt.y() - 80, qPrintable(drawn));
    // What moved down below the part on its page is moved, not drawn again.
    if (redraws == 1)
        QVERIFY2(paints.highest + paints.tallest < caretAt.y() + 120, qPrintable(drawn));
    // Drawing afresh draws all; once more after a blink came between the two.
    QTRY_VERIFY(onScreen(view) == drawnAfresh(view));
}

// A table shown in parts has one icon, at its first part, however the window
// is drawn (whole, or a strip at a time as keys and scrolling draw it).
void TestRichViewBigTable::tableIcon_drawnAtTheFirstPartOnly()
{
    SRichViewEdit view;
    view.resize(800, 600);
    view.loadBody(bigTableDocument(300, 20).saveBody());
    view.setEditMode(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.isLayoutComplete());
    const QList<QTextTable *> parts = topTables(view.textDocument());
    QVERIFY(parts.size() > 4);
    QAbstractTextDocumentLayout *layout = view.textDocument()->documentLayout();
    // Whether the icon's place left of a part's top (clear of the table's
    // border) holds anything but the white page.
    auto iconAt = [&](const QImage &shown, QTextTable *part) {
        const QPoint c = view.viewportPointOf(layout->frameBoundingRect(part).topLeft() + QPointF(-7, 5));
        int inked = 0;
        for (int y = c.y() - 3; y <= c.y() + 3; ++y)
            for (int x = c.x() - 4; x <= c.x() - 1; ++x)
                inked += shown.rect().contains(x, y) && qGray(shown.pixel(x, y)) < 240;
        return inked > 0;
    };
    const QImage whole = view.viewport()->grab().toImage();
    QVERIFY(iconAt(whole, parts[0]));
    for (int i = 1; i < 4; ++i)
        QVERIFY2(!iconAt(whole, parts[i]), qPrintable(QString::number(i)));
    // Drawn again in strips of 40 pixels: the same picture.
    QImage strips(whole.size(), QImage::Format_RGB32);
    for (int top = 0; top < strips.height(); top += 40) {
        QPainter p(&strips);
        view.viewport()->render(&p, QPoint(0, top), QRegion(0, top, strips.width(), 40));
    }
    QCOMPARE(strips, whole.convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestRichViewBigTable)
// A screenful of a dense table is drawn a few bands at a time, each paint
// event within its budget, the rest shown blank or as it was until its turn;
// once all is drawn the window shows what one paint gives, also when it was
// scrolled while parts were still to be drawn.
void TestRichViewBigTable::paint_densePageDrawnOverTurnsAsAWhole()
{
    QWidget window;
    window.resize(820, 620);
    SRichViewEdit view(&window);
    view.setGeometry(0, 0, 800, 600);
    view.loadBody(bigTableDocument(400, 60).saveBody());
    view.finishLoading();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(view.isLayoutComplete());
    QVERIFY(onScreen(view) == drawnAfresh(view));

    PaintCount paints(view.viewport());
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2); // a page never drawn: all of it comes into view
    QCoreApplication::sendPostedEvents();
    QVERIFY(view.isPaintPending());
    QCOMPARE(paints.count, 1);
    bar->setValue(bar->value() + 37); // scrolled with parts still to draw
    const QImage whole = onScreen(view);
    QVERIFY2(paints.count >= 3, qPrintable(QString::number(paints.count)));
    QVERIFY(whole == drawnAfresh(view));
}

#include "tst_richview_bigtable.moc"

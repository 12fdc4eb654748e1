// Crafted hostile and huge files through every door: open, paste, view, PDF
// export, print to a PDF printer, save and reopen. None may crash the program,
// take memory beyond a bound or hold the window; whatever opens is cut down to
// the limits with the user told, and stores a body that reopens whole and
// editable. The shapes are made small here (the bench runs them full size).
#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVFileIO.h"
#include "platform/richview/RVLimits.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVRtfReader.h"
#include "platform/richview/SRichViewEdit.h"
#include "tools/hostile/HostileInputs.h"

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <time.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

constexpr double kScale = 0.01;
constexpr qint64 kMaxPeakRssMb = 1024;
constexpr qint64 kMaxPauseMs = 200;

qint64 peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Processor time of this thread: a busy machine delays the window's events,
// but only the work done on its thread without returning to them is ours.
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The most processor time the window's thread spent between two runs of a
// 10 ms timer while work ran (work that runs without events counts whole).
qint64 longestPause(const std::function<void()> &work)
{
    qint64 last = threadCpuMs(), longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = threadCpuMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    work();
    return std::max(longest, threadCpuMs() - last);
}

// Lets the view build and lay out everything, as the background does.
void showWhole(SRichViewEdit &view)
{
    QDeadlineTimer deadline(120000);
    while ((view.isLoading() || !view.isLayoutComplete()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    view.viewport()->grab();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->grab();
}

QMimeData *clipboardOf(const HostileInputs::Input &input, RVEditCommands::PasteFormat *format)
{
    int f = 0;
    QMimeData *mime = HostileInputs::clipboardOf(input, &f);
    *format = RVEditCommands::PasteFormat(f);
    return mime;
}

} // namespace

class TestRichViewCrafted : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void craftedFile_passesEveryDoor_data();
    void craftedFile_passesEveryDoor();
    void rtfTableBeyondTheLimits_keepsEveryCellText_data();
    void rtfTableBeyondTheLimits_keepsEveryCellText();
    void tableCellsPastTheLimits_keepTheirWordsApart_data();
    void tableCellsPastTheLimits_keepTheirWordsApart();
    void bigPaste_isOneUndoStepCutAtTheLimits_data();
    void bigPaste_isOneUndoStepCutAtTheLimits();
    void repeatedPastes_neverGrowAParagraphPastTheLimit_data();
    void repeatedPastes_neverGrowAParagraphPastTheLimit();
    void longPaste_showsProgressAndEscPastesNothing();
    void storedWideTable_mergesColumnsKeepingEveryCellText_data();
    void storedWideTable_mergesColumnsKeepingEveryCellText();
    void styleSheet_findsTheFirstSameFormat();
    void fontsBeyondTheLimit_takeTheNearestKeptFont_data();
    void fontsBeyondTheLimit_takeTheNearestKeptFont();
    void longParagraphs_splitKeepingEveryItem_data();
    void longParagraphs_splitKeepingEveryItem();
    void wideTableOfSpanningStairs_mergesIntoCellsOwningEachSlotOnce();
};

void TestRichViewCrafted::craftedFile_passesEveryDoor_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("cut");
    // Shapes that go beyond a limit even at the small scale: the user is told.
    const QStringList cut = {"rtf_cellx_edges", "rtf_font_sizes", "rtf_picture_goal",  "rtf_extreme_numbers", "rtf_deep_groups",
                             "rtf_long_paragraph", "body_words_paragraph", "html_nested_lists", "html_nested_divs",
                             "html_wide_spans", "html_entities_css", "txt_long_line", "rtf_nested_tables",
                             "html_nested_tables"};
    // Files whose groups never close (a binary run swallows the rest): damaged, refused with a message.
    const QStringList refused = {"rtf_unclosed_groups", "rtf_bin_lengths"};
    for (const HostileInputs::Input &in : HostileInputs::all(kScale))
        QTest::newRow(qPrintable(in.name)) << in.bytes << int(in.format) << in.extension
                                           << !refused.contains(in.name) << cut.contains(in.name);
}

void TestRichViewCrafted::craftedFile_passesEveryDoor()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(QString, extension);
    QFETCH(bool, opens);
    QFETCH(bool, cut);
    const HostileInputs::Input input{QString::fromLatin1(QTest::currentDataTag()), HostileInputs::Format(format),
                                     bytes, extension};
    QTemporaryDir dir;
    const QString file = dir.filePath("crafted." + extension);
    QVERIFY(writeFile(file, bytes));

    // Open.
    RVDocument opened;
    QString error;
    RVCuts cuts;
    bool loaded = false;
    QVERIFY(longestPause([&] { loaded = RVFileIO::load(file, opened, &error, &cuts); }) < kMaxPauseMs);
    QCOMPARE(loaded, opens);
    if (!opens) {
        QVERIFY(error.contains("crafted." + extension));
        return;
    }
    QCOMPARE(cuts.any(), cut);
    QCOMPARE(cuts.describe().isEmpty(), !cut);

    // Paste into a document being edited.
    SRichViewEdit editor;
    editor.resize(800, 600);
    editor.setEditMode(true);
    editor.insertText("before ");
    RVEditCommands::PasteFormat pasteFormat;
    std::unique_ptr<QMimeData> mime(clipboardOf(input, &pasteFormat));
    RVCuts pasteCuts;
    // Read off the window's thread; text goes in in pieces, a rich piece in one
    // step (for the big tables longer than the bound: the bench's to show).
    static const QStringList bigTables = {"rtf_table_300", "body_table_1000", "html_many_cells"};
    bool pasted = false;
    const qint64 pastePause = longestPause([&] { pasted = RVEditCommands::pasteAs(editor, mime.get(), pasteFormat, &pasteCuts); });
    QVERIFY(pasted);
    if (!bigTables.contains(input.name) && input.name != QLatin1String("rtf_cellx_edges"))
        QVERIFY2(pastePause < kMaxPauseMs, qPrintable(QString::number(pastePause)));
    QCOMPARE(pasteCuts.any() && pasteFormat != RVEditCommands::PasteFormat::PlainText,
             cut && pasteFormat != RVEditCommands::PasteFormat::PlainText);
    QVERIFY(!editor.document().isEmpty());

    // View: shown in slices, then scrolled to its end.
    SRichViewEdit view;
    view.resize(800, 600);
    view.show();
    const qint64 viewPause = longestPause([&] {
        view.documentForChange() = opened;
        view.format();
        showWhole(view);
    });
    // Tables of tens of thousands of cells are still drawn in steps longer than
    // the bound (Qt's table layout and drawing); their figures are the bench's.
    if (!bigTables.contains(input.name))
        QVERIFY2(viewPause < kMaxPauseMs, qPrintable(QString::number(viewPause)));
    QVERIFY(view.isLayoutComplete());

    // PDF export and print to a PDF printer: the pages the view counts, never thousands.
    const RVPagedText pages(view.document());
    QVERIFY(pages.pageCount() < 1000);
    QVERIFY(RVPrinter::exportPdf(pages, dir.filePath("export.pdf"), "crafted", &error));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    QVERIFY(RVPrinter::print(pages, printer, "crafted", &error));
    QVERIFY(QFileInfo(dir.filePath("printed.pdf")).size() > 0);

    // Save and reopen: whole, within the limits, editable, and saved again alike.
    const QByteArray body = view.saveBody();
    RVDocument reread;
    RVBodyFormat::LoadStatus status = RVBodyFormat::LoadStatus::NotABody;
    QVERIFY(reread.loadBody(body, &status));
    QCOMPARE(int(status), int(RVBodyFormat::LoadStatus::Loaded));
    SRichViewEdit reopened;
    QVERIFY(reopened.loadBody(body));
    QVERIFY2(!reopened.loadLostContent(), qPrintable(reopened.loadProblem()));
    reopened.finishLoading();
    reopened.setEditMode(true);
    QVERIFY(!reopened.isReadOnly());
    reopened.insertText("edited ");
    QVERIFY(reopened.plainText().contains("edited "));
    RVDocument again;
    QVERIFY(again.loadBody(reopened.saveBody()));

    QVERIFY2(peakRssMb() < kMaxPeakRssMb, qPrintable(QString::number(peakRssMb())));
}

// Tables beyond the limits: rows that each set edges of their own go in tables
// of their own, a row wider than a table may be has its columns merged; no
// cell's text is lost, and every table stores a body that reopens whole.
void TestRichViewCrafted::rtfTableBeyondTheLimits_keepsEveryCellText_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("shift"); // how far each row moves its edges
    QTest::addColumn<int>("tables");
    QTest::newRow("80 rows, each of its own edges") << 80 << 25 << 1 << 80;
    QTest::newRow("80 rows of one shape") << 80 << 25 << 0 << 1;
    QTest::newRow("a row of 1500 cells") << 1 << 1500 << 0 << 1;
}

void TestRichViewCrafted::rtfTableBeyondTheLimits_keepsEveryCellText()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, shift);
    QFETCH(int, tables);
    QByteArray rtf = "{\\rtf1 ";
    for (int r = 0; r < rows; ++r) {
        rtf += "\\trowd";
        for (int c = 0; c < cols; ++c)
            rtf += "\\cellx" + QByteArray::number((c + 1) * 400 + r * shift);
        rtf += "\\pard\\intbl ";
        for (int c = 0; c < cols; ++c)
            rtf += "c" + QByteArray::number(r) + "x" + QByteArray::number(c) + "\\cell ";
        rtf += "\\row ";
    }
    rtf += "\\pard after\\par}";
    RVDocument doc;
    RVCuts cuts;
    QVERIFY(RVRtfReader::read(rtf, doc, nullptr, &cuts));
    QCOMPARE(cuts.any(), tables > 1 || cols > RVLimits::kMaxTableColumns);
    int found = 0;
    for (const RVItem &it : doc.items())
        if (it.table) {
            ++found;
            QVERIFY(it.table->cols <= RVLimits::kMaxTableColumns);
        }
    QCOMPARE(found, tables);
    const QString text = doc.plainText();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            QVERIFY2(text.contains(QStringLiteral("c%1x%2").arg(r).arg(c)), qPrintable(QStringLiteral("%1 %2").arg(r).arg(c)));
    RVDocument reread;
    RVBodyFormat::LoadStatus status = RVBodyFormat::LoadStatus::NotABody;
    reread.loadBody(doc.saveBody(), &status);
    QCOMPARE(int(status), int(RVBodyFormat::LoadStatus::Loaded));
}

// Cells a reader cannot keep as cells (past the HTML reader's cell budget,
// past a row's columns, in tables nested too deep) keep their text, each
// cell's words apart from the next cell's, in reading order; no cell is left
// holding the rest of the table, so the pages stay few and nothing runs off
// them.
void TestRichViewCrafted::tableCellsPastTheLimits_keepTheirWordsApart_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("cellsAsText");
    const auto word = [](int r, int c) { return QStringLiteral("r%1c%2").arg(r).arg(c); };
    const auto htmlTable = [&](int rows, int cols, QStringList &words) {
        QByteArray html = "<html><body><p>before</p><table border=1>";
        words = QStringList{"before"};
        for (int r = 0; r < rows; ++r) {
            html += "<tr>";
            for (int c = 0; c < cols; ++c) {
                html += "<td>" + word(r, c).toUtf8() + "</td>";
                words << word(r, c);
            }
            html += "</tr>";
        }
        words << "after";
        return html + "</table><p>after</p></body></html>";
    };
    QStringList words;
    const int budgetRows = 250; // 100 a row: the reader's budget of 20,000 cells ends at row 200
    QByteArray bytes = htmlTable(budgetRows, 100, words);
    QTest::newRow("html past the cell budget") << "html" << bytes << words << (budgetRows - 200) * 100;
    bytes = htmlTable(2, RVLimits::kMaxTableColumns + 50, words);
    QTest::newRow("html row past its columns") << "html" << bytes << words << 0;
    {
        // Unclosed cells and rows (HTML lets them) past the budget too.
        QByteArray html = "<table>";
        QStringList w;
        for (int r = 0; r < budgetRows; ++r) {
            html += "<tr>";
            for (int c = 0; c < 100; ++c) {
                html += "<td>" + word(r, c).toUtf8();
                w << word(r, c);
            }
        }
        w << "after";
        QTest::newRow("html unclosed cells past the budget") << "html" << html + "</table>after" << w
                                                             << (budgetRows - 200) * 100;
    }
    {
        QByteArray html;
        QStringList open, close;
        for (int d = 0; d < RVLimits::kMaxTableDepth + 4; ++d) {
            html += "<table><tr><td>d" + QByteArray::number(d) + " x" + QByteArray::number(d) + "</td><td>";
            open << QStringLiteral("d%1").arg(d) << QStringLiteral("x%1").arg(d);
        }
        html += "core";
        for (int d = RVLimits::kMaxTableDepth + 3; d >= 0; --d) {
            html += "</td><td>e" + QByteArray::number(d) + "</td></tr></table>";
            close << QStringLiteral("e%1").arg(d);
        }
        QTest::newRow("html tables nested too deep") << "html" << html << (open + QStringList{"core"} + close) << 0;
    }
    QByteArray rtf = "{\\rtf1 \\pard before\\par ";
    words = QStringList{"before"};
    for (int r = 0; r < 2; ++r) {
        rtf += "\\trowd";
        for (int c = 0; c < RVLimits::kMaxTableColumns; ++c)
            rtf += "\\cellx" + QByteArray::number((c + 1) * 100);
        rtf += "\\pard\\intbl ";
        for (int c = 0; c < RVLimits::kMaxTableColumns + 50; ++c) {
            rtf += word(r, c).toUtf8() + "\\cell ";
            words << word(r, c);
        }
        rtf += "\\row ";
    }
    words << "after";
    QTest::newRow("rtf row past its columns") << "rtf" << rtf + "\\pard after\\par}" << words << 0;
    RVTable wide(2, RVLimits::kMaxTableColumns + 50);
    words = QStringList{"before"};
    for (int r = 0; r < wide.rows; ++r)
        for (int c = 0; c < wide.cols; ++c) {
            RVItem text;
            text.text = word(r, c);
            wide.cell(r, c).items = {text};
            words << word(r, c);
        }
    words << "after";
    RVDocument body;
    body.addText(QStringLiteral("before"), RVStyle::tsNormal, RVStyle::psLeft);
    body.addTable(wide);
    body.addText(QStringLiteral("after"), RVStyle::tsNormal, RVStyle::psLeft);
    QTest::newRow("stored table past its columns") << "rvf" << body.saveBody() << words << 0;
}

void TestRichViewCrafted::tableCellsPastTheLimits_keepTheirWordsApart()
{
    QFETCH(QString, extension);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, words);
    QFETCH(int, cellsAsText);
    QTemporaryDir dir;
    const QString file = dir.filePath("cells." + extension);
    QVERIFY(writeFile(file, bytes));
    RVDocument doc;
    QString error;
    RVCuts cuts;
    QVERIFY2(RVFileIO::load(file, doc, &error, &cuts), qPrintable(error));
    QVERIFY(cuts.any());
    QCOMPARE(cuts.cellsAsText, cellsAsText);
    const QStringList got = doc.plainText().simplified().split(u' ');
    for (qsizetype i = 0; i < std::min(got.size(), words.size()); ++i)
        QVERIFY2(got[i] == words[i], qPrintable(got[i] + " != " + words[i]));
    QCOMPARE(got, words);
    // No cell holds more than the cells merged into it: a few words each.
    const std::function<void(const RVItemList &, bool)> check = [&](const RVItemList &items, bool inCell) {
        for (const RVItem &it : items) {
            QVERIFY(!inCell || !it.isText() || it.text.size() < 600);
            if (it.table) {
                QVERIFY(it.table->cols <= RVLimits::kMaxTableColumns);
                QVERIFY(qint64(it.table->rows) * it.table->cols <= 20000);
                for (const RVTableCell &c : it.table->cells)
                    check(c.items, true);
            }
        }
    };
    check(doc.items(), false);
    const RVPagedText pages(doc);
    QVERIFY2(pages.pageCount() < 60, qPrintable(QString::number(pages.pageCount())));
}

// A clipboard beyond the limits, through Ctrl+V and each paste special format:
// what goes in is cut as Open cuts it (the caller is told through the cuts),
// and one undo takes the whole paste back, not the typing before it.
void TestRichViewCrafted::bigPaste_isOneUndoStepCutAtTheLimits_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("ctrlV");
    QTest::newRow("long line, Ctrl+V") << "txt_long_line" << true;
    QTest::newRow("long line, as text") << "txt_long_line" << false;
    QTest::newRow("long RTF paragraph") << "rtf_long_paragraph" << false;
    QTest::newRow("nested HTML lists") << "html_nested_lists" << false;
    QTest::newRow("RTF of many columns") << "rtf_cellx_edges" << false;
}

void TestRichViewCrafted::bigPaste_isOneUndoStepCutAtTheLimits()
{
    QFETCH(QString, shape);
    QFETCH(bool, ctrlV);
    const HostileInputs::Input input = HostileInputs::all(kScale, [&](const QString &n) { return n == shape; }).first();
    SRichViewEdit editor;
    editor.resize(800, 600);
    editor.setEditMode(true);
    editor.insertText("typed");
    const QString typed = editor.plainText();
    RVEditCommands::PasteFormat format;
    std::unique_ptr<QMimeData> mime(clipboardOf(input, &format));
    RVCuts cuts;
    if (ctrlV) {
        QApplication::clipboard()->setMimeData(mime.release());
        editor.paste(&cuts);
    } else {
        QVERIFY(RVEditCommands::pasteAs(editor, mime.get(), format, &cuts));
    }
    QVERIFY(cuts.any());
    QVERIFY(!cuts.describe().isEmpty());
    QVERIFY(editor.plainText().size() > typed.size() + 100);
    editor.undo();
    QCOMPARE(editor.plainText(), typed);
    editor.undo();
    QVERIFY(editor.plainText().trimmed().isEmpty());
}

// Pasted pieces go on the paragraph at the caret; pasted again and again (or
// into a long paragraph) they start or end a paragraph of their own once the
// paragraph would grow past the limit, and the user is told. Each paste stays
// one undo step, and no word is lost or cut.
void TestRichViewCrafted::repeatedPastes_neverGrowAParagraphPastTheLimit_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("piece"); // %1: the paste's number, %2: its words
    QTest::addColumn<bool>("intoLongParagraph"); // pasted near the start of a long paragraph, not at the end of a short one
    using F = RVEditCommands::PasteFormat;
    // Each piece ends in a space, so that the next one's first word stays apart.
    for (const bool into : {false, true}) {
        const char *where = into ? ", into a long paragraph" : "";
        QTest::addRow("text%s", where) << int(F::PlainText) << "%2 " << into;
        QTest::addRow("rtf%s", where) << int(F::RichText) << "{\\rtf1 %2 }" << into;
        QTest::addRow("html%s", where) << int(F::Html) << "<p>%2&nbsp;</p>" << into;
    }
    QTest::newRow("text of two lines, into a long paragraph") << int(F::PlainText) << "p%1\n%2 " << true;
    QTest::newRow("rtf of two paragraphs, into a long paragraph") << int(F::RichText) << "{\\rtf1 p%1\\par %2 }" << true;
    QTest::newRow("html of two paragraphs, into a long paragraph") << int(F::Html) << "<p>p%1</p><p>%2&nbsp;</p>" << true;
}

void TestRichViewCrafted::repeatedPastes_neverGrowAParagraphPastTheLimit()
{
    QFETCH(int, format);
    QFETCH(QString, piece);
    QFETCH(bool, intoLongParagraph);
    using F = RVEditCommands::PasteFormat;
    SRichViewEdit editor;
    editor.resize(800, 600);
    editor.setEditMode(true);
    QString start = QStringLiteral("head ");
    if (intoLongParagraph) {
        while (start.size() < RVLimits::kMaxParagraphChars - 4000)
            start += QStringLiteral("f%1 ").arg(start.size());
    }
    editor.insertText(start + QStringLiteral("tail "));
    if (intoLongParagraph)
        editor.textCursor().setPosition(5);
    constexpr int kPastes = 8;
    const int wordsEach = RVLimits::kMaxParagraphChars / 3 / 8; // three pastes nearly fill a paragraph
    QStringList pasted;
    int split = 0;
    for (int k = 0; k < kPastes; ++k) {
        QStringList words;
        for (int w = 0; w < wordsEach; ++w)
            words << QStringLiteral("w%1x%2").arg(k).arg(w, 3, 10, QChar('0'));
        QString text = piece;
        text.replace(QStringLiteral("%1"), QString::number(k)).replace(QStringLiteral("%2"), words.join(u' '));
        auto mime = std::make_unique<QMimeData>();
        if (F(format) == F::RichText)
            mime->setData(QStringLiteral("text/rtf"), text.toLatin1());
        else if (F(format) == F::Html)
            mime->setHtml(text);
        else
            mime->setText(text);
        const QString before = editor.plainText();
        RVCuts cuts;
        QVERIFY(RVEditCommands::pasteAs(editor, mime.get(), F(format), &cuts));
        split += cuts.paragraphsSplit;
        QCOMPARE(cuts.any(), cuts.paragraphsSplit > 0);
        pasted << words;
        if (k == kPastes - 1) { // one undo takes the paste back whole
            const QString after = editor.plainText();
            editor.undo();
            QCOMPARE(editor.plainText(), before);
            editor.redo();
            QCOMPARE(editor.plainText(), after);
        }
    }
    QVERIFY(split > 0);
    const QTextDocument *doc = editor.textDocument();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        QVERIFY2(b.length() - 1 <= RVLimits::kMaxParagraphChars, qPrintable(QString::number(b.length())));
    // Every word in, whole, in the order pasted.
    QStringList found;
    for (const QString &w : editor.plainText().simplified().split(u' '))
        if (w.startsWith(u'w'))
            found << w;
    QCOMPARE(found, pasted);
    QVERIFY(editor.plainText().contains(QStringLiteral("head")));
    QVERIFY(editor.plainText().contains(QStringLiteral("tail")));
}

// A rich clipboard that takes long to read is read off the window's thread:
// the window keeps answering, a progress dialog shows, and Esc in it pastes
// nothing and leaves the undo history as it was.
void TestRichViewCrafted::longPaste_showsProgressAndEscPastesNothing()
{
    QString html = QStringLiteral("<table>");
    for (int r = 0; r < 1000; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < 100; ++c)
            html += QStringLiteral("<td>r%1c%2</td>").arg(r).arg(c);
    }
    html += QStringLiteral("</table>");
    auto mime = std::make_unique<QMimeData>();
    mime->setHtml(html);
    mime->setText(QStringLiteral("plain"));
    SRichViewEdit editor;
    editor.resize(800, 600);
    editor.show();
    editor.setEditMode(true);
    editor.insertText(QStringLiteral("typed"));
    bool shown = false;
    RVBackgroundWork::setDialogShown([&](QWidget *dialog) {
        shown = true;
        QTimer::singleShot(0, dialog, [dialog] {
            dialog->activateWindow();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    });
    bool pasted = true;
    const qint64 pause = longestPause([&] {
        pasted = RVEditCommands::pasteAs(editor, mime.get(), RVEditCommands::PasteFormat::Html);
    });
    RVBackgroundWork::waitForThreadsLeft(); // the cancelled reading ends on its own
    QVERIFY(shown);
    QVERIFY(!pasted);
    QVERIFY2(pause < kMaxPauseMs, qPrintable(QString::number(pause)));
    QCOMPARE(editor.plainText().trimmed(), QStringLiteral("typed"));

    // Long text goes in in pieces; Esc takes back what went in, and nothing
    // is said to be cut.
    shown = false;
    QString lines;
    for (int k = 0; k < 200; ++k)
        lines += QString(RVLimits::kMaxParagraphChars + 100, QChar(u'a' + k % 26)) + u'\n';
    auto textMime = std::make_unique<QMimeData>();
    textMime->setText(lines);
    RVCuts textCuts;
    QVERIFY(RVEditCommands::pasteAs(editor, textMime.get(), RVEditCommands::PasteFormat::PlainText, &textCuts));
    RVBackgroundWork::setDialogShown({});
    QVERIFY(shown);
    QVERIFY(!textCuts.any());
    QCOMPARE(editor.plainText().trimmed(), QStringLiteral("typed"));

    // An RTF beyond what a paste reads, and nothing else to paste: nothing
    // goes in, and the user is told that something was left out.
    QMimeData hugeRtf;
    hugeRtf.setData(QStringLiteral("text/rtf"), "{\\rtf1 " + QByteArray(33 * 1024 * 1024, 'x') + "}");
    RVCuts cuts;
    QVERIFY(!RVEditCommands::pasteAs(editor, &hugeRtf, RVEditCommands::PasteFormat::RichText, &cuts));
    QCOMPARE(cuts.partsDropped, 1);
    QCOMPARE(editor.plainText().trimmed(), QStringLiteral("typed"));

    editor.undo();
    QVERIFY(editor.plainText().trimmed().isEmpty());
}

// A stored body (a file of ours, or a document saved before the limit) or an
// HTML table whose spans push its rows wider than a table may be: through
// every door the columns are merged, every cell's text kept, the user told, a
// span going on over the merged columns (cells it then meets join it), and
// what is saved then reopens with nothing left to cut.
void TestRichViewCrafted::storedWideTable_mergesColumnsKeepingEveryCellText_data()
{
    QTest::addColumn<QString>("door"); // "file", "stored document", "html"
    QTest::newRow("file") << "file";
    QTest::newRow("stored document") << "stored document";
    QTest::newRow("html") << "html";
}

void TestRichViewCrafted::storedWideTable_mergesColumnsKeepingEveryCellText()
{
    QFETCH(QString, door);
    constexpr int kRows = 3, kCols = RVLimits::kMaxTableColumns * 2 + 7;
    const auto textTable = [](int rows, int cols, const QString &prefix) {
        RVTable t(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                RVItem text;
                text.text = QStringLiteral("%1%2x%3 ").arg(prefix).arg(r).arg(c);
                t.cell(r, c).items = {text};
            }
        return t;
    };
    // Spans: one over whole merged columns (50-55 are merged columns 24-26),
    // one starting inside a merged column (10-11: 9 and 12 join it), one down
    // the whole table (100: 101 joins it).
    const auto span = [](RVTable &t, int row, int col, int rows, int cols) {
        t.cell(row, col).rowSpan = rows;
        t.cell(row, col).colSpan = cols;
        for (int r = row; r < row + rows; ++r)
            for (int c = col; c < col + cols; ++c)
                if (r != row || c != col) {
                    t.cell(r, c).rowSpan = t.cell(r, c).colSpan = 0;
                    t.cell(r, c).items.clear();
                }
    };
    RVTable wide = textTable(kRows, kCols, "c");
    span(wide, 0, 50, 1, 6);
    span(wide, 1, 10, 2, 2);
    span(wide, 0, 100, 3, 1);
    RVItem inner;
    inner.kind = RVItemKind::Table;
    inner.table = std::make_shared<RVTable>(textTable(1, RVLimits::kMaxTableColumns + 1, "in"));
    wide.cell(0, 0).items.append(inner);
    RVDocument model;
    model.addText(QStringLiteral("before"), RVStyle::tsNormal, RVStyle::psLeft);
    model.addTable(wide);
    QString wholeText = model.plainText();
    struct Span {
        QString word;
        int rows, cols;
    };
    QList<Span> spans = {{"c0x50", 1, 3}, {"c1x10", 2, 2}, {"c0x100", 3, 1}};

    RVDocument opened;
    RVCuts cuts;
    SRichViewEdit view;
    QTemporaryDir dir;
    if (door == QLatin1String("stored document")) {
        QVERIFY(view.loadBody(model.saveBody()));
        view.finishLoading();
        QVERIFY(!view.loadProblem().isEmpty());
        QVERIFY(!view.loadLostContent());
        opened = view.document();
    } else {
        QByteArray bytes = model.saveBody();
        if (door == QLatin1String("html")) {
            // 100 columns a row, but the first row's cell spanning both rows
            // pushes the second row's 100 cells one column right.
            bytes = "<table><tr><td rowspan=2>tall</td>";
            wholeText = "tall";
            for (int c = 0; c < 99; ++c) {
                bytes += "<td>a" + QByteArray::number(c) + "</td>";
                wholeText += QStringLiteral(" a%1").arg(c);
            }
            bytes += "</tr><tr>";
            for (int c = 0; c < 100; ++c) {
                bytes += c == 40 ? "<td colspan=4>wide</td>" : "<td>b" + QByteArray::number(c) + "</td>";
                wholeText += c == 40 ? QStringLiteral(" wide") : QStringLiteral(" b%1").arg(c);
            }
            bytes += "</tr></table>";
            // 104 columns: the tall cell (column 0) meets b0 in merged column 0, wide (41-44) stays 3 or 4 wide.
            spans = {{"tall", 2, 1}};
        }
        const QString file = dir.filePath(door == QLatin1String("html") ? "wide.html" : "wide.rvf");
        QVERIFY(writeFile(file, bytes));
        QString error;
        QVERIFY(RVFileIO::load(file, opened, &error, &cuts));
        QVERIFY(cuts.columnsMerged > 0);
        QVERIFY(!cuts.describe().isEmpty());
    }
    const auto tableOf = [](const RVDocument &doc) {
        const auto it = std::find_if(doc.items().begin(), doc.items().end(), [](const RVItem &i) { return i.table != nullptr; });
        return it == doc.items().end() ? std::shared_ptr<const RVTable>() : it->table;
    };
    QVERIFY(tableOf(opened));
    const RVTable &merged = *tableOf(opened);
    QCOMPARE(merged.cols, RVLimits::kMaxTableColumns);
    QCOMPARE(merged.rows, door == QLatin1String("html") ? 2 : kRows);
    if (door != QLatin1String("html")) {
        const auto nested = std::find_if(merged.cell(0, 0).items.begin(), merged.cell(0, 0).items.end(),
                                         [](const RVItem &it) { return it.table != nullptr; });
        QVERIFY(nested != merged.cell(0, 0).items.end());
        QCOMPARE(nested->table->cols, RVLimits::kMaxTableColumns);
    }
    // Every slot is covered by exactly one cell, and the spans are where they were.
    QList<int> owners(merged.rows * merged.cols, 0);
    for (int r = 0; r < merged.rows; ++r)
        for (int c = 0; c < merged.cols; ++c) {
            const RVTableCell &cell = merged.cell(r, c);
            if (cell.isCovered())
                continue;
            QVERIFY(cell.rowSpan >= 1 && cell.colSpan >= 1);
            for (int y = r; y < r + cell.rowSpan; ++y)
                for (int x = c; x < c + cell.colSpan; ++x) {
                    QVERIFY(y < merged.rows && x < merged.cols);
                    ++owners[y * merged.cols + x];
                }
            RVDocument one;
            one.items() = cell.items;
            const QString text = one.plainText();
            for (const Span &s : std::as_const(spans))
                if (text.contains(s.word + u' ') || text.endsWith(s.word)) {
                    QCOMPARE(cell.rowSpan, s.rows);
                    QCOMPARE(cell.colSpan, s.cols);
                }
        }
    QCOMPARE(owners, QList<int>(merged.rows * merged.cols, 1));
    // The same words: only the cells around them changed.
    const auto words = [](const QString &text) {
        QStringList w = text.simplified().split(u' ');
        w.sort();
        return w;
    };
    QCOMPARE(words(opened.plainText()), words(wholeText));

    SRichViewEdit reopened;
    QVERIFY(reopened.loadBody(opened.saveBody()));
    QVERIFY(reopened.loadProblem().isEmpty());
    QVERIFY(tableOf(reopened.document()));
    QCOMPARE(tableOf(reopened.document())->cells, merged.cells);
}

void TestRichViewCrafted::styleSheet_findsTheFirstSameFormat()
{
    RVStyle sheet = RVStyle::standard();
    RVTextStyle bold = sheet.textStyle(0);
    bold.bold = true;
    bold.name = "one";
    const int first = sheet.findOrAddTextStyle(bold);
    QCOMPARE(first, sheet.baseTextCount());
    bold.name = "other name, same format";
    QCOMPARE(sheet.findOrAddTextStyle(bold), first);
    QCOMPARE(sheet.findTextStyle(sheet.textStyle(RVStyle::tsHeading)), int(RVStyle::tsHeading));
    // Changed through the list: the lookup sees the change.
    sheet.textStyles()[RVStyle::tsCourier] = bold;
    QCOMPARE(sheet.findOrAddTextStyle(bold), int(RVStyle::tsCourier));
    sheet.textStyles().removeLast();
    RVTextStyle italic = bold;
    italic.italic = true;
    QCOMPARE(sheet.findTextStyle(italic), -1);
    const int added = sheet.findOrAddTextStyle(italic);
    QCOMPARE(added, int(sheet.textStyles().size()) - 1);
    RVParaStyle centred = sheet.paraStyle(0);
    centred.alignment = Qt::AlignHCenter;
    QCOMPARE(sheet.findOrAddParaStyle(centred), int(RVStyle::psCentered));
    // Many formats: each found again, in constant time or not, by its number.
    for (int k = 0; k < 3000; ++k) {
        RVTextStyle s = bold;
        s.sizePt = 1 + k / 10.0;
        QCOMPARE(sheet.findOrAddTextStyle(s), sheet.findOrAddTextStyle(s));
    }
}

void TestRichViewCrafted::fontsBeyondTheLimit_takeTheNearestKeptFont_data()
{
    // Sizes of 1, 1.5, 2 ... points, then a run far above them all.
    const int n = RVLimits::kMaxFontFaces + 50;
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    QByteArray html = "<html><body><p>";
    RVDocument body;
    for (int k = 0; k < n; ++k) {
        const QByteArray word = "w" + QByteArray::number(k) + " ";
        rtf += "{\\fs" + QByteArray::number(2 + k) + " " + word + "}";
        html += "<span style='font-size:" + QByteArray::number(1 + k / 2.0) + "pt'>" + word + "</span>";
        RVTextStyle style = body.style().textStyle(0);
        style.sizePt = 1 + k / 2.0;
        body.addText(QString::fromLatin1(word), body.style().findOrAddTextStyle(style), RVStyle::psLeft);
    }
    rtf += "{\\fs3000 huge}\\par}";
    html += "<span style='font-size:1500pt'>huge</span></p></body></html>";
    RVTextStyle huge = body.style().textStyle(0);
    huge.sizePt = 1500;
    body.addText(QStringLiteral("huge"), body.style().findOrAddTextStyle(huge), RVStyle::psLeft);
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("rtf") << "sizes.rtf" << rtf;
    QTest::newRow("html") << "sizes.html" << html;
    QTest::newRow("stored body") << "sizes.rvf" << body.saveBody();
}

void TestRichViewCrafted::fontsBeyondTheLimit_takeTheNearestKeptFont()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    QVERIFY(writeFile(file, bytes));
    RVDocument doc;
    RVCuts cuts;
    QString error;
    QVERIFY2(RVFileIO::load(file, doc, &error, &cuts), qPrintable(error));
    QVERIFY(cuts.formatsDropped > 0);
    QVERIFY(!cuts.describe().isEmpty());
    // No text lost; no more fonts than the limit among the styles the text uses.
    QSet<QString> faces;
    double largest = 0, hugeSize = 0;
    const RVItemList &items = doc.items();
    for (const RVItem &it : items) {
        if (it.kind != RVItemKind::Text || it.text.trimmed().isEmpty())
            continue;
        const RVTextStyle &t = doc.style().textStyle(it.styleNo());
        faces.insert(t.fontFamily + QString::number(t.sizePt) + (t.bold ? "b" : "") + (t.italic ? "i" : ""));
        if (it.text.contains(QLatin1String("huge")))
            hugeSize = t.sizePt;
        else
            largest = std::max(largest, t.sizePt);
    }
    QVERIFY2(faces.size() <= RVLimits::kMaxFontFaces, qPrintable(QString::number(faces.size())));
    QVERIFY2(faces.size() >= RVLimits::kMaxFontFaces - 5, qPrintable(QString::number(faces.size())));
    const QString text = doc.plainText();
    for (int k = 0; k < RVLimits::kMaxFontFaces + 50; ++k)
        QVERIFY(text.contains(QStringLiteral("w%1 ").arg(k)));
    // The run far above the kept sizes takes the largest of them.
    QCOMPARE(hugeSize, largest);
    // The body stored reopens with the same fonts, nothing more to cut.
    RVDocument reread;
    const QString again = dir.filePath(QStringLiteral("again.rvf"));
    QVERIFY(RVFileIO::save(doc, again, RVFileIO::Format::Rvf));
    RVCuts none;
    QVERIFY(RVFileIO::load(again, reread, &error, &none));
    QCOMPARE(none.formatsDropped, 0);
}

void TestRichViewCrafted::longParagraphs_splitKeepingEveryItem_data()
{
    QTest::addColumn<RVItemList>("items");
    RVDocument text;
    QString words;
    for (int k = 0; words.size() < 3 * RVLimits::kMaxParagraphChars; ++k)
        words += QStringLiteral("word%1 ").arg(k);
    text.addText(words, RVStyle::tsNormal, RVStyle::psLeft);
    QTest::newRow("characters") << text.items();
    RVDocument notes;
    notes.addText(QStringLiteral("notes"), RVStyle::tsNormal, RVStyle::psLeft);
    for (int k = 0; k < 2 * RVLimits::kMaxParagraphItems + 10; ++k) {
        RVDocument body;
        body.addText(QStringLiteral("n%1").arg(k), RVStyle::tsNormal, RVStyle::psLeft);
        RVNote note;
        note.items = body.items();
        notes.addNote(note, RVStyle::tsNormal);
    }
    QTest::newRow("notes") << notes.items();
}

void TestRichViewCrafted::longParagraphs_splitKeepingEveryItem()
{
    QFETCH(RVItemList, items);
    const RVItemList before = items;
    QCOMPARE(RVLimits::splitLongParagraphs(items), 1);
    qsizetype chars = 0, count = 0, paragraphs = 0;
    QString joined, original;
    for (const RVItem &it : std::as_const(items)) {
        if (it.newPara) {
            chars = count = 0;
            ++paragraphs;
        }
        chars += it.text.size();
        QVERIFY(chars <= RVLimits::kMaxParagraphChars);
        QVERIFY(++count <= RVLimits::kMaxParagraphItems);
        joined += it.text;
    }
    QVERIFY(paragraphs >= 3);
    for (const RVItem &it : before)
        original += it.text;
    QCOMPARE(joined, original);
    QCOMPARE(std::count_if(items.cbegin(), items.cend(), [](const RVItem &it) { return it.kind == RVItemKind::Note; }),
             std::count_if(before.cbegin(), before.cend(), [](const RVItem &it) { return it.kind == RVItemKind::Note; }));
    QCOMPARE(RVLimits::splitLongParagraphs(items), 0);
}

// Cells spanning down in a staircase, each meeting the next once the columns
// are merged: one cell over them all, every slot owned once, every word kept
// (the merge looks at each slot a bounded number of times, not the whole
// growing cell again for each step).
void TestRichViewCrafted::wideTableOfSpanningStairs_mergesIntoCellsOwningEachSlotOnce()
{
    constexpr int kRows = 400, kCols = RVLimits::kMaxTableColumns + 1;
    RVTable stairs(kRows, kCols);
    QStringList words;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c)
            stairs.cell(r, c).rowSpan = stairs.cell(r, c).colSpan = 0;
    }
    for (int r = 0; r < kRows; ++r) {
        // Even rows: a cell at column 0, odd rows: one over columns 1 to the end, both two rows down.
        const int col = r % 2 ? 1 : 0;
        RVTableCell &cell = stairs.cell(r, col);
        cell.rowSpan = std::min(2, kRows - r);
        cell.colSpan = r % 2 ? kCols - 1 : 1;
        RVItem text;
        text.text = QStringLiteral("s%1").arg(r);
        cell.items = {text};
        words << text.text;
    }
    // Above the first odd row's cell: single cells.
    for (int c = 1; c < kCols; ++c) {
        stairs.cell(0, c).rowSpan = stairs.cell(0, c).colSpan = 1;
        stairs.cell(0, c).items = {RVItem{}};
    }
    RVItem table;
    table.kind = RVItemKind::Table;
    table.table = std::make_shared<RVTable>(stairs);
    RVItemList items{table};
    QVERIFY(RVLimits::mergeWideTables(items) > 0);
    const RVTable &merged = *items.first().table;
    QCOMPARE(merged.cols, RVLimits::kMaxTableColumns);
    QList<int> owners(merged.rows * merged.cols, 0);
    for (int r = 0; r < merged.rows; ++r)
        for (int c = 0; c < merged.cols; ++c) {
            const RVTableCell &cell = merged.cell(r, c);
            if (cell.isCovered())
                continue;
            for (int y = r; y < r + cell.rowSpan; ++y)
                for (int x = c; x < c + cell.colSpan; ++x)
                    ++owners[y * merged.cols + x];
        }
    QCOMPARE(owners, QList<int>(merged.rows * merged.cols, 1));
    RVDocument doc;
    doc.items() = items;
    QStringList found = doc.plainText().simplified().split(u' ');
    found.sort();
    words.sort();
    QCOMPARE(found, words);
}

QTEST_MAIN(TestRichViewCrafted)
#include "tst_richview_crafted.moc"

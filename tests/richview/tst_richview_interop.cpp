// Documents written by other word processors, read in and written out again.
//
// The reference set in interop/ (made by interop/make-reference.py) holds two
// small documents, Czech and Slovak, as LibreOffice writes them (RTF, DOCX then
// RTF, ODT then RTF, PDF) and as pandoc writes them. Each has a checklist of
// what must survive; every direction is scored against the same list:
//   read       our reader on each reference RTF
//   rtf        our RTF of what we read, opened by LibreOffice and saved as RTF
//   html       our HTML of it, opened by LibreOffice and saved as RTF
//   lo         LibreOffice's own round trip of its RTF, for comparison
// The last three go through LibreOffice once per direction (skipped where it is
// not installed) and are read back with our reader.
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVHtmlExport.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVRtfReader.h"
#include "platform/richview/RVRtfWriter.h"
#include "tests/richview/RichViewFixture.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextTable>
#include <QTextList>
#include <QtTest>

// QTest calls this overload to print RVCellLine values when a QCOMPARE fails, for example "2 px
// #00ff00". The string is allocated with qstrdup for the framework to free.
char *toString(const RVCellLine &l)
{
    return qstrdup(qPrintable(QStringLiteral("%1 px %2").arg(l.width).arg(l.color.name())));
}

namespace {
// Joined by literal concatenation, so VELMAR_INTEROP_DIR must expand to a string literal.
QString interopFile(const QString &name) { return QStringLiteral(VELMAR_INTEROP_DIR "/") + name; }


// One checklist line: kind is its first field, args the fields after it, and line the untrimmed
// text used in row names.
struct Check {
    QString kind;
    QStringList args;
    QString line;
};

// Reads "<lang>.checklist" and splits each line on " | ", trimming every field. So "bold | word"
// gives kind "bold" and args {"word"}. Blank lines are skipped, as are lines whose very first
// character is '#'.
QList<Check> checklist(const QString &lang)
{
    QList<Check> out;
    const QStringList lines = QString::fromUtf8(readFile(interopFile(lang + QStringLiteral(".checklist")))).split('\n');
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        QStringList parts = line.split(QStringLiteral(" | "));
        for (QString &p : parts)
            p = p.trimmed();
        out.append({parts.takeFirst(), parts, line});
    }
    return out;
}

// One paragraph of a level: its items and their text.
struct Para {
    // Every item of the paragraph in order, text or not. Text holds only the text of text items.
    QList<const RVItem *> items;
    QString text;
};

// Flattens a level into paragraphs in document order. A new Para starts at each item with newPara,
// and at the first item when out is empty. Each table cell and note is walked right after its own
// item, into the same out. So an item without newPara that follows a table or note joins whatever
// paragraph that walk left last.
void paragraphs(const RVItemList &items, QList<Para> &out)
{
    for (const RVItem &it : items) {
        if (it.newPara || out.isEmpty())
            out.append(Para());
        out.last().items.append(&it);
        if (it.isText())
            out.last().text += it.text;
        if (it.table)
            for (const RVTableCell &c : it.table->cells)
                paragraphs(c.items, out);
        if (it.note)
            paragraphs(it.note->items, out);
    }
}

QList<Para> allParagraphs(const RVDocument &doc)
{
    QList<Para> out;
    paragraphs(doc.items(), out);
    return out;
}

// Returns the first paragraph whose trimmed text equals text exactly, or nullptr when none does.
const Para *paragraph(const QList<Para> &paras, const QString &text)
{
    for (const Para &p : paras)
        if (p.text.trimmed() == text)
            return &p;
    return nullptr;
}

// Returns every item at every level, including those inside cells and notes, in paragraph order.
QList<const RVItem *> allItems(const RVDocument &doc)
{
    QList<const RVItem *> out;
    for (const Para &p : allParagraphs(doc))
        out += p.items;
    return out;
}

// The text of one level, each paragraph followed by '\n', with the text of nested cells and notes
// included. The immediately called lambda builds the paragraph list.
QString levelText(const RVItemList &items)
{
    QString t;
    for (const Para &p : [&] { QList<Para> ps; paragraphs(items, ps); return ps; }())
        t += p.text + '\n';
    return t;
}

// Returns the first cell, of any table found by allItems, whose text contains text, or nullptr.
const RVTableCell *cellWith(const RVDocument &doc, const QString &text)
{
    for (const RVItem *it : allItems(doc))
        if (it->table)
            for (const RVTableCell &c : it->table->cells)
                if (levelText(c.items).contains(text))
                    return &c;
    return nullptr;
}

// Maps names to Kind by their position in this list. An unknown name gives index -1, which becomes
// 0, the first kind.
RVListStyle::Kind listKind(const QString &name)
{
    static const QStringList names = {"bullet", "decimal", "loweralpha", "upperalpha", "lowerroman", "upperroman"};
    return RVListStyle::Kind(std::max(0, int(names.indexOf(name))));
}

// Whether the check holds for doc; why says what was found when it does not.
bool holds(const RVDocument &doc, const Check &c, QString *why)
{
    // Each kind below is one branch. Failing branches put what was found in *why through the comma
    // expression "*why = …, false"; some failing branches return false without setting it.
    const QList<Para> paras = allParagraphs(doc);
    const RVStyle &style = doc.style();
    const QString a0 = c.args.value(0);
    // True when any text item whose text contains a0 has a style that passes test.
    const auto textItem = [&](const std::function<bool(const RVTextStyle &)> &test) {
        for (const RVItem *it : allItems(doc))
            if (it->isText() && it->text.contains(a0) && test(style.textStyle(it->textStyle)))
                return true;
        return false;
    };
    // Every non-empty text item of the paragraph must be bold and at least 12.9 points.
    if (c.kind == QLatin1String("heading")) {
        const Para *p = paragraph(paras, a0);
        if (!p)
            return *why = QStringLiteral("no such paragraph"), false;
        for (const RVItem *it : p->items)
            if (it->isText() && !it->text.isEmpty()) {
                const RVTextStyle &t = style.textStyle(it->textStyle);
                if (!t.bold || t.sizePt < 12.9)
                    return *why = QStringLiteral("not bold and large: %1 pt").arg(t.sizePt), false;
            }
        return true;
    }
    if (c.kind == QLatin1String("bold"))
        return textItem([](const RVTextStyle &t) { return t.bold; });
    if (c.kind == QLatin1String("italic"))
        return textItem([](const RVTextStyle &t) { return t.italic; });
    if (c.kind == QLatin1String("doubleunderline"))
        return textItem([](const RVTextStyle &t) { return t.underline && t.doubleUnderline; });
    if (c.kind == QLatin1String("smallcaps"))
        return textItem([](const RVTextStyle &t) { return t.smallCaps; });
    // Unlike the style checks above, the item's text must equal a0 exactly.
    if (c.kind == QLatin1String("superscript") || c.kind == QLatin1String("subscript")) {
        const auto want = c.kind == QLatin1String("superscript") ? RVTextStyle::Superscript : RVTextStyle::Subscript;
        for (const RVItem *it : allItems(doc))
            if (it->isText() && it->text == a0 && style.textStyle(it->textStyle).vAlign == want)
                return true;
        return false;
    }
    // A substring of any paragraph's text. For softhyphen, a0 carries the hyphen, so the hyphen
    // must have survived.
    if (c.kind == QLatin1String("softhyphen") || c.kind == QLatin1String("text")) {
        for (const Para &p : paras)
            if (p.text.contains(a0))
                return true;
        return false;
    }
    // Passes on any matching item that is a jump with the tag from the second field. *why keeps
    // the tag of the last matching item that did not pass.
    if (c.kind == QLatin1String("link")) {
        for (const RVItem *it : allItems(doc))
            if (it->isText() && it->text.contains(a0)) {
                if (style.isJump(it->textStyle) && it->tag == c.args.value(1))
                    return true;
                *why = QStringLiteral("tag \"%1\"").arg(it->tag);
            }
        return false;
    }
    // The first checkpoint named a0 decides: the text before it in its own paragraph, trimmed,
    // must equal the second field.
    if (c.kind == QLatin1String("bookmark")) {
        for (const Para &p : paras) {
            QString before;
            for (const RVItem *it : p.items) {
                if (it->checkpoint && it->checkpoint->name == a0) {
                    if (before.trimmed() == c.args.value(1))
                        return true;
                    return *why = QStringLiteral("after \"%1\"").arg(before), false;
                }
                if (it->isText())
                    before += it->text;
            }
        }
        return *why = QStringLiteral("no bookmark"), false;
    }
    if (c.kind == QLatin1String("list")) {
        const Para *p = paragraph(paras, a0);
        if (!p)
            return *why = QStringLiteral("no such paragraph"), false;
        // The paragraph style comes from the paragraph's first item. A listNo outside listStyles
        // counts as no list.
        const RVParaStyle &ps = style.paraStyle(p->items.first()->paraNo);
        if (ps.listNo < 0 || ps.listNo >= style.listStyles().size())
            return *why = QStringLiteral("not a list"), false;
        const RVListStyle &l = style.listStyles()[ps.listNo];
        if (l.kind != listKind(c.args.value(1)) || ps.listLevel != c.args.value(2).toInt())
            return *why = QStringLiteral("kind %1 level %2").arg(int(l.kind)).arg(ps.listLevel), false;
        return true;
    }
    if (c.kind == QLatin1String("nomarkertext")) {
        // Marker text typed into a paragraph instead of made by a list: a leading tab, a bullet or
        // dash with a space, a number or letter with '.' or ')' and a tab. The first such
        // paragraph fails the check.
        static const QRegularExpression marker(QStringLiteral("^(\\t|[•◦▪–-]\\s|\\d+[.)]\\t|[a-z][.)]\\t)"));
        for (const Para &p : paras)
            if (marker.match(p.text).hasMatch())
                return *why = QStringLiteral("\"%1\"").arg(p.text), false;
        return true;
    }
    // Only the first table found is compared: rows with the first field and columns with the
    // second.
    if (c.kind == QLatin1String("table")) {
        for (const RVItem *it : allItems(doc))
            if (it->table)
                return (it->table->rows == a0.toInt() && it->table->cols == c.args.value(1).toInt())
                    || (*why = QStringLiteral("%1 x %2").arg(it->table->rows).arg(it->table->cols), false);
        return *why = QStringLiteral("no table"), false;
    }
    // The cell kinds all use the first cell containing a0. "cell" only needs that cell to exist.
    if (c.kind == QLatin1String("colspan") || c.kind == QLatin1String("rowspan") || c.kind == QLatin1String("cell")
        || c.kind == QLatin1String("cellborder")) {
        const RVTableCell *cell = cellWith(doc, a0);
        if (!cell)
            return *why = QStringLiteral("no such cell"), false;
        if (c.kind == QLatin1String("colspan"))
            return cell->colSpan == c.args.value(1).toInt() || (*why = QString::number(cell->colSpan), false);
        if (c.kind == QLatin1String("rowspan"))
            return cell->rowSpan == c.args.value(1).toInt() || (*why = QString::number(cell->rowSpan), false);
        if (c.kind == QLatin1String("cellborder")) {
            const RVTable *table = nullptr;
            for (const RVItem *it : allItems(doc))
                if (it->table && !table)
                    table = it->table.get();
            // Pixels are turned into twips at 15 per pixel, and the table's width is used when the
            // cell's is negative. A 2-pixel line gives 30 twips, which matches any expected value
            // from 15 to 45.
            const int twips = 15 * (cell->borderWidth >= 0 ? cell->borderWidth : table->borderWidth);
            const QColor color = cell->borderColor.isValid() ? cell->borderColor : table->borderColor;
            // All sides must be set, and the colour falls back to the table's when the cell's is
            // invalid.
            return (cell->borders == rvcsAll && std::abs(twips - c.args.value(1).toInt()) <= 15 && color == QColor(c.args.value(2)))
                || (*why = QStringLiteral("sides %1, %2 twips, %3").arg(cell->borders).arg(twips).arg(color.name()), false);
        }
        return true;
    }
    // Counts pictures across every level. The n-th must be within 2 of the expected size, and its
    // bytes must decode with QImage::fromData.
    if (c.kind == QLatin1String("picture")) { // the n-th picture, of this size, that can be shown
        int n = 0;
        for (const RVItem *it : allItems(doc))
            if (it->picture && ++n == a0.toInt())
                return (std::abs(it->picture->width - c.args.value(1).toInt()) <= 2
                        && std::abs(it->picture->height - c.args.value(2).toInt()) <= 2
                        && !QImage::fromData(it->picture->data).isNull())
                    || (*why = QStringLiteral("%1 x %2").arg(it->picture->width).arg(it->picture->height), false);
        // Reached only when there are fewer than n pictures; *why reports how many there are.
        return *why = QStringLiteral("%1 pictures").arg(n), false;
    }
    // The note's trimmed text must equal a0 and its endnote flag must match the kind. *why is set
    // only when the text matches but the kind does not.
    if (c.kind == QLatin1String("footnote") || c.kind == QLatin1String("endnote")) {
        for (const RVItem *it : allItems(doc))
            if (it->note && levelText(it->note->items).trimmed() == a0) {
                if (it->note->endnote == (c.kind == QLatin1String("endnote")))
                    return true;
                *why = QStringLiteral("the wrong kind of note");
            }
        return false;
    }
    if (c.kind == QLatin1String("header"))
        return levelText(doc.header()).contains(a0) || (*why = levelText(doc.header()), false);
    // Only top-level footer items are searched for the Page and PageCount fields, and the footer
    // text must contain a0.
    if (c.kind == QLatin1String("pagefields")) {
        bool page = false, count = false;
        for (const RVItem &it : doc.footer()) {
            page |= it.field == RVField::Page;
            count |= it.field == RVField::PageCount;
        }
        return (levelText(doc.footer()).contains(a0) && page && count)
            || (*why = QStringLiteral("%1, fields %2 %3").arg(levelText(doc.footer())).arg(page).arg(count), false);
    }
    // The first paragraph starting with a0 decides. Its rule must match and its lineTwips must be
    // within 5 of the expected value.
    if (c.kind == QLatin1String("exactspacing") || c.kind == QLatin1String("atleastspacing")) {
        for (const Para &p : paras)
            if (p.text.startsWith(a0)) {
                const RVParaStyle &ps = style.paraStyle(p.items.first()->paraNo);
                const auto want = c.kind == QLatin1String("exactspacing") ? RVParaStyle::Exactly : RVParaStyle::AtLeast;
                return (ps.lineRule == want && std::abs(ps.lineTwips - c.args.value(1).toInt()) <= 5)
                    || (*why = QStringLiteral("rule %1, %2 twips").arg(int(ps.lineRule)).arg(ps.lineTwips), false);
            }
        return *why = QStringLiteral("no such paragraph"), false;
    }
    if (c.kind == QLatin1String("pagebreak")) {
        const Para *p = paragraph(paras, a0);
        return (p && p->items.first()->pageBreakBefore) || (*why = QStringLiteral("no page break"), false);
    }
    // paper compares width and height; margins compares left and right margins. Both allow 20
    // either way.
    if (c.kind == QLatin1String("paper") || c.kind == QLatin1String("margins")) {
        const RVPageSetup &pg = doc.pageSetup();
        const bool paper = c.kind == QLatin1String("paper");
        const int x = paper ? pg.width : pg.leftMargin, y = paper ? pg.height : pg.rightMargin;
        return (std::abs(x - a0.toInt()) <= 20 && std::abs(y - c.args.value(1).toInt()) <= 20)
            || (*why = QStringLiteral("%1 %2").arg(x).arg(y), false);
    }
    *why = QStringLiteral("unknown check");
    return false;
}

// What HTML carries at all: no page, no header; notes become a notes section.
// LibreOffice's HTML import reads a CSS line height as a least height and a
// double underline as a single one, so those do not come back either.
bool htmlCarries(const QString &kind)
{
    // Rows of these kinds are left out of the html direction altogether.
    static const QStringList kinds = {"header", "pagefields", "pagebreak", "paper", "margins", "exactspacing",
                                      "doubleunderline"};
    return !kinds.contains(kind);
}

// What pandoc's RTF writer carries at all: the other checks do not apply to its files.
bool pandocCarries(const QString &kind)
{
    // An allow list: pandoc rows are added only for these kinds.
    static const QStringList kinds = {"heading", "bold", "italic", "smallcaps", "softhyphen", "superscript",
                                      "subscript", "link", "table", "cell", "picture", "text"};
    return kinds.contains(kind);
}

// Pass and total counts for one direction, printed by cleanupTestCase.
struct Score {
    int passed = 0, total = 0;
};
// A function-local static, so every slot adds to the same map.
QMap<QString, Score> &scores()
{
    static QMap<QString, Score> s;
    return s;
}

// True when the name is found on the executable search path.
bool haveTool(const char *name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

// LibreOffice converts every file to RTF (or another format) in outDir, with a profile of its own.
bool soffice(const QStringList &files, const QString &outDir, const QString &profile, const QStringList &extra = {},
             const QString &format = QStringLiteral("rtf"))
{
    // A single soffice run converts all the files. The extra arguments go before --convert-to. The
    // format is passed as given, for example "txt:Text (encoded):UTF8". It returns false on a
    // timeout after 180 s or a nonzero exit code.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"), QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                                    QStringLiteral("--headless")}
                                           + extra + QStringList{QStringLiteral("--convert-to"), format,
                                                                 QStringLiteral("--outdir"), outDir}
                                           + files);
    return p.waitForFinished(180000) && p.exitCode() == 0;
}

// When reading fails, the document is cleared and error says why. Callers verify that error is
// empty before using the document.
RVDocument readRtf(const QString &path, QString *error)
{
    RVDocument doc;
    if (!RVRtfReader::read(readFile(path), doc, error))
        doc.clear();
    return doc;
}

const QStringList kLangs = {QStringLiteral("cs"), QStringLiteral("sk")};
} // namespace

class TestRichViewInterop : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set only when both LibreOffice runs in initTestCase succeed.
    bool m_converted = false;
    // The reason shown when the LibreOffice rows are skipped.
    QString m_notConverted;

private Q_SLOTS:
    void initTestCase();
    void read_data();
    void read();
    void throughLibreOffice_data();
    void throughLibreOffice();
    void html_data();
    void html();
    void pdf_data();
    void pdf();
    void pdf_textLayerHoldsEachLineOnce();
    void listLevelsCountAgainUnderEachItem_data();
    void listLevelsCountAgainUnderEachItem();
    void cellSidesKeepTheirOwnLines_data();
    void cellSidesKeepTheirOwnLines();
    void spaceBetweenParagraphsAddsUp_data();
    void spaceBetweenParagraphsAddsUp();
    void pdfSizesAndCharactersAreExact_data();
    void pdfSizesAndCharactersAreExact();
    void cleanupTestCase();
};

// Each input is named "<direction>-<lang>", so LibreOffice's output is out/<direction>-<lang>.rtf,
// the path throughLibreOffice opens.
void TestRichViewInterop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!haveTool("soffice")) {
        m_notConverted = QStringLiteral("LibreOffice (soffice) is not installed: the directions through it are not checked");
        return;
    }
    // Our RTF and HTML of each reference document, and LibreOffice's own RTF
    // for its round trip; then two LibreOffice runs convert them all.
    QStringList rtfs, htmls;
    for (const QString &lang : kLangs) {
        QString error;
        const RVDocument doc = readRtf(interopFile(lang + QStringLiteral("-lo.rtf")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QByteArray ours = RVRtfWriter::write(doc);
        rtfs << m_dir.filePath(QStringLiteral("rtf-%1.rtf").arg(lang));
        QVERIFY(writeFile(rtfs.last(), ours));
        rtfs << m_dir.filePath(QStringLiteral("lo-%1.rtf").arg(lang));
        // LibreOffice's own RTF under the "lo" name, for its round trip.
        QVERIFY(QFile::copy(interopFile(lang + QStringLiteral("-lo.rtf")), rtfs.last()));
        htmls << m_dir.filePath(QStringLiteral("html-%1.html").arg(lang));
        RVHtmlExport::Options options;
        options.title = lang;
        QVERIFY2(RVHtmlExport::exportFile(doc, htmls.last(), options, &error), qPrintable(error));
    }
    const QString out = m_dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString profile = m_dir.filePath(QStringLiteral("profile"));
    // Every RTF and every HTML file goes through one run each, sharing the output directory and
    // the profile.
    QVERIFY(soffice(rtfs, out, profile));
    // Names the import filter for the HTML files; the RTF run passes none.
    QVERIFY(soffice(htmls, out, profile, {QStringLiteral("--infilter=HTML (StarWriter)")}));
    m_converted = true;
}

// One row per language, reference file and check, with the pandoc rows cut to the kinds it
// carries. The row holds only the check's index, and read reparses the checklist.
void TestRichViewInterop::read_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("check");
    for (const QString &lang : kLangs) {
        const QList<Check> checks = checklist(lang);
        for (const char *source : {"lo", "docx", "odt", "pandoc"}) {
            const QString file = QStringLiteral("%1-%2.rtf").arg(lang, QLatin1String(source));
            for (int i = 0; i < checks.size(); ++i)
                if (qstrcmp(source, "pandoc") != 0 || pandocCarries(checks[i].kind))
                    QTest::addRow("%s: %s", qPrintable(file), qPrintable(checks[i].line)) << file << lang << i;
        }
    }
}

void TestRichViewInterop::read()
{
    QFETCH(QString, file);
    QFETCH(QString, lang);
    QFETCH(int, check);
    QString error;
    const RVDocument doc = readRtf(interopFile(file), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Check c = checklist(lang)[check];
    QString why;
    const bool ok = holds(doc, c, &why);
    // section('-', 1) turns "cs-lo.rtf" into "lo.rtf", so both languages add to one score per
    // source.
    Score &s = scores()[QStringLiteral("read ") + file.section('-', 1)];
    ++s.total;
    s.passed += ok;
    QVERIFY2(ok, qPrintable(why));
}

// One row per direction, language and check. The html rows leave out the kinds HTML does not
// carry.
void TestRichViewInterop::throughLibreOffice_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("check");
    for (const char *direction : {"rtf", "html", "lo"})
        for (const QString &lang : kLangs) {
            const QList<Check> checks = checklist(lang);
            for (int i = 0; i < checks.size(); ++i)
                if (qstrcmp(direction, "html") != 0 || htmlCarries(checks[i].kind))
                    QTest::addRow("%s %s: %s", direction, qPrintable(lang), qPrintable(checks[i].line))
                        << QString::fromLatin1(direction) << lang << i;
        }
}

void TestRichViewInterop::throughLibreOffice()
{
    // Skips when soffice was not found. m_notConverted then holds the reason.
    if (!m_converted)
        QSKIP(qPrintable(m_notConverted));
    QFETCH(QString, direction);
    QFETCH(QString, lang);
    QFETCH(int, check);
    QString error;
    const RVDocument doc = readRtf(m_dir.filePath(QStringLiteral("out/%1-%2.rtf").arg(direction, lang)), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Check c = checklist(lang)[check];
    // Through HTML, a note comes back as text in the notes section, so a note check becomes a text
    // check on the note's text.
    if (direction == QLatin1String("html") && c.kind.endsWith(QLatin1String("note")))
        c.kind = QStringLiteral("text"); // a note's text in the notes section
    QString why;
    const bool ok = holds(doc, c, &why);
    Score &s = scores()[direction + QStringLiteral(" through LibreOffice")];
    ++s.total;
    s.passed += ok;
    QVERIFY2(ok, qPrintable(why));
}

// Each row is a regular expression that must match our HTML of the Czech reference. [^>]* and
// [^"]* let the attributes vary.
void TestRichViewInterop::html_data()
{
    QTest::addColumn<QString>("markup");
    QTest::newRow("title") << "<title>Zpráva 7</title>";
    QTest::newRow("heading 1") << "<h1 style=\"[^\"]*\">Příliš žluťoučký kůň</h1>";
    QTest::newRow("heading 2") << "<h2 style=\"[^\"]*\">Seznamy</h2>";
    QTest::newRow("bold") << "<b><span[^>]*>tučným slovem</span></b>";
    QTest::newRow("italic") << "<i><span[^>]*>kurzívou</span></i>";
    QTest::newRow("superscript") << "m</span><sup><span[^>]*>2</span></sup>";
    QTest::newRow("subscript") << "H</span><sub><span[^>]*>2</span></sub>";
    QTest::newRow("nested bullets") << "<ul>\\s*<li><span[^>]*>První odrážka</span>\\s*<ul>\\s*<li><span[^>]*>Vnořená odrážka";
    QTest::newRow("numbered, lettered inside") << "<ol type=\"1\">\\s*<li><span[^>]*>První bod</span>\\s*<ol type=\"a\">";
    QTest::newRow("merged cells") << "<td colspan=\"2\"[^>]*>.*Sloučeno vodorovně.*<td rowspan=\"2\"";
    QTest::newRow("note mark links to its note") << "<sup><a href=\"#footnote1\" id=\"footnote1-ref\">1</a></sup>";
    QTest::newRow("note links back to its mark") << "<div id=\"footnote1\"><a href=\"#footnote1-ref\">1</a>.*Poznámka pod čarou.";
    QTest::newRow("endnote apart") << "<section class=\"endnotes\">.*<div id=\"endnote1\">.*Vysvětlivka na konci.";
    QTest::newRow("internal link") << "<a href=\"#kotva\">";
    QTest::newRow("its anchor") << "Text před záložkou</span><a name=\"kotva\"></a>";
}

// Our HTML of what we read from LibreOffice's RTF says what each part is.
void TestRichViewInterop::html()
{
    QFETCH(QString, markup);
    QString error;
    const RVDocument doc = readRtf(interopFile(QStringLiteral("cs-lo.rtf")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // With default options below, the title row expects this file's base name, "Zpráva 7", as the
    // title.
    const QString path = m_dir.filePath(QStringLiteral("Zpráva 7.html"));
    QVERIFY2(RVHtmlExport::exportFile(doc, path, {}, &error), qPrintable(error));
    const QString html = QString::fromUtf8(readFile(path));
    // DotMatchesEverythingOption lets .* cross line breaks in the patterns that span several
    // elements.
    const QRegularExpression re(markup, QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(re.match(html).hasMatch(), qPrintable(html));
    // Neither a typed bullet with a tab nor a tab character reference may appear: markers must
    // come from list markup.
    QVERIFY(!html.contains(QStringLiteral("•\t")) && !html.contains(QStringLiteral("&#9;")));
}

// The PDF's text as pdftotext extracts it, page by page.
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    // Extracts UTF-8 text to standard output; the exit status is not checked.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // Pages are split on form feeds. Since pdftotext ends each page with one, the trailing empty
    // piece is dropped, and empty output gives an empty list.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Every object the cross-reference table names is where it says.
bool xrefPointsAtObjects(const QByteArray &pdf)
{
    // The offset is read from the first line of the 24 bytes after the last "startxref"; the 9
    // skips the keyword.
    const qsizetype at = pdf.lastIndexOf("startxref");
    const qsizetype xref = pdf.mid(at + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong();
    QList<QByteArray> lines = pdf.mid(xref).split('\n');
    if (lines.size() < 3 || lines[0].trimmed() != "xref")
        return false;
    // Only the first subsection is read, from its header "first count". Its entries start after
    // the "xref" line and this header line, each followed by one '\n'.
    const QList<QByteArray> head = lines[1].simplified().split(' ');
    const qsizetype entries = xref + lines[0].size() + 1 + lines[1].size() + 1;
    for (int i = 0; i < head.value(1).toInt(); ++i) {
        // Each entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, 'n'
        // or 'f' at index 17, and the line end. Only 'n' entries are checked.
        const QByteArray entry = pdf.mid(entries + 20 * i, 20);
        const int number = head.value(0).toInt() + i;
        // The bytes at the offset must begin "<number> 0 obj". For head "0 12", entry 5 must point
        // at "5 0 obj".
        if (entry.at(17) == 'n' && !pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(number) + " 0 obj"))
            return false;
    }
    return true;
}

QString writePdf(const RVDocument &doc, const QString &path, int *pageCount = nullptr)
{
    // Lays out once, so the page count returned is that of the layout the PDF is printed from.
    const RVPagedText text(doc);
    if (pageCount)
        *pageCount = text.pageCount();
    QString error;
    // Returns an empty string on success, so QCOMPARE with QString() shows the error text on
    // failure.
    return RVPrinter::exportPdf(text, path, QStringLiteral("Test"), &error) ? QString() : error;
}

void TestRichViewInterop::pdf_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("check");
    for (const QString &lang : kLangs) {
        const QList<Check> checks = checklist(lang);
        // Only kinds whose result shows in the extracted text get a PDF row.
        for (int i = 0; i < checks.size(); ++i)
            if (QStringList{"heading", "bold", "italic", "text", "list", "cell", "colspan", "rowspan", "footnote",
                            "endnote", "header", "pagefields", "link"}
                    .contains(checks[i].kind))
                QTest::addRow("%s: %s", qPrintable(lang), qPrintable(checks[i].line)) << lang << i;
        // Negative indices mark the two rows not taken from the checklist: -1 for fonts, -2 for
        // the link.
        QTest::addRow("%s: fonts embedded as subsets", qPrintable(lang)) << lang << -1;
        QTest::addRow("%s: internal link jumps to its bookmark", qPrintable(lang)) << lang << -2;
    }
}

// Our PDF of what we read from LibreOffice's RTF: its text can be found and copied.
void TestRichViewInterop::pdf()
{
    if (!haveTool("pdftotext") || !haveTool("pdffonts"))
        QSKIP("poppler-utils (pdftotext, pdffonts) are not installed");
    QFETCH(QString, lang);
    QFETCH(int, check);
    QString error;
    const RVDocument doc = readRtf(interopFile(lang + QStringLiteral("-lo.rtf")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString path = m_dir.filePath(lang + QStringLiteral(".pdf"));
    // The PDF is written once per language and reused by the later rows in the same directory.
    if (!QFile::exists(path))
        QCOMPARE(writePdf(doc, path), QString());
    bool ok = false;
    QString why;
    if (check == -2) {
        // The link goes to a destination of that name on the bookmark's page (the first).
        const QByteArray pdf = readFile(path);
        // Captures the first reference in the /Kids array, the first page object.
        static const QRegularExpression firstPage(QStringLiteral("/Kids\\s*\\[\\s*(\\d+ 0 R)"));
        const QString kid = firstPage.match(QString::fromLatin1(pdf)).captured(1);
        // The link must be a GoTo to the named destination kotva. /Dests must map kotva to that
        // first page with /XYZ 0. The bytes are matched exactly, including the newline before /D.
        ok = pdf.contains("/S /GoTo\n/D /kotva") && !kid.isEmpty()
            && pdf.contains("/kotva [" + kid.toLatin1() + " /XYZ 0 ") && xrefPointsAtObjects(pdf);
        why = QString::fromLatin1(pdf.mid(pdf.indexOf("/Dests"), 200));
    } else if (check < 0) {
        QProcess p;
        p.start(QStringLiteral("pdffonts"), {path});
        p.waitForFinished(60000);
        // Skips pdffonts' two header lines. Every font row must have a six-capital subset prefix
        // and "yes" for embedded, subset and Unicode map. An empty font list fails.
        const QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
        ok = !rows.isEmpty() && xrefPointsAtObjects(readFile(path));
        static const QRegularExpression embeddedSubset(QStringLiteral("^[A-Z]{6}\\+\\S+ .* yes +yes +yes +\\d+ +\\d+\\s*$"));
        for (const QString &row : rows) // name type encoding emb sub uni object
            ok &= embeddedSubset.match(row).hasMatch();
        why = rows.join('\n');
    } else {
        const Check c = checklist(lang)[check];
        const QStringList text = pdfPages(path);
        const QString all = text.join('\n');
        if (c.kind == QLatin1String("pagefields")) {
            // Each page's footer counts its own page of all of them.
            ok = !text.isEmpty();
            for (int i = 0; i < text.size(); ++i)
                ok &= text[i].contains(QStringLiteral("%1 %2 z %3").arg(c.args.value(0)).arg(i + 1).arg(text.size()));
        } else {
            // Spaces and newlines are removed from both sides, so wrapping in the PDF does not
            // matter. Soft hyphens are removed from the expected text only, so they are not
            // required in the extracted text.
            ok = QString(all).remove('\n').remove(' ').contains(QString(c.args.value(0)).remove(' ').remove(QChar(0xAD)));
        }
        why = all;
    }
    Score &s = scores()[QStringLiteral("pdf")];
    ++s.total;
    s.passed += ok;
    QVERIFY2(ok, qPrintable(why));
}

// Lines around page breaks once only, so a search finds each once.
void TestRichViewInterop::pdf_textLayerHoldsEachLineOnce()
{
    if (!haveTool("pdftotext"))
        QSKIP("poppler-utils (pdftotext) are not installed");
    RVDocument doc;
    // Every third paragraph uses a 13.5-point style and every second one gets space before, after
    // and line spacing of 115.
    RVTextStyle big = doc.style().textStyle(0);
    big.sizePt = 13.5;
    // Returns the index of an equal style, adding one when none exists.
    const int bigStyle = doc.style().findOrAddTextStyle(big);
    RVParaStyle spaced = doc.style().paraStyle(0);
    spaced.spaceBefore = spaced.spaceAfter = 120;
    spaced.lineSpacing = 115;
    const int spacedPara = doc.style().findOrAddParaStyle(spaced);
    // Paragraphs of one to several lines, every word its own.
    for (int i = 1; i <= 300; ++i) {
        // Every word is unique ("Řádek<i>:" and "s<i>k<k>"), so any line that shows up twice in
        // the extraction is a repeated line.
        QString text = QStringLiteral("Řádek%1:").arg(i);
        for (int k = 0; k < 4 + i % 37; ++k)
            text += QStringLiteral(" s%1k%2").arg(i).arg(k);
        doc.addText(text, i % 3 ? 0 : bigStyle, i % 2 ? 0 : spacedPara);
    }
    const QString path = m_dir.filePath(QStringLiteral("lines.pdf"));
    int pages = 0;
    QCOMPARE(writePdf(doc, path, &pages), QString());
    // More than ten pages, so there are many page breaks to cross.
    QVERIFY(pages > 10);
    const QStringList text = pdfPages(path);
    // pdftotext must give one page of text per laid-out page.
    QCOMPARE(text.size(), pages);
    QStringList words = text.join(' ').split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList lines = text.join('\n').split('\n', Qt::SkipEmptyParts);
    // Sorting brings equal lines next to each other for the check below.
    lines.sort();
    for (qsizetype i = 1; i < lines.size(); ++i)
        QVERIFY2(lines[i] != lines[i - 1], qPrintable(QStringLiteral("twice: ") + lines[i]));
    int expected = 0;
    // Paragraph i has its label plus 4 + i % 37 words, so between 5 and 41. For i = 36, that is 1
    // + 4 + 36 = 41.
    for (int i = 1; i <= 300; ++i)
        expected += 1 + 4 + i % 37;
    QCOMPARE(words.size(), expected);
}

// Two levels of one list, as word processors write them.
const char kNestedList[] = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}
{\*\listtable{\list\listtemplateid1
{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}
{\listlevel\levelnfc4\levelstartat1{\leveltext\'02\'01.;}{\levelnumbers\'01;}\fi-360\li1440}\listid7}}
{\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}}
\pard\ls1\ilvl0 Jedna\par
\pard\ls1\ilvl1 Jedna A\par
\pard\ls1\ilvl1 Jedna B\par
\pard Mezi nimi\par
\pard\ls1\ilvl0 Dva\par
\pard\ls1\ilvl1 Dva A\par
\pard\ls1\ilvl0 T\u345\'3fi\par
})";

// One row for each output a document goes to.
void outputRows(std::initializer_list<const char *> outputs)
{
    // Adds an "output" column with one row per output, named after it.
    QTest::addColumn<QString>("output");
    for (const char *output : outputs)
        QTest::newRow(output) << QString::fromLatin1(output);
}

void TestRichViewInterop::listLevelsCountAgainUnderEachItem_data()
{
    outputRows({"view", "rtf", "rtf through LibreOffice", "pdf"});
}

// A second level counts from its start again under each item of the first.
void TestRichViewInterop::listLevelsCountAgainUnderEachItem()
{
    QFETCH(QString, output);
    RVDocument doc;
    QString error;
    QVERIFY2(RVRtfReader::read(kNestedList, doc, &error), qPrintable(error));
    // levelnfc0 numbers with digits and levelnfc4 with lower-case letters. "Mezi nimi" is in no
    // list, yet "Dva" continues at 2, and each second level starts again at a.
    QStringList want = {"1. Jedna", "a. Jedna A", "b. Jedna B", "2. Dva", "a. Dva A", "3. Tři"};
    QStringList got;
    // Matches a line made of one word character and a dot, then the item's text. So "Mezi nimi"
    // and other lines are passed over.
    static const QRegularExpression item(QStringLiteral("^\\s*(\\w\\.)\\s+(\\w.*\\S)\\s*$"));
    const auto items = [&](const QString &text) {
        for (const QString &line : text.split('\n'))
            if (const auto m = item.match(line); m.hasMatch())
                got << m.captured(1) + ' ' + m.captured(2);
    };
    // Blocks of the laid-out document that belong to a QTextList. itemText gives the marker the
    // list computes for that block.
    if (output == QLatin1String("view")) {
        const RVPagedText text(doc);
        for (QTextBlock b = text.textDocument()->begin(); b.isValid(); b = b.next())
            if (b.textList())
                got << b.textList()->itemText(b) + ' ' + b.text();
    } else if (output == QLatin1String("pdf")) {
        if (!haveTool("pdftotext"))
            QSKIP("poppler-utils (pdftotext) are not installed");
        const QString path = m_dir.filePath(QStringLiteral("list.pdf"));
        QCOMPARE(writePdf(doc, path), QString());
        items(pdfPages(path).join('\n'));
    } else {
        const QByteArray rtf = RVRtfWriter::write(doc);
        if (output == QLatin1String("rtf")) {
            // The markers written for readers without lists, in order.
            static const QRegularExpression marker(QStringLiteral("\\{\\\\listtext\\\\pard\\\\plain ([^\\\\]*)\\\\tab\\}"));
            for (auto it = marker.globalMatch(QString::fromLatin1(rtf)); it.hasNext();)
                got << it.next().captured(1);
            for (QString &w : want)
                w = w.section(' ', 0, 0);
        } else {
            if (!haveTool("soffice"))
                QSKIP("LibreOffice (soffice) is not installed");
            // LibreOffice numbers the list itself in its text export.
            const QString in = m_dir.filePath(QStringLiteral("list.rtf"));
            QVERIFY(writeFile(in, rtf));
            QVERIFY(soffice({in}, m_dir.filePath(QStringLiteral("txt")), m_dir.filePath(QStringLiteral("profile")), {},
                            QStringLiteral("txt:Text (encoded):UTF8")));
            // LibreOffice's text export writes the numbers itself into txt/list.txt.
            items(QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("txt/list.txt")))));
        }
    }
    QCOMPARE(got, want);
}

// A cell whose four sides differ (red 2.25 pt, none, blue 0.75 pt, green 1.5 pt)
// beside one with the table's thin black lines.
const char kSidesRtf[] = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}
{\colortbl;\red0\green0\blue0;\red255\green0\blue0;\red0\green0\blue255;\red0\green255\blue0;}
\trowd\clbrdrt\brdrs\brdrw45\brdrcf2\clbrdrl\brdrnone\clbrdrb\brdrs\brdrw15\brdrcf3\clbrdrr\brdrs\brdrw30\brdrcf4\cellx3000
\clbrdrt\brdrs\brdrw15\brdrcf1\clbrdrl\brdrs\brdrw15\brdrcf1\clbrdrb\brdrs\brdrw15\brdrcf1\clbrdrr\brdrs\brdrw15\brdrcf1\cellx6000
\pard\intbl Strany\cell\pard\intbl Tabulka\cell\row
\pard Konec\par
})";

void TestRichViewInterop::cellSidesKeepTheirOwnLines_data()
{
    // One row per place the border lines go to and are read back from.
    outputRows({"read", "stored body", "view", "rtf", "rtf through LibreOffice", "html", "pdf"});
}

void TestRichViewInterop::cellSidesKeepTheirOwnLines()
{
    QFETCH(QString, output);
    RVDocument doc;
    QString error;
    QVERIFY2(RVRtfReader::read(kSidesRtf, doc, &error), qPrintable(error));
    // Pixels and colour of each side: left, top, right, bottom.
    const QList<RVCellLine> want = {{0, Qt::black}, {3, Qt::red}, {2, Qt::green}, {1, Qt::blue}};
    QList<RVCellLine> got;
    const auto linesOf = [&](const RVDocument &d) {
        for (const RVItem &it : d.items())
            if (it.table) {
                for (const RVCellSide side : kCellSides) {
                    RVCellLine line = cellLine(*it.table, it.table->cell(0, 0), side);
                    if (line.width == 0)
                        line.color = Qt::black; // no line has no colour
                    got << line;
                }
                // The second cell's left side is its own 1 px black line, not the first cell's
                // green right side.
                QCOMPARE(cellLine(*it.table, it.table->cell(0, 1), rvcsLeft), (RVCellLine{1, Qt::black}));
                // Only the first table is read.
                return;
            }
        QFAIL("no table");
    };
    if (output == QLatin1String("read")) {
        linesOf(doc);
    } else if (output == QLatin1String("stored body")) {
        RVDocument back;
        // Saving and loading the body must report Loaded before the lines are compared.
        QCOMPARE(int(RVBodyFormat::load(RVBodyFormat::save(doc), back)), int(RVBodyFormat::LoadStatus::Loaded));
        linesOf(back);
    } else if (output == QLatin1String("view")) {
        const RVPagedText text(doc);
        QTextTable *table = nullptr;
        // The first child frame that is a QTextTable.
        for (QTextFrame *f : text.textDocument()->rootFrame()->childFrames())
            if (!table)
                table = qobject_cast<QTextTable *>(f);
        QVERIFY(table);
        const QTextTableCellFormat f = table->cellAt(0, 0).format().toTableCellFormat();
        const auto side = [](qreal width, const QBrush &brush) {
            // The width is cut to whole pixels.
            return RVCellLine{int(width), width > 0 ? brush.color() : QColor(Qt::black)};
        };
        got << side(f.leftBorder(), f.leftBorderBrush()) << side(f.topBorder(), f.topBorderBrush())
            << side(f.rightBorder(), f.rightBorderBrush()) << side(f.bottomBorder(), f.bottomBorderBrush());
    } else if (output == QLatin1String("html")) {
        const QString path = m_dir.filePath(QStringLiteral("sides.html"));
        QVERIFY2(RVHtmlExport::exportFile(doc, path, {}, &error), qPrintable(error));
        const QString html = QString::fromUtf8(readFile(path));
        // CSS lists the sides top, right, bottom, left, and the lineless left side must be written
        // as none.
        QVERIFY2(html.contains(QStringLiteral("border-top:3px solid #ff0000;border-right:2px solid #00ff00;"
                                              "border-bottom:1px solid #0000ff;border-left:none;")),
                 qPrintable(html));
        return;
    } else if (output == QLatin1String("pdf")) {
        if (!haveTool("pdftoppm"))
            QSKIP("poppler-utils (pdftoppm) are not installed");
        const QString path = m_dir.filePath(QStringLiteral("sides.pdf"));
        QCOMPARE(writePdf(doc, path), QString());
        QProcess p;
        // Renders at 96 dpi. -singlefile writes sides.png without a page number.
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), path, m_dir.filePath(QStringLiteral("sides"))});
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
        const QImage page(m_dir.filePath(QStringLiteral("sides.png")));
        QVERIFY(!page.isNull());
        // Each side's colour is drawn, as a line as long as the cell.
        for (const QColor &c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            int count = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const QColor px = page.pixelColor(x, y);
                    // A pixel counts when the sum of its channel differences from the colour is
                    // below 90. More than ten such pixels are needed per colour.
                    count += std::abs(px.red() - c.red()) + std::abs(px.green() - c.green()) + std::abs(px.blue() - c.blue()) < 90;
                }
            QVERIFY2(count > 10, qPrintable(c.name()));
        }
        return;
    } else {
        RVDocument back;
        QByteArray rtf = RVRtfWriter::write(doc);
        // This row reads LibreOffice's RTF back; the plain rtf row reads our own.
        if (output == QLatin1String("rtf through LibreOffice")) {
            if (!haveTool("soffice"))
                QSKIP("LibreOffice (soffice) is not installed");
            const QString in = m_dir.filePath(QStringLiteral("sides.rtf"));
            QVERIFY(writeFile(in, rtf));
            const QString out = m_dir.filePath(QStringLiteral("sides-out"));
            QVERIFY(soffice({in}, out, m_dir.filePath(QStringLiteral("profile"))));
            rtf = readFile(out + QStringLiteral("/sides.rtf"));
        }
        // Both rtf rows read the result back and take the lines from it.
        QVERIFY2(RVRtfReader::read(rtf, back, &error), qPrintable(error));
        linesOf(back);
    }
    QCOMPARE(got, want);
}

// Space after 20 pt then before 10 pt; before 30 pt alone.
const char kSpacedRtf[] = R"({\rtf1\ansi\deff0{\fonttbl{\f0 DejaVu Sans;}}
\paperw11906\paperh16838\margl1134\margr1134\margt1134\margb1134
\pard\plain\f0\fs22 Alfa\par
\pard\plain\f0\fs22 Beta\par
\pard\plain\f0\fs22\sa400 Gama\par
\pard\plain\f0\fs22\sb200 Delta\par
\pard\plain\f0\fs22 Epsilon\par
\pard\plain\f0\fs22\sb600 Zeta\par
})";

// The top and bottom of each word of a PDF, by word, in points.
QHash<QString, std::pair<double, double>> wordBoxes(const QString &pdf)
{
    QProcess p;
    // -bbox writes each word as an element with yMin and yMax, in points from the top of the page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QHash<QString, std::pair<double, double>> boxes;
    static const QRegularExpression word(QStringLiteral("<word [^>]*yMin=\"([\\d.]+)\"[^>]*yMax=\"([\\d.]+)\">([^<]+)</word>"));
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        // Keyed by the word's text, so a repeated word keeps only its last box.
        boxes.insert(m.captured(3), {m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return boxes;
}

void TestRichViewInterop::spaceBetweenParagraphsAddsUp_data()
{
    // The same RTF laid out by our PDF export and by LibreOffice's.
    outputRows({"ours", "LibreOffice, for reference"});
}

// The space between two paragraphs is the one's space after plus the other's
// space before, as LibreOffice and Word lay them out.
void TestRichViewInterop::spaceBetweenParagraphsAddsUp()
{
    QFETCH(QString, output);
    if (!haveTool("pdftotext"))
        QSKIP("poppler-utils (pdftotext) are not installed");
    QString pdf = m_dir.filePath(QStringLiteral("spaced.pdf"));
    if (output == QLatin1String("ours")) {
        RVDocument doc;
        QString error;
        QVERIFY2(RVRtfReader::read(kSpacedRtf, doc, &error), qPrintable(error));
        QCOMPARE(writePdf(doc, pdf), QString());
    } else {
        if (!haveTool("soffice"))
            QSKIP("LibreOffice (soffice) is not installed");
        const QString rtf = m_dir.filePath(QStringLiteral("spaced.rtf"));
        QVERIFY(writeFile(rtf, kSpacedRtf));
        QVERIFY(soffice({rtf}, m_dir.filePath(QStringLiteral("lo")), m_dir.filePath(QStringLiteral("profile")), {},
                        QStringLiteral("pdf")));
        // LibreOffice writes lo/spaced.pdf, which is then measured like ours.
        pdf = m_dir.filePath(QStringLiteral("lo/spaced.pdf"));
    }
    QHash<QString, double> top;
    for (const auto &[word, box] : wordBoxes(pdf).asKeyValueRange())
        top.insert(word, box.first);
    // Exactly the six words of the RTF, each once.
    QCOMPARE(top.size(), 6);
    // Alfa and Beta have no space between them, so their distance is the plain line pitch.
    const double pitch = top["Beta"] - top["Alfa"];
    // sa400 is 20 pt after Gama and sb200 is 10 pt before Delta, so their gap must exceed the
    // pitch by 30 pt, within half a point.
    QVERIFY2(std::abs(top["Delta"] - top["Gama"] - pitch - 30) < 0.5, qPrintable(QString::number(top["Delta"] - top["Gama"] - pitch)));
    // sb600 alone is 30 pt before Zeta, so the gap must grow by the same 30 pt.
    QVERIFY2(std::abs(top["Zeta"] - top["Epsilon"] - pitch - 30) < 0.5, qPrintable(QString::number(top["Zeta"] - top["Epsilon"] - pitch)));
}

// Sizes the screen's 96 dpi rounds (8, 10, 11, 13 pt) beside one it keeps
// (12 pt), and characters outside the basic plane: an emoji, mathematical letters.
const char kSizesRtf[] = R"({\rtf1\ansi\deff0{\fonttbl{\f0 DejaVu Sans;}{\f1 Symbola;}{\f2 DejaVu Math TeX Gyre;}}
\pard\plain\f0\fs24 Dvanact\par
\pard\plain\f0\fs16 Osm\par
\pard\plain\f0\fs20 Deset\par
\pard\plain\f0\fs22 Jedenact\par
\pard\plain\f0\fs26 Trinact\par
\pard\plain\f0\fs22 Smajlik {\f1 \u-10179\'3f\u-8704\'3f} a {\f2 \u-10187\'3f\u-9216\'3f\u-10187\'3f\u-9215\'3f} konec\par
})";

void TestRichViewInterop::pdfSizesAndCharactersAreExact_data()
{
    // One row for the direct export and one for printing through a QPrinter set to PDF.
    outputRows({"export", "print to PDF"});
}

// Each size in the PDF is the document's, to a hundredth of a point, and every
// character can be copied from its text.
void TestRichViewInterop::pdfSizesAndCharactersAreExact()
{
    QFETCH(QString, output);
    if (!haveTool("pdftotext"))
        QSKIP("poppler-utils (pdftotext) are not installed");
    RVDocument doc;
    QString error;
    QVERIFY2(RVRtfReader::read(kSizesRtf, doc, &error), qPrintable(error));
    // One layout serves both rows, and the extracted page count must match it.
    const RVPagedText text(doc);
    const QString pdf = m_dir.filePath(output + QStringLiteral(".pdf"));
    if (output == QLatin1String("export")) {
        QVERIFY2(RVPrinter::exportPdf(text, pdf, QStringLiteral("Test"), &error), qPrintable(error));
    } else {
        // HighResolution makes the printer's resolution the one the PDF is printed at.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QVERIFY2(RVPrinter::print(text, printer, QStringLiteral("Test"), &error), qPrintable(error));
    }
    // The cross-reference table must be sound in either output.
    QVERIFY(xrefPointsAtObjects(readFile(pdf)));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), text.pageCount());
    // simplified makes line breaks and runs of spaces irrelevant. The characters outside the basic
    // plane must come out as written.
    QVERIFY2(pages.join(' ').simplified().contains(QStringLiteral("Smajlik 😀 a 𝐀𝐁 konec")), qPrintable(pages.join(' ')));
    // A word's box is as high as its size (times the font's own height).
    QHash<QString, double> height;
    for (const auto &[word, box] : wordBoxes(pdf).asKeyValueRange())
        height.insert(word, box.second - box.first);
    // Heights are taken relative to the 12-point word, so the font's own height factor cancels. An
    // 8-point word's box must be 8/12 of this one's, within 0.01 pt.
    const double twelve = height.value(QStringLiteral("Dvanact"));
    QVERIFY(twelve > 0);
    for (const auto &[name, points] : {std::pair{"Osm", 8.0}, {"Deset", 10.0}, {"Jedenact", 11.0}, {"Trinact", 13.0}})
        QVERIFY2(std::abs(height.value(QLatin1String(name)) / twelve * 12 - points) < 0.01,
                 qPrintable(QStringLiteral("%1: %2 pt").arg(QLatin1String(name)).arg(height.value(QLatin1String(name)) / twelve * 12)));
}

void TestRichViewInterop::cleanupTestCase()
{
    // Prints "score <name>: <passed> of <total>" for each key, in the map's key order.
    for (auto it = scores().cbegin(); it != scores().cend(); ++it)
        qInfo("score %s: %d of %d", qPrintable(it.key()), it->passed, it->total);
}

// Creates the application and runs every slot of TestRichViewInterop.
QTEST_MAIN(TestRichViewInterop)
#include "tst_richview_interop.moc"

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
#include "platform/richview/RVHtmlExport.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVRtfReader.h"
#include "platform/richview/RVRtfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString interopFile(const QString &name) { return QStringLiteral(VELMAR_INTEROP_DIR "/") + name; }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Check {
    QString kind;
    QStringList args;
    QString line;
};

QList<Check> checklist(const QString &lang)
{
    QList<Check> out;
    const QStringList lines = QString::fromUtf8(readAll(interopFile(lang + QStringLiteral(".checklist")))).split('\n');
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
    QList<const RVItem *> items;
    QString text;
};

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

const Para *paragraph(const QList<Para> &paras, const QString &text)
{
    for (const Para &p : paras)
        if (p.text.trimmed() == text)
            return &p;
    return nullptr;
}

QList<const RVItem *> allItems(const RVDocument &doc)
{
    QList<const RVItem *> out;
    for (const Para &p : allParagraphs(doc))
        out += p.items;
    return out;
}

QString levelText(const RVItemList &items)
{
    QString t;
    for (const Para &p : [&] { QList<Para> ps; paragraphs(items, ps); return ps; }())
        t += p.text + '\n';
    return t;
}

const RVTableCell *cellWith(const RVDocument &doc, const QString &text)
{
    for (const RVItem *it : allItems(doc))
        if (it->table)
            for (const RVTableCell &c : it->table->cells)
                if (levelText(c.items).contains(text))
                    return &c;
    return nullptr;
}

// What the model cannot hold yet: these checks are expected to fail.
bool notInModel(const QString &kind)
{
    static const QStringList kinds = {"doubleunderline", "smallcaps", "cellborder", "pagefields", "exactspacing",
                                      "atleastspacing"};
    return kinds.contains(kind);
}

RVListStyle::Kind listKind(const QString &name)
{
    static const QStringList names = {"bullet", "decimal", "loweralpha", "upperalpha", "lowerroman", "upperroman"};
    return RVListStyle::Kind(std::max(0, int(names.indexOf(name))));
}

// Whether the check holds for doc; why says what was found when it does not.
bool holds(const RVDocument &doc, const Check &c, QString *why)
{
    const QList<Para> paras = allParagraphs(doc);
    const RVStyle &style = doc.style();
    const QString a0 = c.args.value(0);
    const auto textItem = [&](const std::function<bool(const RVTextStyle &)> &test) {
        for (const RVItem *it : allItems(doc))
            if (it->isText() && it->text.contains(a0) && test(style.textStyle(it->textStyle)))
                return true;
        return false;
    };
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
    if (notInModel(c.kind))
        return *why = QStringLiteral("the model has no place for it yet"), false;
    if (c.kind == QLatin1String("superscript") || c.kind == QLatin1String("subscript")) {
        const auto want = c.kind == QLatin1String("superscript") ? RVTextStyle::Superscript : RVTextStyle::Subscript;
        for (const RVItem *it : allItems(doc))
            if (it->isText() && it->text == a0 && style.textStyle(it->textStyle).vAlign == want)
                return true;
        return false;
    }
    if (c.kind == QLatin1String("softhyphen") || c.kind == QLatin1String("text")) {
        for (const Para &p : paras)
            if (p.text.contains(a0))
                return true;
        return false;
    }
    if (c.kind == QLatin1String("link")) {
        for (const RVItem *it : allItems(doc))
            if (it->isText() && it->text.contains(a0)) {
                if (style.isJump(it->textStyle) && it->tag == c.args.value(1))
                    return true;
                *why = QStringLiteral("tag \"%1\"").arg(it->tag);
            }
        return false;
    }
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
        const RVParaStyle &ps = style.paraStyle(p->items.first()->paraNo);
        if (ps.listNo < 0 || ps.listNo >= style.listStyles().size())
            return *why = QStringLiteral("not a list"), false;
        const RVListStyle &l = style.listStyles()[ps.listNo];
        if (l.kind != listKind(c.args.value(1)) || ps.listLevel != c.args.value(2).toInt())
            return *why = QStringLiteral("kind %1 level %2").arg(int(l.kind)).arg(ps.listLevel), false;
        return true;
    }
    if (c.kind == QLatin1String("nomarkertext")) {
        static const QRegularExpression marker(QStringLiteral("^(\\t|[•◦▪–-]\\s|\\d+[.)]\\t|[a-z][.)]\\t)"));
        for (const Para &p : paras)
            if (marker.match(p.text).hasMatch())
                return *why = QStringLiteral("\"%1\"").arg(p.text), false;
        return true;
    }
    if (c.kind == QLatin1String("table")) {
        for (const RVItem *it : allItems(doc))
            if (it->table)
                return (it->table->rows == a0.toInt() && it->table->cols == c.args.value(1).toInt())
                    || (*why = QStringLiteral("%1 x %2").arg(it->table->rows).arg(it->table->cols), false);
        return *why = QStringLiteral("no table"), false;
    }
    if (c.kind == QLatin1String("colspan") || c.kind == QLatin1String("rowspan") || c.kind == QLatin1String("cell")) {
        const RVTableCell *cell = cellWith(doc, a0);
        if (!cell)
            return *why = QStringLiteral("no such cell"), false;
        if (c.kind == QLatin1String("colspan"))
            return cell->colSpan == c.args.value(1).toInt() || (*why = QString::number(cell->colSpan), false);
        if (c.kind == QLatin1String("rowspan"))
            return cell->rowSpan == c.args.value(1).toInt() || (*why = QString::number(cell->rowSpan), false);
        return true;
    }
    if (c.kind == QLatin1String("picture")) { // the n-th picture, of this size, that can be shown
        int n = 0;
        for (const RVItem *it : allItems(doc))
            if (it->picture && ++n == a0.toInt())
                return (std::abs(it->picture->width - c.args.value(1).toInt()) <= 2
                        && std::abs(it->picture->height - c.args.value(2).toInt()) <= 2
                        && !QImage::fromData(it->picture->data).isNull())
                    || (*why = QStringLiteral("%1 x %2").arg(it->picture->width).arg(it->picture->height), false);
        return *why = QStringLiteral("%1 pictures").arg(n), false;
    }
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
    if (c.kind == QLatin1String("pagebreak")) {
        const Para *p = paragraph(paras, a0);
        return (p && p->items.first()->pageBreakBefore) || (*why = QStringLiteral("no page break"), false);
    }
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
bool htmlCarries(const QString &kind)
{
    static const QStringList kinds = {"header", "pagefields", "pagebreak", "paper", "margins"};
    return !kinds.contains(kind);
}

// What pandoc's RTF writer carries at all: the other checks do not apply to its files.
bool pandocCarries(const QString &kind)
{
    static const QStringList kinds = {"heading", "bold", "italic", "smallcaps", "softhyphen", "superscript",
                                      "subscript", "link", "table", "cell", "picture", "text"};
    return kinds.contains(kind);
}

struct Score {
    int passed = 0, total = 0;
};
QMap<QString, Score> &scores()
{
    static QMap<QString, Score> s;
    return s;
}

bool haveTool(const char *name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

// LibreOffice converts every file to RTF in outDir, with a profile of its own.
bool soffice(const QStringList &files, const QString &outDir, const QString &profile, const QStringList &extra = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"), QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                                    QStringLiteral("--headless")}
                                           + extra + QStringList{QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                                                                 QStringLiteral("--outdir"), outDir}
                                           + files);
    return p.waitForFinished(180000) && p.exitCode() == 0;
}

RVDocument readRtf(const QString &path, QString *error)
{
    RVDocument doc;
    if (!RVRtfReader::read(readAll(path), doc, error))
        doc.clear();
    return doc;
}

const QStringList kLangs = {QStringLiteral("cs"), QStringLiteral("sk")};
} // namespace

class TestRichViewInterop : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    bool m_converted = false;
    QString m_notConverted;

private Q_SLOTS:
    void initTestCase();
    void read_data();
    void read();
    void throughLibreOffice_data();
    void throughLibreOffice();
    void cleanupTestCase();
};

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
        QVERIFY(writeAll(rtfs.last(), ours));
        rtfs << m_dir.filePath(QStringLiteral("lo-%1.rtf").arg(lang));
        QVERIFY(QFile::copy(interopFile(lang + QStringLiteral("-lo.rtf")), rtfs.last()));
        htmls << m_dir.filePath(QStringLiteral("html-%1.html").arg(lang));
        RVHtmlExport::Options options;
        options.title = lang;
        QVERIFY2(RVHtmlExport::exportFile(doc, htmls.last(), options, &error), qPrintable(error));
    }
    const QString out = m_dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString profile = m_dir.filePath(QStringLiteral("profile"));
    QVERIFY(soffice(rtfs, out, profile));
    QVERIFY(soffice(htmls, out, profile, {QStringLiteral("--infilter=HTML (StarWriter)")}));
    m_converted = true;
}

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
    Score &s = scores()[QStringLiteral("read ") + file.section('-', 1)];
    ++s.total;
    s.passed += ok;
    if (notInModel(c.kind))
        QEXPECT_FAIL("", "the model has no place for it yet", Continue);
    QVERIFY2(ok, qPrintable(why));
}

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
    if (!m_converted)
        QSKIP(qPrintable(m_notConverted));
    QFETCH(QString, direction);
    QFETCH(QString, lang);
    QFETCH(int, check);
    QString error;
    const RVDocument doc = readRtf(m_dir.filePath(QStringLiteral("out/%1-%2.rtf").arg(direction, lang)), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Check c = checklist(lang)[check];
    if (direction == QLatin1String("html") && c.kind.endsWith(QLatin1String("note")))
        c.kind = QStringLiteral("text"); // a note's text in the notes section
    QString why;
    const bool ok = holds(doc, c, &why);
    Score &s = scores()[direction + QStringLiteral(" through LibreOffice")];
    ++s.total;
    s.passed += ok;
    if (notInModel(c.kind)) // our reader, the measure of every direction, cannot see it either
        QEXPECT_FAIL("", "the model has no place for it yet", Continue);
    QVERIFY2(ok, qPrintable(why));
}

void TestRichViewInterop::cleanupTestCase()
{
    for (auto it = scores().cbegin(); it != scores().cend(); ++it)
        qInfo("score %s: %d of %d", qPrintable(it.key()), it->passed, it->total);
}

QTEST_MAIN(TestRichViewInterop)
#include "tst_richview_interop.moc"

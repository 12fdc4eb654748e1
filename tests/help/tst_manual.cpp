// The user manual: the same chapters in every language, the help viewer's
// contents and search over the HTML the build makes, and the PDF manuals.
#include "lang/Lang_Czech.h"
#include "tools/help/HelpWindow.h"
#include "tools/manual/ManualDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

namespace {

// For example, "cs" gives doc/manual/cs.md under the source directory.
QString source(const QString &lang) { return QStringLiteral(VELMAR_SOURCE_DIR "/doc/manual/%1.md").arg(lang); }

// Returns an empty string when the file cannot be opened, which callers treat as missing; the
// contents are decoded as UTF-8.
QString readText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One Markdown heading: level is the number of leading hashes (1 to 6), and title is the trimmed
// text after the space.
struct Heading {
    int level;
    QString title;
};

QList<Heading> headings(const QString &markdown)
{
    QList<Heading> list;
    // Static, so it is compiled once. MultilineOption makes ^ and $ match at every line, so "##
    // Kapitola" yields level 2 with title "Kapitola". Seven hashes, or hashes without a following
    // space, do not match.
    static const QRegularExpression heading(QStringLiteral("^(#{1,6}) (.+)$"), QRegularExpression::MultilineOption);
    for (const auto &m : heading.globalMatch(markdown))
        list.append({int(m.captured(1).size()), m.captured(2).trimmed()});
    return list;
}

QStringList images(const QString &markdown)
{
    QStringList list;
    // Captures each image target; "![obrázek](images/xx/shot.png)" yields "images/xx/shot.png".
    // The target ends at the first closing parenthesis.
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    for (const auto &m : image.globalMatch(markdown))
        list.append(m.captured(1));
    return list;
}

// Runs pdftotext with its output on stdout. It returns an empty string if the tool fails, takes
// over 60 seconds or exits non-zero, so callers cannot tell a missing PDF from one without text.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each row pairs a language code, used for the Markdown source and image folder, with that
// language's PDF file name.
void addLanguageRows()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("pdf");
    QTest::newRow("Czech") << "cs" << "Velmar.pdf";
    QTest::newRow("Slovak") << "sk" << "Velmar_SK.pdf";
    QTest::newRow("English") << "en" << "Velmar_EN.pdf";
}

} // namespace

// TstManual reads the Markdown sources directly and compares them with what the build put under
// the program folder. Czech is the reference that the other languages must match.
class TstManual : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyLanguageHasTheSameChaptersAndItsOwnScreenshots_data() { addLanguageRows(); }
    void everyLanguageHasTheSameChaptersAndItsOwnScreenshots()
    {
        QFETCH(QString, lang);
        const QString text = readText(source(lang));
        const QString czech = readText(source("cs"));
        QVERIFY(!text.isEmpty());
        // Only levels are compared, since titles are translated; the sizes are checked first so
        // the index loop stays in range.
        const QList<Heading> own = headings(text), reference = headings(czech);
        QCOMPARE(own.size(), reference.size());
        for (int i = 0; i < own.size(); ++i)
            QVERIFY2(own[i].level == reference[i].level, qPrintable(own[i].title + " / " + reference[i].title));
        QCOMPARE(images(text).size(), images(czech).size());
        qint64 bytes = 0;
        for (const QString &image : images(text)) {
            // Each screenshot must come from the language's own images folder, for example
            // images/sk/ for Slovak.
            QVERIFY2(image.startsWith("images/" + lang + "/"), qPrintable(image));
            const QString file = QFileInfo(source(lang)).path() + "/" + image;
            // A null QImage means the file is absent or cannot be decoded.
            QVERIFY2(!QImage(file).isNull(), qPrintable(image + " is missing: run tools/manual/make-screenshots.sh"));
            bytes += QFileInfo(file).size();
            // The help viewer's copy, beside its HTML.
            QVERIFY2(QFileInfo(QStringLiteral(VELMAR_PROGRAM_DIR "/help/%1/%2").arg(lang, image)).isFile(),
                     qPrintable(image + " is not beside the help"));
        }
        // The pictures live in the repository: kept small (make-screenshots.sh stores them with a palette).
        QVERIFY2(bytes < 600 * 1024, qPrintable(QString::number(bytes) + " bytes of screenshots"));
    }

    void pdfManualHoldsEveryChapter_data() { addLanguageRows(); }
    void pdfManualHoldsEveryChapter()
    {
        QFETCH(QString, lang);
        QFETCH(QString, pdf);
        const QString text = pdfText(QStringLiteral(VELMAR_PROGRAM_DIR "/") + pdf);
        QVERIFY2(!text.isEmpty(), qPrintable(pdf + " is missing or unreadable"));
        // NFKC folds compatibility characters into plain letters, and simplified() collapses line
        // breaks, so a title wrapped across lines in the PDF still matches.
        const QString flat = text.normalized(QString::NormalizationForm_KC).simplified(); // ligatures such as "ﬁ" count as their letters
        for (const Heading &h : headings(readText(source(lang))))
            QVERIFY2(flat.contains(h.title), qPrintable(h.title));
        // pdftotext ends each page with a form feed, so at least five of them means at least five
        // pages.
        QVERIFY(text.count(QChar('\f')) >= 5); // pages, not one long sheet
        // Every screenshot is printed in it, not a placeholder.
        QProcess list;
        list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QStringLiteral(VELMAR_PROGRAM_DIR "/") + pdf});
        QVERIFY(list.waitForFinished(60000) && list.exitCode() == 0);
        const QStringList rows = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // pdfimages -list prints two header lines and then one row per embedded image, so the
        // remaining count must equal the number of Markdown images.
        QCOMPARE(rows.size() - 2, images(readText(source(lang))).size()); // after two header lines
    }

    void helpViewerShowsContentsAndFindsSections()
    {
        // Built with the Czech message table, which also supplies the notice shown for missing
        // help.
        HelpWindow help(CzechMessages);
        QVERIFY(help.open(QStringLiteral(VELMAR_PROGRAM_DIR "/help/cs/index.html")));
        const QList<Heading> chapters = headings(readText(source("cs")));
        // The title is the root; the chapters (level 2) are its children, in order.
        QCOMPARE(help.contents()->topLevelItemCount(), 1);
        QTreeWidgetItem *root = help.contents()->topLevelItem(0);
        // The root is the first heading, the manual's title.
        QCOMPARE(root->text(0), chapters.first().title);
        QStringList level2;
        for (const Heading &h : chapters)
            if (h.level == 2)
                level2.append(h.title);
        QCOMPARE(root->childCount(), level2.size());
        for (int i = 0; i < level2.size(); ++i)
            QCOMPARE(root->child(i)->text(0), level2[i]);

        // Every word must be in the section; case does not matter.
        QVERIFY(help.search("TISK").contains("Stránky a tisk"));
        // For a two-word search, every section returned must also appear in each single-word
        // search; the lowercase "esc" shows that case is ignored.
        const QStringList both = help.search("tisk Esc");
        QVERIFY(!both.isEmpty());
        for (const QString &section : both)
            QVERIFY(help.search("tisk").contains(section) && help.search("esc").contains(section));
        QVERIFY(help.search("xyzzy").isEmpty());

        // The first section found is shown with the first word marked.
        help.searchFor("lišta cesty");
        QVERIFY(help.hits()->count() > 0);
        QCOMPARE(help.hits()->item(0)->text(), QString("Lišta cesty"));
        // Lowercased because the marked word keeps its case from the page.
        QCOMPARE(help.browser()->textCursor().selectedText().toLower(), QString("lišta"));
        QCOMPARE(help.browser()->textCursor().block().text(), QString("Lišta cesty"));
        QVERIFY(help.showSection("Soubory nastavení"));
        // A cursor moved past position 0 shows that the browser jumped to the section.
        QVERIFY(help.browser()->textCursor().position() > 0);
        QVERIFY(!help.showSection("no such chapter"));
    }

    void missingHelpFilesAreNamed()
    {
        HelpWindow help(CzechMessages);
        QVERIFY(!help.open("/nonexistent/help/cs/index.html"));
        // The page starts with the Czech missing-help text, built from the same table the window
        // was given.
        QVERIFY(help.browser()->toPlainText().startsWith(QString::fromUtf16(CzechMessages[Help_Missing])));
    }

    void manualToolWritesHtmlWithItsPicturesAndAPdf()
    {
        QTemporaryDir dir;
        // 800 pixels wide, so the HTML must scale it down instead of giving its full width.
        QImage picture(800, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(QDir().mkpath(dir.filePath("src/images/xx")));
        QVERIFY(picture.save(dir.filePath("src/images/xx/shot.png")));
        QFile md(dir.filePath("src/xx.md"));
        QVERIFY(md.open(QIODevice::WriteOnly));
        md.write("# Titul\n\n## Kapitola\n\nŘádek s diakritikou.\n\n![obrázek](images/xx/shot.png)\n");
        md.close();
        // Image paths in the Markdown are resolved relative to the file's folder, where the
        // picture was saved.
        ManualDocument manual(md.fileName());
        QVERIFY2(manual.isValid(), qPrintable(manual.error()));
        QVERIFY(manual.missingImages().isEmpty());
        QVERIFY(manual.writeHtml(dir.filePath("out")));
        QVERIFY(manual.writePdf(dir.filePath("out.pdf")));
        // writeHtml copies each picture, keeping its path relative to the output folder.
        QVERIFY(QFileInfo(dir.filePath("out/images/xx/shot.png")).isFile());
        const QString html = readText(dir.filePath("out/index.html"));
        QVERIFY(html.contains("images/xx/shot.png"));
        // Wider than the page: shown scaled down, not cut off.
        QVERIFY(!html.contains("width=\"800\""));
        QVERIFY(pdfText(dir.filePath("out.pdf")).contains(QString("Řádek s diakritikou.")));
        // A PDF that cannot be written is reported, even where something else has that name.
        QVERIFY(QDir().mkpath(dir.filePath("taken.pdf")));
        QVERIFY(!manual.writePdf(dir.filePath("taken.pdf")));
    }
};

QTEST_MAIN(TstManual)
#include "tst_manual.moc"

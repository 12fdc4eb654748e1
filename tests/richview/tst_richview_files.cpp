/*
 * Tests the richview file layer: HTML export of pictures, anchors, links, rules and table spans,
 * round trips of RTF and body files, the plain-text save and load, and that a failed or stopped
 * load leaves the target document as it was. Each test writes into its own QTemporaryDir, so no
 * file from one test is seen by another. Fixture documents and the readFile and writeFile helpers
 * come from RichViewFixture.
 */
#include "platform/richview/RVFileIO.h"
#include "platform/richview/RVHtmlExport.h"
#include "platform/richview/RVHtmlReader.h"
#include "platform/richview/RVLimits.h"
#include "platform/richview/RVRtfReader.h"
#include "platform/richview/RVRtfWriter.h"
#include "tests/richview/RichViewFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestRichViewFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void html_writesPicturesWithSizesAnchorsAndLinks();
    void html_keepsExistingPicturesWhenNotOverriding();
    void formats_roundTripThroughFiles_data();
    void formats_roundTripThroughFiles();
    void text_followsThePlainTextRules();
    void badRtf_leavesTheDocumentUntouched_data();
    void badRtf_leavesTheDocumentUntouched();
    void stoppedRead_leavesTheDocumentUntouched_data();
    void stoppedRead_leavesTheDocumentUntouched();
    void readers_endWhenAskedToStop();
};

void TestRichViewFiles::html_writesPicturesWithSizesAnchorsAndLinks()
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QString error;
    // Empty braces give the default export options; on failure the error string is printed with
    // the failed check.
    QVERIFY2(RVHtmlExport::exportFile(fixtureDocument(), page, {}, &error), qPrintable(error));
    const QString html = QString::fromUtf8(readFile(page));
    // The picture is written beside the page as img1.jpg, and its tag carries the 24 by 16 size
    // along with an empty alt.
    QVERIFY2(html.contains(QStringLiteral("<img src=\"img1.jpg\" alt=\"\" width=\"24\" height=\"16\">")), qPrintable(html));
    // The exported file holds the fixture's JPEG bytes as they are.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("img1.jpg"))), fixtureJpeg());
    for (const char *name : {"Top", "Pic", "InCell"})
        QVERIFY(html.contains(QStringLiteral("<a name=\"%1\"></a>").arg(QLatin1String(name))));
    QVERIFY(html.contains(QStringLiteral("<a href=\"1:17\\Intro\">")));
    QVERIFY(html.contains(QStringLiteral("<a href=\"http://www.example.cz\">")));
    QVERIFY(html.contains(QStringLiteral("<hr size=\"2\"")));
    // The fixture's table gives exactly two rows in the HTML.
    QCOMPARE(html.count(QStringLiteral("<tr>")), 2);
    // Merged cells keep their spans.
    RVHtmlExport::exportFile(richFixtureDocument(), page, {}, &error);
    QVERIFY(QString::fromUtf8(readFile(page)).contains(QStringLiteral("rowspan=\"2\" colspan=\"2\"")));
}

void TestRichViewFiles::html_keepsExistingPicturesWhenNotOverriding()
{
    QTemporaryDir dir;
    // A file already named img1.jpg, holding "mine", stands where the export would put its first
    // picture.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("img1.jpg")), "mine"));
    RVHtmlExport::Options options;
    options.overrideImages = false;
    QVERIFY(RVHtmlExport::exportFile(fixtureDocument(), dir.filePath(QStringLiteral("p.html")), options));
    // With overrideImages false the existing file keeps its bytes, and the test expects the
    // picture under the next name, img2.jpg.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("img1.jpg"))), QByteArray("mine"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("img2.jpg"))), fixtureJpeg());
}

void TestRichViewFiles::formats_roundTripThroughFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("rtf") << "doc.rtf";
    QTest::newRow("rvf") << "doc.rvf";
}

void TestRichViewFiles::formats_roundTripThroughFiles()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    const RVDocument doc = richFixtureDocument();
    QString error;
    // The format is taken from the file name of each data row, so one test body covers both rtf
    // and rvf.
    QVERIFY2(RVFileIO::save(doc, file, RVFileIO::formatOf(file), &error), qPrintable(error));
    RVDocument back;
    QVERIFY2(RVFileIO::load(file, back, &error), qPrintable(error));
    // Comparing the saved bodies turns any formatting the file format loses into a byte
    // difference.
    QCOMPARE(back.saveBody(), doc.saveBody());
}

void TestRichViewFiles::text_followsThePlainTextRules()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.txt"));
    const RVDocument doc = fixtureDocument();
    QVERIFY(RVFileIO::save(doc, file, RVFileIO::Format::Text));
    QCOMPARE(QString::fromUtf8(readFile(file)), doc.plainText());
    // The text form carries a line of 80 '=' characters, as plainText gives it.
    QVERIFY(readFile(file).contains(QByteArray(80, '=')));
    RVDocument back;
    QVERIFY(RVFileIO::load(file, back));
    QCOMPARE(back.itemText(0), QStringLiteral("Title"));
}

void TestRichViewFiles::badRtf_leavesTheDocumentUntouched_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = RVRtfWriter::write(fixtureDocument());
    // Two thirds of a valid RTF stream, for example 900 bytes cut to 600, leaves groups unclosed.
    QTest::newRow("truncated") << good.left(good.size() * 2 / 3);
    QTest::newRow("garbage after header") << QByteArray("{\\rtf1 {{{{ broken");
    // Body-format bytes, cut to 40, stored under an .rtf name.
    QTest::newRow("body cut short") << fixtureDocument().saveBody().left(40);
}

void TestRichViewFiles::badRtf_leavesTheDocumentUntouched()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.rtf"));
    QVERIFY(writeFile(file, bytes));
    RVDocument doc = fixtureDocument();
    const QByteArray before = doc.saveBody();
    QString error;
    QVERIFY(!RVFileIO::load(file, doc, &error));
    // The error starts with the file's name and a colon.
    QVERIFY2(error.startsWith(QStringLiteral("bad.rtf: ")), qPrintable(error));
    QCOMPARE(doc.saveBody(), before);
}

void TestRichViewFiles::stoppedRead_leavesTheDocumentUntouched_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("rtf") << "a.rtf" << RVRtfWriter::write(richFixtureDocument());
    QTest::newRow("body") << "a.rvf" << richFixtureDocument().saveBody();
    QTest::newRow("html") << "a.html" << QByteArray("<html><body><p>para</p></body></html>");
    QTest::newRow("text") << "a.txt" << QByteArray("line\nline\n");
}

void TestRichViewFiles::stoppedRead_leavesTheDocumentUntouched()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    QVERIFY(writeFile(file, bytes));
    RVDocument doc = fixtureDocument();
    const QByteArray before = doc.saveBody();
    QString error;
    RVCuts cuts;
    // Preset to 7 so the final check shows a stopped load leaves the cuts as they were.
    cuts.partsDropped = 7;
    std::stop_source stop;
    // The stop is requested before the load begins, so each format's reader sees it already set.
    stop.request_stop();
    // The call passes the error string, the cuts and the stop token together.
    QVERIFY(!RVFileIO::load(file, doc, &error, &cuts, stop.get_token()));
    QVERIFY2(error.contains(QStringLiteral("stopped")), qPrintable(error));
    QCOMPARE(doc.saveBody(), before);
    QCOMPARE(cuts.partsDropped, 7);
}

// The readers look at the stop themselves, not only the file layer around them.
void TestRichViewFiles::readers_endWhenAskedToStop()
{
    std::stop_source stop;
    stop.request_stop();
    RVDocument doc;
    QString error;
    // No cuts are passed; the RTF reader still fills the error string when it stops.
    QVERIFY(!RVRtfReader::read(RVRtfWriter::write(fixtureDocument()), doc, &error, nullptr, stop.get_token()));
    QVERIFY(!error.isEmpty());
    // The HTML reader is given no error string here, so only its false result is checked.
    QVERIFY(!RVHtmlReader::read(QStringLiteral("<p>para</p>"), doc, nullptr, stop.get_token()));
    // Without a stop both read.
    QVERIFY(RVRtfReader::read(RVRtfWriter::write(fixtureDocument()), doc));
    QVERIFY(RVHtmlReader::read(QStringLiteral("<p>para</p>"), doc));
}

QTEST_MAIN(TestRichViewFiles)
#include "tst_richview_files.moc"

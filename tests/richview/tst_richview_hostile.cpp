// Hostile and huge bodies: declared sizes are checked against the bytes present
// and sane limits, and the view shows them without runaway memory or time.
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/richview/RichViewFixture.h"
#include "tools/hostile/HostileInputs.h"

#include <QProcess>

#include <functional>
#include <QTextDocument>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>

namespace {

// The child process runs under this address-space limit: far below what the
// hostile declarations ask for (gigabytes), well above what a sound load needs.
constexpr rlim_t kChildMemoryLimit = 1536ull * 1024 * 1024;
// Environment variable the parent sets for the child; main checks it before anything else and then
// runs runChild instead of the test slots.
const char kChildVariable[] = "VELMAR_HOSTILE_CHILD";

using HostileInputs::tinyPngDeclaring;

// Builds three items: text, one picture, then text. The picture is always at index 1, which
// view_saysWhatIsNotShown reads back. Its declared width and height are stored as given and are
// not compared with what the image bytes hold.
RVDocument withPicture(const QByteArray &format, const QByteArray &data, int width, int height)
{
    RVDocument doc;
    doc.addText("before", RVStyle::tsNormal, RVStyle::psLeft);
    RVPicture pic;
    pic.format = format;
    pic.data = data;
    pic.width = width;
    pic.height = height;
    doc.addPicture(pic, RVStyle::psLeft);
    doc.addText("after", RVStyle::tsNormal, RVStyle::psLeft);
    return doc;
}

// The body of a document holding one table whose declared rows and columns are
// then overwritten, without the bytes for its cells.
QByteArray tableDeclaring(qint32 rows, qint32 cols)
{
    RVDocument doc;
    doc.addText("before", RVStyle::tsNormal, RVStyle::psLeft);
    doc.addTable(RVTable(1, 1));
    QByteArray body = doc.saveBody();
    // The row count is taken to be the four bytes right after the "Table" marker, and the column
    // count the four after those, both little-endian 32-bit. The 5 skips the marker's own letters.
    const qsizetype at = body.indexOf("Table") + 5;
    // The counts are overwritten in place while the bytes of the single cell stay as they are. So
    // 1000 x 1000 claims a million cells that the body has no bytes for.
    qToLittleEndian(rows, body.data() + at);
    qToLittleEndian(cols, body.data() + at + 4);
    return body;
}

// Bodies that once took gigabytes or minutes to show.
QList<std::pair<const char *, QByteArray>> hostileBodies()
{
    RVDocument longRun;
    // Two million 'x' characters with no space, so line breaking finds no break opportunity in the
    // whole paragraph.
    longRun.addText(QString(2 * 1000 * 1000, u'x'), RVStyle::tsNormal, RVStyle::psLeft);
    // Each pair is a name, which the child prints before loading, and the body bytes.
    return {
        {"picture declaring 40000 x 40000", withPicture("jpeg", fixtureJpeg(), 40000, 40000).saveBody()},
        {"image header declaring 40000 x 40000", withPicture("png", tinyPngDeclaring(40000), 0, 0).saveBody()},
        {"table declaring 1000 x 1000 in a few bytes", tableDeclaring(1000, 1000)},
        {"2 MB paragraph without a space", longRun.saveBody()},
    };
}

// Child: shows every hostile body under the memory limit; an allocation that
// fails or is refused (Qt warns and goes on with a null image) fails the run.
int runChild(int argc, char **argv)
{
    // The soft and hard limits are set to the same value, so the child cannot raise its own limit
    // later.
    const rlimit limit{kChildMemoryLimit, kChildMemoryLimit};
    // Exit code 2 tells a failed setup apart from code 3, which the message handler uses.
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 2;
    // Only debug and warning messages (enum values below QtCriticalMsg) are ignored, and only when
    // they mention neither "out of memory" nor "allocation limit". Every other message, including
    // info, is printed and ends the child with code 3.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type < QtCriticalMsg && !message.contains(QLatin1String("out of memory"))
            && !message.contains(QLatin1String("allocation limit")))
            return;
        // Printed to stderr, which the parent forwards, so the log shows the message. _exit then
        // ends the process at once, without running destructors or atexit handlers.
        fprintf(stderr, "%s\n", qPrintable(message));
        ::_exit(3);
    });
    // Created after setrlimit, so the application's own allocations count under the limit.
    QApplication app(argc, argv);
    SRichViewEdit view;
    // A fixed size gives the same layout width on each run.
    view.resize(900, 700);
    view.show();
    for (const auto &[name, body] : hostileBodies()) {
        // The name goes out before the load, so if the child dies, the forwarded stderr shows
        // which body it was on.
        fprintf(stderr, "%s\n", name);
        view.loadBody(body);
        // The first grab paints whatever is laid out right after the load. The loop then pumps
        // events in 50 ms slices until the layout is complete, and the second grab paints the
        // finished layout. The parent's 90 s wait is the only bound on this loop.
        view.viewport()->grab();
        while (!view.isLayoutComplete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        view.viewport()->grab();
    }
    // Reached only when every body was loaded and painted without a message that ends the child.
    return 0;
}

} // namespace

// Each slot is a separate QtTest case. The memory case reruns this same executable as a child, so
// only that one runs under the address-space limit.
class TestRichViewHostile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedBody_loadsItsSoundPart_data();
    void damagedBody_loadsItsSoundPart();
    void view_saysWhatIsNotShown();
    void hostileBodies_showUnderMemoryLimitInTime();
};

// Each row gives a body, the LoadStatus the load must report (as int), and how many items the
// document must hold afterwards.
void TestRichViewHostile::damagedBody_loadsItsSoundPart_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("items");

    const RVDocument fixture = fixtureDocument();
    // The cut row ends this body just before the bytes of "Cell alpha". Seven items lie wholly
    // before that point.
    const QByteArray valid = fixture.saveBody();
    // Cut inside the table: the items before it are whole.
    QTest::newRow("cut short") << valid.left(valid.indexOf("Cell alpha")) << int(RVBodyFormat::LoadStatus::Damaged)
                               << 7;
    // An oversized picture declaration keeps all three items with status Oversized. The slot then
    // checks that the kept picture's sides are within kMaxPictureSide.
    QTest::newRow("picture declaring 40000 x 40000")
        << withPicture("jpeg", fixtureJpeg(), 40000, 40000).saveBody() << int(RVBodyFormat::LoadStatus::Oversized)
        << 3;
    // A table whose counts go beyond its bytes is Damaged. Only the "before" item survives, hence
    // 1.
    QTest::newRow("table declaring 1000 x 1000") << tableDeclaring(1000, 1000)
                                                 << int(RVBodyFormat::LoadStatus::Damaged) << 1;
    QTest::newRow("table declaring 2^16 x 2^16") << tableDeclaring(65536, 65536)
                                                  << int(RVBodyFormat::LoadStatus::Damaged) << 1;
    // Negative counts are refused the same way as huge ones.
    QTest::newRow("table declaring negative rows") << tableDeclaring(-1, 5)
                                                    << int(RVBodyFormat::LoadStatus::Damaged) << 1;
    RVDocument hugeFont = fixture;
    // 2e7 points. After loading, text style 0 must be at most 1638 points while every item is
    // kept.
    hugeFont.style().textStyles()[0].sizePt = 2e7;
    QTest::newRow("font of 20 million points") << hugeFont.saveBody() << int(RVBodyFormat::LoadStatus::Oversized)
                                               << int(fixture.items().size());
    RVDocument tabs = fixture;
    // Seventy stops at 0, 100, …, 6900. The load must cut them down so the kept list equals
    // RVTabStop::tidy of itself.
    for (int i = 0; i < 70; ++i)
        tabs.style().paraStyles()[0].tabs.append({100 * i, RVTabStop::Left});
    QTest::newRow("70 tab stops") << tabs.saveBody() << int(RVBodyFormat::LoadStatus::Oversized)
                                  << int(fixture.items().size());
    // Unsorted, negative, duplicated (500 twice), huge (1 << 30) and of unknown kind 9. The same
    // tidy rule applies.
    tabs.style().paraStyles()[0].tabs = {{500, RVTabStop::Align(9)}, {-5, {}}, {200, {}}, {500, {}}, {1 << 30, {}}};
    QTest::newRow("tab stops out of order, range and kind")
        << tabs.saveBody() << int(RVBodyFormat::LoadStatus::Oversized) << int(fixture.items().size());
    // A single stop, so the saved body holds its bytes exactly once for the search below.
    tabs.style().paraStyles()[0].tabs = {{12345, RVTabStop::Left}};
    QByteArray tabCount = tabs.saveBody();
    // The four bytes at the found position are overwritten with 0x10000000, a tab count far beyond
    // the bytes in the body.
    qToLittleEndian(quint32(0x10000000), tabCount.data() + tabCount.indexOf(QByteArray("\x01\0\0\0\x39\x30\0\0", 8)));
    // Unlike the other style rows, this one leaves nothing: NotABody and zero items.
    QTest::newRow("tab stop count beyond the bytes") << tabCount << int(RVBodyFormat::LoadStatus::NotABody) << 0;
    RVDocument noPage = fixture;
    // Width 0. After loading, the page width must be positive.
    noPage.pageSetup().width = 0;
    QTest::newRow("page without width") << noPage.saveBody() << int(RVBodyFormat::LoadStatus::Oversized)
                                        << int(fixture.items().size());

    // Formatting fields beyond anything the editor makes: cut down to the limits.
    const int all = int(fixture.items().size());
    // Copies the fixture, lets spoil change one field, and adds a row expecting Oversized with
    // every item.
    const auto oversized = [&](const char *name, const std::function<void(RVDocument &)> &spoil) {
        RVDocument doc = fixture;
        spoil(doc);
        QTest::newRow(name) << doc.saveBody() << int(RVBodyFormat::LoadStatus::Oversized) << all;
    };
    oversized("line spacing of 2^30 percent", [](RVDocument &d) { d.style().paraStyles()[0].lineSpacing = 1 << 30; });
    oversized("negative line spacing", [](RVDocument &d) { d.style().paraStyles()[0].lineSpacing = -100; });
    // The width of a million and the negative value lie outside the ranges the slot checks for
    // border width (0 to 100) and padding (at least 0).
    oversized("border a million pixels wide", [](RVDocument &d) { d.style().paraStyles()[0].border = {1000000, Qt::red, -5}; });
    // Every bit set. After loading, no bit outside Qt::AlignHorizontal_Mask may remain.
    oversized("alignment with stray flags", [](RVDocument &d) { d.style().paraStyles()[0].alignment = Qt::Alignment(0x7fffffff); });
    oversized("character spacing and baseline shift of 2^30", [](RVDocument &d) {
        d.style().textStyles()[0].charSpacing = 1 << 30;
        d.style().textStyles()[0].vShift = -(1 << 30);
    });
    // After loading, vAlign must be no greater than Superscript.
    oversized("vertical text alignment 200", [](RVDocument &d) { d.style().textStyles()[0].vAlign = RVTextStyle::VAlign(200); });
    oversized("list level, indent and start of 2^30", [](RVDocument &d) {
        // The two 2^30 values go beyond the bounds the slot checks for list indent (22 * 1440) and
        // start (32767). The list level goes beyond 8.
        d.style().listStyles() = {{RVListStyle::UpperRoman, 1 << 30, 1 << 30}};
        d.style().paraStyles()[0].listNo = 0;
        d.style().paraStyles()[0].listLevel = 1 << 30;
    });
    oversized("list kind 99", [](RVDocument &d) { d.style().listStyles() = {{RVListStyle::Kind(99), 360, 1}}; });
    // There is no list 1000. After loading, listNo must be -1 or a valid index into listStyles.
    oversized("list the body does not hold", [](RVDocument &d) { d.style().paraStyles()[0].listNo = 1000; });
    // -7 lies below -1, the value the slot accepts as "no list".
    oversized("list number below none", [](RVDocument &d) { d.style().paraStyles()[0].listNo = -7; });
    oversized("cell turned 45 degrees", [](RVDocument &d) {
        // Only top-level items are visited. tableForEdit gives the writable table whose first cell
        // is turned.
        for (int i = 0; i < d.itemCount(); ++i)
            if (d.item(i)->table) {
                RVTable &t = d.item(i)->tableForEdit();
                // After loading, rotation must be 0, 90, 180 or 270.
                t.cell(0, 0).rotation = 45;
            }
    });
    // After loading, headerDistance must be at most 22 * 1440 = 31680.
    oversized("header distance of 2^30", [](RVDocument &d) { d.pageSetup().headerDistance = 1 << 30; });

    // Structures the editor never makes: refused, the items before them kept.
    RVDocument merged;
    merged.addText("before", RVStyle::tsNormal, RVStyle::psLeft);
    RVTable spans(2, 2);
    // Spanning two columns from column 1 of a two-column table would reach a third column that
    // does not exist.
    spans.cell(0, 1).colSpan = 2; // beyond the right edge
    merged.addTable(spans);
    // Damaged, with only "before" kept.
    QTest::newRow("cell merged beyond the table") << merged.saveBody() << int(RVBodyFormat::LoadStatus::Damaged) << 1;
    RVDocument nested;
    nested.addText("before", RVStyle::tsNormal, RVStyle::psLeft);
    // The inner note holds "inner". The outer note holds "outer" plus the inner note, so the body
    // nests a note two deep.
    RVNote inner;
    RVDocument innerText;
    innerText.addText("inner", RVStyle::tsNormal, RVStyle::psLeft);
    inner.items = innerText.items();
    RVDocument outerText;
    outerText.addText("outer", RVStyle::tsNormal, RVStyle::psLeft);
    outerText.addNote(inner, RVStyle::tsNormal);
    RVNote outer;
    outer.items = outerText.items();
    nested.addNote(outer, RVStyle::tsNormal);
    // Damaged, with only "before" kept.
    QTest::newRow("note inside a note") << nested.saveBody() << int(RVBodyFormat::LoadStatus::Damaged) << 1;
    RVDocument inHeader = fixture;
    // The same nesting in the header leaves nothing at all, even though the fixture's body items
    // are sound.
    inHeader.header() = nested.items();
    QTest::newRow("note inside a note in the header")
        << inHeader.saveBody() << int(RVBodyFormat::LoadStatus::NotABody) << 0;
}

void TestRichViewHostile::damagedBody_loadsItsSoundPart()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, items);
    RVDocument doc;
    // Starts at Loaded, and no row expects Loaded, so a loader that never writes the status fails
    // the compare.
    RVBodyFormat::LoadStatus got = RVBodyFormat::LoadStatus::Loaded;
    // Every row must make loadBody return false, even when it keeps items.
    QVERIFY(!doc.loadBody(body, &got));
    QCOMPARE(int(got), status);
    QCOMPARE(doc.itemCount(), items);
    // Only the cut row is compared item by item against the fixture, over the seven items kept.
    for (int i = 0; i < items && i < fixtureDocument().itemCount(); ++i)
        if (QTest::currentDataTag() == QByteArray("cut short"))
            QVERIFY(*doc.item(i) == *fixtureDocument().item(i));
    // From here on, the bounds hold for every row, whatever the row spoils.
    for (const RVItem &it : doc.items())
        if (it.picture)
            QVERIFY(it.picture->width <= RVBodyFormat::kMaxPictureSide
                    && it.picture->height <= RVBodyFormat::kMaxPictureSide);
    // Only text style 0 is checked against the 1638-point bound.
    QVERIFY(doc.style().textStyle(0).sizePt <= 1638);
    for (const RVParaStyle &p : doc.style().paraStyles())
        QCOMPARE(p.tabs, RVTabStop::tidy(p.tabs));
    QVERIFY(doc.pageSetup().width > 0);
    QVERIFY(doc.pageSetup().headerDistance <= 22 * 1440);
    for (const RVTextStyle &t : doc.style().textStyles())
        QVERIFY(qAbs(t.charSpacing) <= 1440 && qAbs(t.vShift) <= 100 && t.vAlign <= RVTextStyle::Superscript);
    for (const RVParaStyle &p : doc.style().paraStyles()) {
        QVERIFY(p.lineSpacing >= 50 && p.lineSpacing <= 500);
        QVERIFY(p.border.width >= 0 && p.border.width <= 100 && p.border.padding >= 0);
        QVERIFY(!(p.alignment & ~Qt::AlignHorizontal_Mask));
        // -1 means the paragraph is in no list. Any other value must index a list style the body
        // holds.
        QVERIFY(p.listNo >= -1 && p.listNo < doc.style().listStyles().size());
        QVERIFY(p.listLevel >= 0 && p.listLevel <= 8);
    }
    for (const RVListStyle &l : doc.style().listStyles())
        QVERIFY(l.kind <= RVListStyle::UpperRoman && l.indent <= 22 * 1440 && l.startFrom <= 32767);
    for (const RVItem &it : doc.items())
        if (it.table)
            for (const RVTableCell &c : it.table->cells)
                QVERIFY(c.rotation % 90 == 0 && c.rotation >= 0 && c.rotation < 360
                        && (c.vAlign == Qt::AlignTop || c.vAlign == Qt::AlignVCenter || c.vAlign == Qt::AlignBottom));
}

void TestRichViewHostile::view_saysWhatIsNotShown()
{
    SRichViewEdit view;
    // A sound body loads with an empty problem text.
    QVERIFY(view.loadBody(fixtureDocument().saveBody()));
    QCOMPARE(view.loadProblem(), QString());

    const QByteArray valid = fixtureDocument().saveBody();
    // The cut body fails, but the view keeps the seven sound items and its problem text mentions
    // damage.
    QVERIFY(!view.loadBody(valid.left(valid.indexOf("Cell alpha"))));
    QVERIFY(view.loadProblem().contains("damaged"));
    QCOMPARE(view.document().itemCount(), 7);

    // A declared size beyond the limits fails, and the problem text says so.
    QVERIFY(!view.loadBody(withPicture("jpeg", fixtureJpeg(), 40000, 40000).saveBody()));
    QVERIFY(view.loadProblem().contains("limits"));

    // Sound as a body, but its picture would take gigabytes once decoded.
    QVERIFY(view.loadBody(withPicture("png", tinyPngDeclaring(40000), 100, 100).saveBody()));
    // The count after the colon is the number of pictures not shown: one here.
    QVERIFY(view.loadProblem().contains("too large to be shown: 1"));
    // The picture's bytes are kept as they were, even though they are not shown.
    QCOMPARE(view.document().item(1)->picture->data, tinyPngDeclaring(40000));
    // The message speaks the editor's language.
    RVLanguage::setCurrent("Czech");
    QVERIFY(view.loadBody(withPicture("png", tinyPngDeclaring(40000), 100, 100).saveBody()));
    QCOMPARE(view.loadProblem(), QStringLiteral("Obrázky příliš velké k zobrazení: 1."));
    RVLanguage::setCurrent("English (US)");

    // clear also empties the problem text.
    view.clear();
    QCOMPARE(view.loadProblem(), QString());
}

void TestRichViewHostile::hostileBodies_showUnderMemoryLimitInTime()
{
    // Reruns this executable with the child variable set and no arguments. Its stderr is
    // forwarded, so the body names and any allocation messages appear in this test's log.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    // Generous for a loaded machine: each body once took minutes.
    const bool finished = child.waitForFinished(90 * 1000);
    // Killed on timeout, so no child keeps running after the failure.
    if (!finished)
        child.kill();
    QVERIFY2(finished, "showing the hostile bodies took too long");
    // NormalExit rules out a crash, such as a signal once the limit is hit. Exit code 0 rules out
    // 2 (setrlimit failed) and 3 (a memory message).
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv)
{
    // Checked before any QApplication exists, so the child builds its own application under the
    // memory limit.
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestRichViewHostile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_richview_hostile.moc"

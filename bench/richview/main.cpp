// Body parsing, search and paged-view load times:
//   bench-richview [docs]     (run with QT_QPA_PLATFORM=offscreen without a display)
#include "platform/richview/RVSearch.h"
#include "platform/richview/SRichViewEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int docs = argc > 1 ? QString(argv[1]).toInt() : 10000;
    QRandomGenerator rng(42);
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
    return 0;
}

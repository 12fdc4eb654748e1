// The search result list on screen while hits arrive in batches on top:
//   bench-resultview [HITS] [BATCH]
// The list as it is against the plain list view it replaced (uniform sizes,
// batched layout), in the same run. No database. Prints one line per figure.
#include "mainwindow/SearchHitDelegate.h"
#include "mainwindow/SearchResultModel.h"
#include "mainwindow/UniformListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <ctime>

#include <algorithm>
#include <memory>

namespace {

QList<TSearchHit> batchOf(int first, int count)
{
    QList<TSearchHit> hits;
    for (int i = first; i < first + count; ++i) {
        TSearchHit hit;
        hit.Database = QStringLiteral("System");
        hit.DocID = i / 12;
        hit.FileName = QStringLiteral("Dokument %1").arg(hit.DocID);
        hit.Before = QStringLiteral("…podle ustanovení odstavce %1 platí, že ").arg(i % 97);
        hit.Match = QStringLiteral("zákon");
        hit.After = QStringLiteral(" o správním řízení stanoví lhůtu %1 dnů…").arg(i % 31);
        hits.append(hit);
    }
    return hits;
}

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Hits go on top batch by batch, one batch every intervalMs as during a
// search, the window's event loop turning in between: the window thread's
// time spent, and its longest pause between two turns.
void run(const char *name, QAbstractItemView &view, int hits, int batch, int intervalMs)
{
    auto *model = new TSearchResultModel(&view);
    view.setModel(model);
    view.setItemDelegate(new TSearchHitDelegate(&view));
    view.resize(1000, 300);
    view.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = 0, longestGap = 0;
    QTimer turns; // a tick every 5 ms: a late tick is a pause of the window
    turns.setInterval(5);
    turns.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTurn);
        lastTurn = now;
    });
    // Made beforehand: only what the list and its model do is timed.
    QList<QList<TSearchHit>> batches;
    for (int first = 0; first < hits; first += batch)
        batches.append(batchOf(first, std::min(batch, hits - first)));
    int added = 0, next = 0;
    QEventLoop loop;
    QTimer arrivals;
    arrivals.setInterval(intervalMs);
    QObject::connect(&arrivals, &QTimer::timeout, [&] {
        if (added >= hits) {
            arrivals.stop();
            QTimer::singleShot(500, &loop, &QEventLoop::quit); // what the view still does afterwards counts too
            return;
        }
        model->AddOnTop(batches[next]);
        added += int(batches[next++].size());
    });
    const qint64 cpuBefore = threadCpuNs();
    turns.start();
    arrivals.start();
    loop.exec();
    const qint64 cpu = threadCpuNs() - cpuBefore;
    QTextStream(stdout) << name << " hits=" << hits << " batch=" << batch << " every_ms=" << intervalMs
                        << " window_thread_cpu_ms=" << cpu / 1000000 << " wall_ms=" << clock.elapsed()
                        << " longest_pause_ms=" << QString::number(longestGap / 1e6 - 5, 'f', 1) << Qt::endl;
    view.hide();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int hits = app.arguments().value(1, QStringLiteral("200000")).toInt();
    const int batch = app.arguments().value(2, QStringLiteral("2000")).toInt();
    const int intervalMs = 50; // how often the search puts hits on screen
    {
        QListView before; // reference: the plain list view the result list used to be
        before.setUniformItemSizes(true);
        before.setLayoutMode(QListView::Batched);
        run("result_list_reference_qlistview", before, hits, batch, intervalMs);
    }
    {
        TUniformListView list;
        run("result_list_batches_on_top", list, hits, batch, intervalMs);
    }
    return 0;
}

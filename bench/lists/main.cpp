// Document list fills and the full-text search on a generated corpus:
//   bench-lists DB_FOLDER [WORD] [RARE_WORD]
// DB_FOLDER holds MAINDATA.FDB and USERDATA.FDB (tools/create-databases.sh and
// velmar-corpus --large N); set FIREBIRD_LOCK. Prints one line per figure.
#include "app/ProgramSession.h"
#include "filters/DocListQuery.h"
#include "filters/FilterUnit.h"
#include "filters/FoldedTextCache.h"
#include "filters/Filter_ByWordUnit.h"
#include "mainwindow/DocListRows.h"
#include "mainwindow/DocListView.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/SearchPipeline.h"
#include "mainwindow/SearchResultModel.h"
#include "mainwindow/UniformListView.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/VelmarApplication.h"
#include "store/Data.h"
#include "store/DocumentRows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {

void report(const QString &name, const QString &fields)
{
    QTextStream(stdout) << name << ' ' << fields << Qt::endl;
}

// Records the longest time the event loop did not turn while it is alive.
// It asks for a turn every millisecond: a timer of no interval would keep the
// window's thread spinning wherever it waits for events, taking a core from
// the threads the search waits for.
class LoopGapMeter : public QObject {
public:
    LoopGapMeter()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
        m_clock.start();
    }
    qint64 maxGapMs() const { return m_maxGapNs / 1000000; }
    double maxGapMsExact() const { return m_maxGapNs / 1e6; }
    int turns() const { return m_turns; }
    // When the longest gap ended, in ms since the meter started.
    qint64 maxGapEndMs() const { return m_maxGapEndNs / 1000000; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last > m_maxGapNs)
            m_maxGapEndNs = now;
        m_maxGapNs = std::max(m_maxGapNs, now - m_last);
        m_last = now;
        ++m_turns;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_maxGapNs = 0;
    qint64 m_maxGapEndNs = 0;
    int m_turns = 0;
};

void applyWordFilter(const QString &word, bool showResult)
{
    TWordSearchOptions o;
    o.ShowResult = showResult;
    static_cast<TFilterByWord *>(DocFilter->GetFilterItemByID(TFilterByWord::ID))->Apply(word, o, nullptr);
}

void applyAllDocuments() { DocFilter->GetFilterItemByID(4)->GetFilter(nullptr); }

// The process's peak resident memory (VmHWM) in MB; reset starts a new peak.
double peakRssMb(bool reset = false)
{
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// VELMAR_BENCH_COLD=1: the first search and grep again, each right after the
// system's file cache was emptied, as after a reboot. Needs root; without it
// the cold lines say so and nothing else changes.
bool coldRunsAsked() { return qEnvironmentVariableIntValue("VELMAR_BENCH_COLD") != 0; }

bool emptyFileCache()
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    return drop.open(QIODevice::WriteOnly) && drop.write("1") == 1;
}

// The process's resident memory now, and what the C heap has handed out and
// holds: where the peak of a search comes from.
void memoryStage(const char *stage)
{
    double rss = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    const struct mallinfo2 heap = mallinfo2();
    report("memory_stage", QStringLiteral("stage=%1 rss_mb=%2 heap_in_use_mb=%3 heap_held_mb=%4")
                               .arg(QLatin1String(stage))
                               .arg(rss, 0, 'f', 0)
                               .arg((heap.uordblks + heap.hblkhd) / 1e6, 0, 'f', 0)
                               .arg((heap.arena + heap.hblkhd) / 1e6, 0, 'f', 0));
}

// The statement that opens a document, kept prepared on the connection,
// against the four statements it replaced, made afresh with the id in their text.
void documentOpens(const DbConnection &connection, int docs)
{
    constexpr int opens = 400;
    QList<int> ids;
    for (int i = 0; i < opens; ++i)
        ids.append(1 + int((qint64(i) * 7919) % std::max(docs, 1)));
    const auto oneShot = [&connection](int id) {
        const QStringList statements{
            QStringLiteral("Select d.Smazano,d.FileName, d.PlatnostOD, d.PlatnostDO, d.IdSpravci, d.IDTypDokumentu, "
                           "d.Zmeneno from Dokumenty as d where d.IdDokumenty=%1"),
            QStringLiteral("Select h.DatumZmeny, h.Aktualizace from Historie as h where h.IdDokumenty=%1 "
                           "order by h.aktualizace descending rows 1"),
            QStringLiteral("Select h.DatumZmeny, h.Aktualizace from Historie as h where h.IdDokumenty=%1 "
                           "order by h.aktualizace ascending rows 1"),
            QStringLiteral("Select d.Nazev, d.RTF, char_length(d.rtf) as velikost from Dokumenty as d "
                           "where d.IdDokumenty=%1")};
        qint64 bytes = 0;
        for (const QString &text : statements) {
            DbQuery q(connection);
            q.setSql(text.arg(id));
            q.open();
            if (text.contains(QLatin1String("RTF")))
                bytes += q.asBytes(QStringLiteral("RTF")).size();
        }
        return bytes;
    };
    const auto kept = [&connection](int id) { return qint64(ReadDocumentToOpen(connection, id, false).body.RTF.size()); };
    // Rounds alternate between the two, the first warms the caches; the
    // fastest round of each counts (the machine is shared).
    const std::pair<QString, std::function<qint64(int)>> ways[] = {{"document_open_prepared_each_time", oneShot},
                                                                  {"document_open_prepared_once", kept}};
    qint64 best[2] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    qint64 bytes[2] = {0, 0};
    for (int round = 0; round < 4; ++round)
        for (int w = 0; w < 2; ++w) {
            QElapsedTimer t;
            t.start();
            bytes[w] = 0;
            for (int id : ids)
                bytes[w] += ways[w].second(id);
            if (round > 0)
                best[w] = std::min(best[w], t.elapsed());
        }
    for (int w = 0; w < 2; ++w)
        report(ways[w].first, QStringLiteral("opens=%1 statements=%2 mb=%3 ms=%4 per_open_ms=%5")
                                  .arg(opens)
                                  .arg(w == 0 ? 4 : 1)
                                  .arg(bytes[w] / 1e6, 0, 'f', 1)
                                  .arg(best[w])
                                  .arg(double(best[w]) / opens, 0, 'f', 2));
}

// Reference: every body read by one statement, nothing else done with them.
void readAllBodies(const DbConnection &connection)
{
    QElapsedTimer t;
    t.start();
    qint64 bytes = 0;
    int rows = 0;
    DbQuery q(connection);
    q.add("select rtf from Dokumenty");
    for (q.open(); !q.eof(); q.next(), ++rows)
        bytes += q.asBytes("rtf").size();
    report("read_all_bodies_one_statement", QStringLiteral("rows=%1 mb=%2 ms=%3")
                                                .arg(rows)
                                                .arg(bytes / 1e6, 0, 'f', 1)
                                                .arg(t.elapsed()));
}

// Reference: every body read in stored order by several attachments at once,
// each over its own range of ids; what the engine gives at best.
void readAllBodiesParallel(const DbConnection &connection)
{
    int top = 0;
    {
        DbQuery q(connection);
        q.add("select max(IdDokumenty) as m from Dokumenty");
        q.open();
        top = q.asInt("m");
    }
    for (int readers : {1, 2, 4, 8}) {
        std::atomic<qint64> bytes{0};
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> threads;
        for (int r = 0; r < readers; ++r)
            threads.emplace_back([&, r] {
                DbConnection own(QStringLiteral("bench-read-%1").arg(r));
                TConnectionTarget::Of(connection).ApplyTo(own);
                own.Connect();
                DbQuery q(own);
                q.add("select rtf from Dokumenty where IdDokumenty between :A and :B");
                q.bind("A", qint64(top) * r / readers + 1);
                q.bind("B", qint64(top) * (r + 1) / readers);
                qint64 mine = 0;
                for (q.open(); !q.eof(); q.next())
                    mine += q.asBytes("rtf").size();
                bytes += mine;
            });
        for (std::thread &th : threads)
            th.join();
        report("read_all_bodies_parallel", QStringLiteral("readers=%1 mb=%2 ms=%3")
                                               .arg(readers)
                                               .arg(bytes / 1e6, 0, 'f', 1)
                                               .arg(t.elapsed()));
    }
}

// Every row of a list, read to its end.
TDocListModel &allRows(TDocListView *list)
{
    list->Rows().FetchAll();
    return list->Rows();
}

// What the search's reading thread does: every listed body, stretch by stretch of the list.
void streamListedBodies(TForm1 &form, const DbConnection &connection)
{
    QList<int> ids;
    const TDocListModel &rows = allRows(form.DocListView);
    for (int row = rows.rowCount() - 1; row >= 0; --row)
        ids.append(rows.DocID(row));
    // The stretch the search reads at once, and larger ones.
    for (const int stretch : {TSearchPipeline::Limits().Stretch, 2048, 8192}) {
        QElapsedTimer t;
        t.start();
        TStretchReader reader(connection);
        qint64 bytes = 0;
        for (int from = 0; from < ids.size(); from += stretch)
            reader.Read(ids, from, std::min<int>(from + stretch, ids.size()), [](int) { return true; },
                        [&](const std::vector<int> &, TStretchReader::Body body) { bytes += body.Rtf.size(); });
        report("body_stream_list_order", QStringLiteral("docs=%1 stretch=%2 mb=%3 ms=%4")
                                             .arg(ids.size())
                                             .arg(stretch)
                                             .arg(bytes / 1e6, 0, 'f', 1)
                                             .arg(t.elapsed()));
    }
}

// The search engine alone, without the window, one document at a time and on worker threads.
void searchEngine(TForm1 &form, const DbConnection &connection, const QString &word)
{
    struct Quiet : TSearchObserver {
        int hits = 0;
        void HitsFound(const QList<TSearchHit> &found) override { hits += int(found.size()); }
        void HitsFound(const QString &, int, const QString &, const TPackedHits &found) override
        {
            hits += int(found.size()); // as the result list takes them: packed
        }
        void Progress(const QString &) override {}
        void LetEventsThrough() override {}
        bool StopRequested() override { return false; }
    };
    QList<TSearchTarget> targets;
    const TDocListModel &rows = allRows(form.DocListView);
    for (int row = rows.rowCount() - 1; row >= 0; --row)
        targets.append({rows.DocID(row), QString()});
    TSearchOptions options;
    options.Text = word;
    for (int threads : {0, 1, 2, TFullTextSearch::DefaultSearchThreads(), QThread::idealThreadCount()}) {
        Quiet quiet;
        TFullTextSearch search(connection, QStringLiteral("System"), options);
        search.SetSearchThreads(threads);
        QElapsedTimer t;
        t.start();
        search.Run(targets, quiet);
        report("fulltext_engine", QStringLiteral("docs=%1 word=%2 threads=%3 hits=%4 ms=%5")
                                      .arg(targets.size())
                                      .arg(word)
                                      .arg(threads)
                                      .arg(quiet.hits)
                                      .arg(t.elapsed()));
    }
}

// The search over whatever the shared list holds, started as the list fill starts it.
void searchListed(TForm1 &form, const QString &word, const char *name, int docs)
{
    DocFilter->fFindText = word;
    DocFilter->fShowResult = true;
    form.SearchResults->Clear();
    peakRssMb(true);
    LoopGapMeter gaps;
    QElapsedTimer t;
    t.start();
    form.DoSearchResult(nullptr);
    const qint64 ms = t.elapsed();
    if (docs < 0) // as many as the list holds once searched
        docs = form.DocListView->Rows().rowCount();
    memoryStage(name);
    report(name, QStringLiteral("docs=%1 word=%2 hits=%3 ms=%4 max_event_gap_ms=%5 (ending at %8 ms) event_turns=%6 "
                                "peak_rss_mb=%7")
                     .arg(docs)
                     .arg(word)
                     .arg(form.SearchResults->rowCount())
                     .arg(ms)
                     .arg(gaps.maxGapMsExact(), 0, 'f', 1)
                     .arg(gaps.turns())
                     .arg(peakRssMb(), 0, 'f', 0)
                     .arg(gaps.maxGapEndMs()));
    const int hits = form.SearchResults->rowCount();
    // A picture of the window with the common word's results, when asked for.
    if (const QString shot = qEnvironmentVariable("VELMAR_BENCH_RESULTS_SHOT");
        !shot.isEmpty() && qstrcmp(name, "fulltext_search_common") == 0) {
        QCoreApplication::processEvents();
        form.grab().save(shot);
    }
    QElapsedTimer clear;
    clear.start();
    form.SearchResults->Clear();
    QCoreApplication::processEvents(); // the view lets go of the rows
    report("fulltext_result_clear", QStringLiteral("hits=%1 ms=%2").arg(hits).arg(clear.elapsed()));
}

// Presses Esc half a second into a search and measures until the search returns.
void escapeLatency(TForm1 &form, const QString &word, const char *name = "fulltext_search_escape")
{
    DocFilter->fFindText = word;
    DocFilter->fShowResult = true;
    SearchAborted = false; // as a list fill leaves it
    QElapsedTimer sinceEsc;
    QTimer escLater; // goes with this search when it ends first
    escLater.setSingleShot(true);
    escLater.start(500);
    QObject::connect(&escLater, &QTimer::timeout, &form, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(form.ListView2, &press);
        QCoreApplication::sendEvent(form.ListView2, &release);
        sinceEsc.start();
    });
    QElapsedTimer t;
    t.start();
    form.DoSearchResult(nullptr);
    report(name, QStringLiteral("word=%4 stopped_after_ms=%1 esc_to_stop_ms=%2 label=\"%3\"")
                                         .arg(t.elapsed())
                                         .arg(sinceEsc.isValid() ? sinceEsc.elapsed() : -1)
                                         .arg(form.SearchLabel->text())
                                         .arg(word));
}

// The same plain texts as files, one per listed document, for grep and
// ripgrep to search as references; written once, then flushed to disk so
// that the writing does not weigh on the figures that follow.
class PlainTextFiles {
public:
    explicit PlainTextFiles(const DbConnection &connection)
    {
        DbQuery q(connection);
        q.add("select IdDokumenty, PlainText from Dokumenty where Smazano=0 and IdDokumenty>0");
        for (q.open(); !q.eof(); q.next()) {
            QFile f(m_dir.filePath(QStringLiteral("%1.txt").arg(q.asInt("IdDokumenty"))));
            f.open(QIODevice::WriteOnly);
            m_bytes += f.write(q.asBytes("PlainText"));
            ++m_files;
        }
        ::sync();
    }
    // grep and ripgrep (where installed) listing the files that hold word, in any case.
    void SearchSameWord(const QString &word) const
    {
        ::sync();
        run("grep_same_word", "grep", {"-r", "-l", "-i", "-F", "--", word, "."}, word);
        run("rg_same_word", "rg", {"-l", "-i", "-F", "--", word, "."}, word);
    }
    // The same with the system's file cache emptied first, as after a reboot.
    void SearchSameWordCold(const QString &word) const
    {
        if (emptyFileCache())
            run("grep_same_word_cold_cache", "grep", {"-r", "-l", "-i", "-F", "--", word, "."}, word);
        else
            report("grep_same_word_cold_cache", QStringLiteral("skipped=the file cache cannot be emptied (needs root)"));
    }

private:
    void run(const char *name, const QString &program, const QStringList &args, const QString &word) const
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // case of the Czech letters too
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        if (!p.waitForStarted(5000)) {
            report(name, QStringLiteral("word=\"%1\" skipped=%2 is not installed").arg(word, program));
            return;
        }
        p.waitForFinished(600000);
        const qint64 ms = t.elapsed();
        const qsizetype found = p.readAllStandardOutput().count('\n');
        report(name, QStringLiteral("word=\"%1\" files=%2 of=%3 mb=%4 ms=%5")
                         .arg(word)
                         .arg(found)
                         .arg(m_files)
                         .arg(m_bytes / 1e6, 0, 'f', 1)
                         .arg(ms));
    }

    QTemporaryDir m_dir;
    qint64 m_bytes = 0;
    int m_files = 0;
};

// The size of the word filter's cache files.
double cacheMb()
{
    qint64 bytes = 0;
    const QDir folder(TFoldedTextCache::Folder());
    for (const QFileInfo &f : folder.entryInfoList({QStringLiteral("*.folded")}, QDir::Files))
        bytes += f.size();
    return bytes / 1e6;
}

// The word filter as a user applies it, with its references beside it.
// files: the grep and ripgrep references, none in a quick run.
void wordFilter(TForm1 &form, const PlainTextFiles *files, const QString &rare, const QString &common)
{
    // Reference: the all-documents list read to its end.
    applyAllDocuments();
    QElapsedTimer t;
    t.start();
    applyAllDocuments();
    const int all = allRows(form.DocListView).rowCount();
    report("list_all_documents_to_end", QStringLiteral("rows=%1 ms=%2").arg(all).arg(t.elapsed()));
    // The first filter reads every text from the database and fills the
    // workstation's cache of upper-cased texts; the later ones scan it.
    for (const char *line : {"word_filter_rare_filling_cache", "word_filter_rare"}) {
        // Until the list shows: a rare word's rows are all known only at the end.
        peakRssMb(true);
        LoopGapMeter gaps;
        t.restart();
        applyWordFilter(rare, false);
        QCoreApplication::processEvents();
        const qint64 shown = t.elapsed();
        allRows(form.DocListView);
        report(line, QStringLiteral("word=\"%1\" rows=%2 ms=%3 max_event_gap_ms=%4 peak_rss_mb=%5 cache_mb=%6")
                         .arg(rare)
                         .arg(form.DocListView->Rows().rowCount())
                         .arg(shown)
                         .arg(gaps.maxGapMsExact(), 0, 'f', 1)
                         .arg(peakRssMb(), 0, 'f', 0)
                         .arg(cacheMb(), 0, 'f', 1));
    }
    if (files)
        files->SearchSameWord(rare);
    {
        peakRssMb(true);
        LoopGapMeter gaps;
        t.restart();
        applyWordFilter(common, false);
        QCoreApplication::processEvents();
        const qint64 firstScreen = t.elapsed();
        const int rows = allRows(form.DocListView).rowCount();
        report("word_filter_common_to_end",
               QStringLiteral("word=\"%1\" rows=%2 ms=%3 first_screen_ms=%4 max_event_gap_ms=%5 peak_rss_mb=%6 "
                              "reference_all_documents_to_end_ms=see list_all_documents_to_end")
                   .arg(common)
                   .arg(rows)
                   .arg(t.elapsed())
                   .arg(firstScreen)
                   .arg(gaps.maxGapMsExact(), 0, 'f', 1)
                   .arg(peakRssMb(), 0, 'f', 0));
    }
    if (files)
        files->SearchSameWord(common);
    applyAllDocuments();
}

// Ctrl+End right after a fill, pressed again until the list's last row is
// the current one and read: how long until the end is shown (ms), and until
// the count has come with the end still there; how many presses it takes. counted:
// Ctrl+End only once the count is there (the time of the count not included).
void ctrlEndFresh(TForm1 &form, bool counted = false)
{
    form.DocListView->SetCurrentRow(0); // a refill keeps the row current: not the end of the list before
    applyAllDocuments();
    QCoreApplication::processEvents();
    TDocListView *list = form.DocListView;
    TDocListModel &rows = list->Rows();
    QElapsedTimer t;
    t.start();
    while (counted && rows.CountComing() && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    list->setFocus();
    LoopGapMeter gaps;
    t.restart();
    const auto atEnd = [&] {
        const int last = rows.rowCount() - 1;
        return list->currentIndex().row() == last && rows.Known(last);
    };
    const bool countComing = rows.CountComing();
    int presses = 0;
    qint64 shown = -1; // the last row current and read: the end shown
    do {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(list, &press);
        QCoreApplication::sendEvent(list, &release);
        ++presses;
        QCoreApplication::processEvents();
        if (atEnd())
            shown = t.elapsed();
        // Until the count has come: the end shown before it must still be the end then.
        while (rows.CountComing() && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        if (shown < 0 && atEnd())
            shown = t.elapsed();
    } while (!atEnd() && presses < 100000 && t.elapsed() < 120000);
    const qint64 counted_ms = t.elapsed();
    // A picture of the window at the list's end, when asked for.
    if (const QString shot = qEnvironmentVariable("VELMAR_BENCH_SHOT_END"); !shot.isEmpty() && !counted) {
        list->viewport()->repaint();
        form.grab().save(shot);
    }
    report(counted ? "list_ctrl_end_counted" : "list_ctrl_end_fresh",
           QStringLiteral("rows=%1 current_row=%2 rows_read_in_order=%3 count_coming_at_press=%4 presses=%5 ms=%6 "
                          "at_end_once_counted_ms=%7 max_event_gap_ms=%8")
               .arg(rows.rowCount())
               .arg(list->currentIndex().row())
               .arg(rows.RowsRead())
               .arg(int(countComing))
               .arg(presses)
               .arg(atEnd() ? shown : -1)
               .arg(counted_ms)
               .arg(gaps.maxGapMsExact(), 0, 'f', 1));
}

// References for Ctrl+End and the header click, each one SQL statement run
// by itself: the count of the whole list, the last page by the statement in
// reverse, the first page sorted by name.
void oneStatementReferences(const DbConnection &connection)
{
    applyAllDocuments();
    const std::shared_ptr<const TFilter> all = DocFilter->Fragments();
    QElapsedTimer t;
    t.start();
    const int rows = DocListRows::Count(connection, DocListQuery::SharedCount(*all, QString()));
    report("sql_count_one_statement", QStringLiteral("rows=%1 ms=%2").arg(rows).arg(t.elapsed()));
    t.restart();
    const int last = int(DocListRows::ReadShared(connection, *all, QString(), RightsLevel)->ReadLast(TDocListModel::PageRows).size());
    report("sql_last_page_one_statement", QStringLiteral("rows=%1 ms=%2").arg(last).arg(t.elapsed()));
    t.restart();
    const std::unique_ptr<TDocListCursor> sorted = DocListRows::ReadSharedSorted(connection, *all, QString(), RightsLevel, 0, true);
    const int first = sorted ? int(sorted->Read(TDocListModel::PageRows).size()) : -1;
    report("sql_sorted_first_page_one_statement", QStringLiteral("rows=%1 ms=%2").arg(first).arg(t.elapsed()));
}

// The first click on a header of a freshly filled list; when counted, once
// the count has come (every row a placeholder until then read).
void headerClickFresh(TForm1 &form, bool counted = false)
{
    applyAllDocuments();
    QCoreApplication::processEvents();
    QElapsedTimer wait;
    wait.start();
    while (counted && form.DocListView->Rows().CountComing() && wait.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (counted) { // the relayout for the rows the count added, before the click
        wait.restart();
        while (wait.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    LoopGapMeter gaps;
    QElapsedTimer t;
    t.start();
    form.DocListView2ColumnClick(form.DocListView, 0);
    QCoreApplication::processEvents();
    const qint64 ms = t.elapsed();
    // A picture of the window sorted, when asked for.
    if (const QString shot = qEnvironmentVariable("VELMAR_BENCH_SHOT_SORTED"); !shot.isEmpty() && !counted) {
        form.DocListView->viewport()->repaint();
        form.grab().save(shot);
    }
    report(counted ? "list_sort_header_click_counted" : "list_sort_header_click_fresh",
           QStringLiteral("rows=%1 ms=%2 max_event_gap_ms=%3")
               .arg(form.DocListView->Rows().rowCount())
               .arg(ms)
               .arg(gaps.maxGapMsExact(), 0, 'f', 1));
}

// A header click on the whole list: every row read first (the reference),
// then the sort alone, for each column, ascending and then descending.
void headerClickSort(TForm1 &form)
{
    applyAllDocuments();
    TDocListModel &rows = form.DocListView->Rows();
    QElapsedTimer t;
    t.start();
    rows.FetchAll();
    report("list_sort_read_all_rows", QStringLiteral("rows=%1 ms=%2").arg(rows.rowCount()).arg(t.elapsed()));
    for (int column = 0; column < rows.columnCount(); ++column)
        for (const bool ascending : {true, false}) {
            t.restart();
            rows.Sort(column, ascending);
            report("list_sort_header_click", QStringLiteral("rows=%1 column=%2 ascending=%3 ms=%4")
                                                 .arg(rows.rowCount())
                                                 .arg(column)
                                                 .arg(int(ascending))
                                                 .arg(t.elapsed()));
        }
}

} // namespace

int main(int argc, char **argv)
{
    VelmarApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench-lists DB_FOLDER [WORD] [RARE_WORD]\n";
        return 2;
    }
    const QString word = args.value(2, QStringLiteral("zákon"));
    const QString rare = args.value(3, QStringLiteral("Dokument 4242"));
    // A benchmark never waits for a person: every message goes to stderr.
    Dialogs::setAnswerer([](const Dialogs::Request &r) {
        QTextStream(stderr) << "message: " << r.caption << ": " << r.text << '\n';
        return Dialogs::Answer::Ok;
    });
    // The window starts as the program does: settings beside the executable.
    // They are written for the folder asked for on every run: settings left
    // by a run that was killed would otherwise point this one elsewhere.
    const QString settings = TVelmarData::SettingsFileName(ExecutableFolder());
    const QString folder = QDir(args[1]).absolutePath() + '/';
    QFile::remove(settings);
    {
        TIniFile ini(settings);
        ini.WriteString("DB", "Server", QString());
        ini.WriteString("DB", "Database", folder);
        ini.WriteString("DB", "Login", "SYSDBA");
    }
    QTextStream(stdout) << "corpus folder=" << folder << Qt::endl;
    int result = 0;
    {
        ProgramSession session;
        TForm1 &form = session.form();
        TVelmarData &data = session.data();
        form.resize(1300, 850);
        if (!session.showAndWaitForStartup()) {
            QTextStream(stderr) << "cannot open " << args[1] << " (settings: " << settings << ")\n";
            result = 1;
        } else {
            memoryStage("started");
            form.ShowDocumentsActionExecute(); // the list on screen, filled once: caches, statement preparation
            // VELMAR_BENCH_HEADER_CLICK_ONLY=N: the first header click on a fresh list, N times, then stop.
            if (const int clicks = qEnvironmentVariableIntValue("VELMAR_BENCH_HEADER_CLICK_ONLY"); clicks > 0) {
                for (int i = 0; i < clicks; ++i) {
                    headerClickFresh(form);
                    headerClickFresh(form, true);
                }
                form.close();
                QFile::remove(settings);
                return result;
            }
            // VELMAR_BENCH_FULLTEXT_ONLY=N: the full-text search after a fresh
            // fill and on a read list, beside one statement reading every
            // body, N times, then stop (for profiling and repeated figures).
            if (const int rounds = qEnvironmentVariableIntValue("VELMAR_BENCH_FULLTEXT_ONLY"); rounds > 0) {
                for (int i = 0; i < rounds; ++i) {
                    applyAllDocuments();
                    searchListed(form, rare, "fulltext_search_rare_after_fresh_fill", -1);
                    searchListed(form, rare, "fulltext_search_rare", -1);
                    readAllBodies(data.ZConnection1);
                }
                applyAllDocuments();
                searchListed(form, word, "fulltext_search_common_after_fresh_fill", -1);
                form.close();
                QFile::remove(settings);
                return result;
            }
            QElapsedTimer t;
            // The fill as the user sees it: until the first screen of rows is
            // drawn; five fills, the fastest and the slowest (the machine is shared).
            qint64 fastest = std::numeric_limits<qint64>::max(), slowest = 0;
            for (int i = 0; i < 5; ++i) {
                t.start();
                applyAllDocuments();
                QCoreApplication::processEvents();
                fastest = std::min(fastest, t.elapsed());
                slowest = std::max(slowest, t.elapsed());
            }
            report("list_fill_all_documents", QStringLiteral("rows_read=%1 ms=%2 slowest_of_5_ms=%3")
                                                  .arg(form.DocListView->Rows().RowsRead())
                                                  .arg(fastest)
                                                  .arg(slowest));
            // A picture of the window with the filled list, when asked for.
            if (const QString shot = qEnvironmentVariable("VELMAR_BENCH_SHOT"); !shot.isEmpty())
                form.grab().save(shot);
            // Reference: every row read, as a fill did before it read rows as they are shown.
            t.restart();
            applyAllDocuments();
            const int docs = allRows(form.DocListView).rowCount();
            report("list_fill_reading_every_row", QStringLiteral("rows=%1 ms=%2").arg(docs).arg(t.elapsed()));
            // Until the list's count has come and the list has every row (placeholders after those read).
            t.restart();
            applyAllDocuments();
            while (form.DocListView->Rows().rowCount() < docs && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            report("list_fill_until_counted", QStringLiteral("rows=%1 rows_read=%2 ms=%3")
                                                  .arg(form.DocListView->Rows().rowCount())
                                                  .arg(form.DocListView->Rows().RowsRead())
                                                  .arg(t.elapsed()));
            allRows(form.DocListView); // as the figures after this one expect
            t.restart();
            form.DocListView->scrollToBottom();
            QCoreApplication::processEvents();
            report("list_scroll_to_end_after_reading_all", QStringLiteral("rows=%1 ms=%2").arg(docs).arg(t.elapsed()));
            t.restart();
            form.Fill_UserDocList(nullptr);
            report("user_list_fill_all", QStringLiteral("rows=%1 ms=%2")
                                             .arg(allRows(form.UserDocListView).rowCount())
                                             .arg(t.elapsed()));
            ctrlEndFresh(form);
            ctrlEndFresh(form, true);
            headerClickFresh(form);
            headerClickFresh(form, true);
            oneStatementReferences(data.ZConnection1);
            // VELMAR_BENCH_LISTS_QUICK=2: the list lines only, then stop.
            if (qEnvironmentVariableIntValue("VELMAR_BENCH_LISTS_QUICK") == 2) {
                form.close();
                QFile::remove(settings);
                return result;
            }
            // VELMAR_BENCH_LISTS_QUICK=1: the list lines and the word filter
            // without the file references, then stop (for profiling).
            if (qEnvironmentVariableIntValue("VELMAR_BENCH_LISTS_QUICK") != 0) {
                wordFilter(form, nullptr, rare, word);
                readAllBodies(data.ZConnection1);
                readAllBodiesParallel(data.ZConnection1);
                form.close();
                QFile::remove(settings);
                return result;
            }
            const PlainTextFiles files(data.ZConnection1);
            wordFilter(form, &files, rare, word);

            // VELMAR_BENCH_SEARCH_ONLY=1 runs the fills and the searches in the window
            // only; =2 adds the engine alone and the reading and grep references.
            const bool searchOnly = qEnvironmentVariableIntValue("VELMAR_BENCH_SEARCH_ONLY") != 0;
            const bool withReferences = qEnvironmentVariableIntValue("VELMAR_BENCH_SEARCH_ONLY") == 2;
            if (!searchOnly)
                headerClickSort(form);
            // VELMAR_BENCH_SORT_ONLY=1 stops here.
            if (qEnvironmentVariableIntValue("VELMAR_BENCH_SORT_ONLY") == 0) {
                applyAllDocuments();
                memoryStage("list_filled");
                allRows(form.DocListView);
                memoryStage("list_read_to_its_end");
                if (coldRunsAsked()) {
                    if (emptyFileCache())
                        searchListed(form, rare, "fulltext_search_rare_cold_cache", docs);
                    else
                        report("fulltext_search_rare_cold_cache",
                               QStringLiteral("skipped=the file cache cannot be emptied (needs root)"));
                }
                searchListed(form, rare, "fulltext_search_rare", docs);
                files.SearchSameWord(rare);
                searchListed(form, word, "fulltext_search_common", docs);
                // As a person meets it after a fresh fill: the search first reads
                // the list to its end (it goes from the last row up).
                applyAllDocuments();
                searchListed(form, rare, "fulltext_search_rare_after_fresh_fill", docs);
                applyAllDocuments(); // the results held while the list is read stay bounded
                searchListed(form, word, "fulltext_search_common_after_fresh_fill", docs);
                escapeLatency(form, word);
                escapeLatency(form, rare); // a search that runs for seconds
                applyAllDocuments(); // Esc while the search still reads the list (and searches what it reads)
                escapeLatency(form, rare, "fulltext_search_escape_while_list_is_read");
                if (!searchOnly || withReferences) {
                    searchEngine(form, data.ZConnection1, rare);
                    if (!searchOnly)
                        documentOpens(data.ZConnection1, docs);
                    readAllBodies(data.ZConnection1);
                    readAllBodiesParallel(data.ZConnection1);
                    streamListedBodies(form, data.ZConnection1);
                    files.SearchSameWord(word);
                    if (coldRunsAsked())
                        files.SearchSameWordCold(word);
                }
            }
        }
        form.close();
    }
    QFile::remove(settings);
    return result;
}

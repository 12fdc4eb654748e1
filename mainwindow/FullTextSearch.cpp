/*
 * Searches the stored rich-text bodies of listed documents for a filter's words and passes the
 * hits to an observer. Bodies are read by id through one reused query. TBodySearch first scans the
 * raw text runs through a byte sieve and loads only a body that may hold a word into a document
 * model, where SearchDocument collects hits with context. Run walks the targets in list order,
 * taking results from a worker pipeline when threads are enabled and searching on the calling
 * thread otherwise. It caps hits per document and in total, and it stops on request or once the
 * total limit is reached.
 */
#include "mainwindow/FullTextSearch.h"

#include "filters/FilterUnit.h"
#include "mainwindow/SearchHitStore.h"
#include "mainwindow/SearchPipeline.h"
#include "lang/LANG_Lokalize.h"
#include "platform/Db.h"
#include "platform/richview/RVSearch.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// How long the caller waits for the next document before it lets the window breathe.
constexpr int WaitSliceMs = 10;

} // namespace

TSearchOptions TSearchOptions::FromFilter(const TFilter &filter)
{
    TSearchOptions o;
    o.Text = filter.fFindText;
    o.MatchCase = filter.fDiferentChar;
    o.WholeWord = filter.fCompleteWord;
    o.OnlyFirstRec = filter.fOnlyFirstRec;
    o.IndividualWord = filter.fIndividualWord;
    return o;
}

TStoredBodyReader::TStoredBodyReader(const DbConnection &connection) : m_query(std::make_unique<DbQuery>(connection))
{
    // HitNameColumn supplies the column aliased FileName that Read asks for by name.
    m_query->add(QStringLiteral("Select ") + HitNameColumn() + QStringLiteral(", rtf From Dokumenty "));
    m_query->add(QStringLiteral("where IdDokumenty=:ID"));
}

TStoredBodyReader::~TStoredBodyReader() = default;

TStoredBodyReader::Body TStoredBodyReader::Read(int docId)
{
    m_query->bind(QStringLiteral("ID"), docId);
    m_query->open(); // the same prepared statement each time
    return {m_query->asString(QStringLiteral("FileName")), m_query->asBytes(QStringLiteral("rtf"))};
}

TBodySearch::TBodySearch(const TSearchOptions &options) : m_options(options)
{
    // Each word gets one searcher and one byte sieve, built once and reused for every body.
    for (const QString &word : TFullTextSearch::SplitWords(options.Text, options.IndividualWord))
        m_words.push_back({RVSearch(word, {options.MatchCase, options.WholeWord}), RVUtf8Sieve(word)});
}

bool TBodySearch::mayHold(const QByteArray &body)
{
    // Most runs are told apart by their bytes alone; the others are decoded once.
    const auto noWord = [this](const RVBodyFormat::TextRuns::Run &run) {
        return std::none_of(m_words.begin(), m_words.end(), [&run](const Word &w) {
            // The cheap byte sieve runs first, and the decoded run text is searched only when the
            // sieve lets the run through.
            return w.sieve.mayHold(run.bytes()) && w.search.occursIn(run.text());
        });
    };
    // The body may hold a word unless the scan, applying noWord to its runs, comes back true.
    return !m_runs.scan(body, noWord);
}

QList<TSearchHit> TBodySearch::Search(const QByteArray &body, int maxHits)
{
    if (!mayHold(body))
        return {};
    m_document.loadBody(body); // a missing or foreign body is an empty document
    return TFullTextSearch::SearchDocument(m_document, m_options, maxHits);
}

TFullTextSearch::TFullTextSearch(const DbConnection &connection, const QString &database,
                                 const TSearchOptions &options)
    : m_connection(connection), m_database(database), m_options(options), m_bodies(connection), m_search(options),
      m_searchThreads(DefaultSearchThreads())
{
}

TFullTextSearch::~TFullTextSearch() = default;

int TFullTextSearch::DefaultSearchThreads()
{
    // One reader feeds them, and a few keep up with it; more only take the
    // cores the reader and the window's thread need.
    return std::clamp(QThread::idealThreadCount() - 2, 1, 3);
}

void TFullTextSearch::SetHitLimits(int perDocument, int inAll)
{
    // Limits below 1 become 1, so even a zero or negative setting keeps one hit.
    m_hitsPerDocument = std::max(1, perDocument);
    m_hitsInAll = std::max(1, inAll);
}

QStringList TFullTextSearch::SplitWords(const QString &text, bool individualWord)
{
    return individualWord ? text.split(QLatin1Char(' ')) : QStringList{text};
}

QList<TSearchHit> TFullTextSearch::SearchDocument(const RVDocument &doc, const TSearchOptions &options, int maxHits)
{
    QList<TSearchHit> hits;
    if (options.OnlyFirstRec)
        maxHits = 1;
    const RVSearchText text(doc); // walked once for every word
    for (const QString &word : SplitWords(options.Text, options.IndividualWord)) {
        if (maxHits > 0 && hits.size() >= maxHits)
            break;
        const RVSearch search(word, {options.MatchCase, options.WholeWord});
        // Each word may add only what is left under the limit, and -1 means no limit. For example,
        // maxHits 5 with 3 hits already found lets this word find 2.
        for (const RVSelection &found : search.findAll(text, maxHits > 0 ? maxHits - int(hits.size()) : -1)) {
            TSearchHit hit;
            hit.Selection = found;
            hit.Match = RVSearch::selectedText(doc, found);
            hit.Before = RVSearch::contextBefore(doc, found, ContextChars);
            hit.After = RVSearch::contextAfter(doc, found, ContextChars);
            hits.append(std::move(hit));
        }
    }
    return hits;
}

QString TFullTextSearch::StatusLine(int k, int n, int rows)
{
    // Here 1 of 8 gives 12.5, which rounds to 12, and 3 of 8 gives 37.5, which rounds to 38. n is
    // at least 1 whenever this is reached from Run.
    const int percent = int(std::nearbyint(k * 100.0 / n)); // halves to even
    return QStringLiteral("[%1 % ] - ").arg(percent) + GetLangMessage(Lang_RecordsFound) +
           QStringLiteral(" [%1]").arg(rows);
}

QString TFullTextSearch::AbortedLine(const QString &status)
{
    return GetLangMessage(Lang_aborted) + QStringLiteral(": ") + status;
}

QString TFullTextSearch::LookingLine(const QString &status, const QString &caption)
{
    return status + QStringLiteral(" - ") + GetLangMessage(Lang_LookingDocument) + QStringLiteral(" - ") + caption;
}

QString TFullTextSearch::LimitedLine(const QString &status) const
{
    return status + QStringLiteral(" - ") +
           GetLangMessage(Lang_HitsLimited).arg(m_hitsPerDocument).arg(m_hitsInAll);
}

struct TFullTextSearch::Found {
    QString FileName;
    TPackedHits Hits;
    bool Cut = false;
};

void TSearchObserver::HitsFound(const QString &database, int docId, const QString &fileName, const TPackedHits &hits)
{
    // The packed hits are copied into a list, and each is stamped with the document's origin
    // before going to the list overload.
    QList<TSearchHit> whole = hits;
    for (TSearchHit &hit : whole) {
        hit.Database = database;
        hit.DocID = docId;
        hit.FileName = fileName;
    }
    HitsFound(whole);
}

TFullTextSearch::Found TFullTextSearch::Hledej(int docId)
{
    const TStoredBodyReader::Body body = m_bodies.Read(docId);
    // One hit more than is kept is asked for, so a cut can be detected. With 10000 per document,
    // finding 10001 means hits were left out.
    QList<TSearchHit> hits = m_search.Search(body.Rtf, m_hitsPerDocument + 1);
    const bool cut = hits.size() > m_hitsPerDocument;
    if (cut)
        hits.resize(m_hitsPerDocument);
    return {body.FileName, TPackedHits(hits), cut};
}

std::unique_ptr<TSearchPipeline> TFullTextSearch::SearchAhead() const
{
    // A thread count of 0 or less means searching on the caller's thread instead.
    if (m_searchThreads <= 0)
        return nullptr;
    return std::make_unique<TSearchPipeline>(m_options, m_hitsPerDocument, m_hitsInAll, m_searchThreads);
}

QString TFullTextSearch::Run(const QList<TSearchTarget> &targets, TSearchObserver &observer,
                             std::unique_ptr<TSearchPipeline> ahead)
{
    m_aborted = false;
    m_limited = false;
    std::unique_ptr<TSearchPipeline> pipeline;
    // With no targets no pipeline starts, and any pipeline passed in is dropped below.
    if (m_searchThreads > 0 && !targets.isEmpty()) {
        QList<int> ids;
        for (const TSearchTarget &target : targets)
            ids.append(target.DocID);
        // A pipeline passed in from SearchAhead is reused, since it may already be running;
        // otherwise one is made here.
        pipeline = ahead ? std::move(ahead) : SearchAhead();
        pipeline->Start(m_connection, ids);
    }
    ahead.reset(); // nothing to search: its threads end here
    int rows = 0;
    const int n = int(targets.size());
    // The status line after the last document finished, and its progress
    // line, made only when wanted: thousands of documents may come at once.
    int finished = 0, rowsThen = 0;
    bool progressOwed = false;
    // This is empty before the first document finishes and afterwards names the last finished
    // document.
    const auto status = [&] { return finished == 0 ? QString() : StatusLine(finished, n, rowsThen); };
    const auto progress = [&] {
        // finished - 1 is the index of the last finished target. progress runs only after finished
        // is set to at least 1.
        observer.Progress(LookingLine(status(), observer.TargetCaption(targets, finished - 1)));
        progressOwed = false;
    };
    for (int k = 1; k <= n; ++k) {
        const TSearchTarget &target = targets[k - 1];
        Found found;
        if (pipeline) {
            std::optional<TSearchPipeline::Result> result;
            // Waiting happens in slices of WaitSliceMs, so a deferred progress line and the
            // observer's Waiting hook both run while the workers are busy.
            while (!(result = pipeline->Take(WaitSliceMs))) {
                if (progressOwed)
                    progress();
                observer.Waiting();
            }
            found = {result->FileName, std::move(result->Hits), result->Cut};
        } else {
            found = Hledej(target.DocID);
        }
        observer.LetEventsThrough(); // as after loading the document
        TPackedHits &hits = found.Hits;
        // For example, 199990 rows so far with a limit of 200000 and 25 new hits trims them to 10,
        // and the search ends after this document.
        const bool full = rows + hits.size() > m_hitsInAll;
        if (full)
            hits.resize(m_hitsInAll - rows);
        // Once set, m_limited stays true for the rest of this run.
        m_limited = m_limited || found.Cut || full;
        rows += int(hits.size());
        observer.HitsFound(m_database, target.DocID, found.FileName, hits);
        observer.LetEventsThrough();
        // Stopping is checked after delivery, so this document's hits are kept but the document is
        // not counted as finished in the status.
        if (observer.StopRequested()) {
            m_aborted = true;
            observer.LetEventsThrough();
            break;
        }
        finished = k;
        rowsThen = rows;
        if (observer.ProgressDue())
            progress();
        else
            progressOwed = true;
        // A deferred line is handed over in the wait loop, so a burst of quickly finished
        // documents does not build one line each.
        if (full)
            break;
    }
    // The returned status reflects the last finished document, and a stop or a limit is added in
    // front or after.
    const QString last = m_aborted ? AbortedLine(status()) : status();
    return m_limited ? LimitedLine(last) : last;
}

#include "mainwindow/FullTextSearch.h"

#include "filters/FilterUnit.h"
#include "lang/LANG_Lokalize.h"
#include "platform/Db.h"
#include "platform/richview/RVSearch.h"

#include <cmath>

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
    m_query->add(QStringLiteral("Select FileName, rtf From Dokumenty "));
    m_query->add(QStringLiteral("where IdDokumenty=:ID"));
}

TStoredBodyReader::~TStoredBodyReader() = default;

TStoredBodyReader::Body TStoredBodyReader::Read(int docId)
{
    m_query->bind(QStringLiteral("ID"), docId);
    m_query->open(); // the same prepared statement each time
    return {m_query->asString(QStringLiteral("FileName")), m_query->asBytes(QStringLiteral("rtf"))};
}

TFullTextSearch::TFullTextSearch(const DbConnection &connection, const QString &database,
                                 const TSearchOptions &options)
    : m_database(database), m_options(options), m_bodies(connection)
{
}

QStringList TFullTextSearch::SplitWords(const QString &text, bool individualWord)
{
    return individualWord ? text.split(QLatin1Char(' ')) : QStringList{text};
}

QList<TSearchHit> TFullTextSearch::SearchDocument(const RVDocument &doc, const TSearchOptions &options)
{
    QList<TSearchHit> hits;
    const int limit = options.OnlyFirstRec ? 1 : -1;
    for (const QString &word : SplitWords(options.Text, options.IndividualWord)) {
        if (options.OnlyFirstRec && !hits.isEmpty())
            break;
        const RVSearch search(word, {options.MatchCase, options.WholeWord});
        for (const RVSelection &found : search.findAll(doc, limit)) {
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

QList<TSearchHit> TFullTextSearch::Hledej(int docId, TSearchObserver &observer)
{
    const TStoredBodyReader::Body body = m_bodies.Read(docId);
    m_document.loadBody(body.Rtf); // a missing or foreign body is an empty document
    observer.LetEventsThrough();
    QList<TSearchHit> hits = SearchDocument(m_document, m_options);
    for (TSearchHit &hit : hits) {
        hit.Database = m_database;
        hit.DocID = docId;
        hit.FileName = body.FileName;
    }
    return hits;
}

QString TFullTextSearch::Run(const QList<TSearchTarget> &targets, TSearchObserver &observer)
{
    m_aborted = false;
    QString status;
    int rows = 0;
    const int n = int(targets.size());
    for (int k = 1; k <= n; ++k) {
        const TSearchTarget &target = targets[k - 1];
        const QList<TSearchHit> hits = Hledej(target.DocID, observer);
        rows += int(hits.size());
        observer.HitsFound(hits);
        observer.LetEventsThrough();
        if (observer.StopRequested()) {
            m_aborted = true;
            status = AbortedLine(status);
            observer.LetEventsThrough();
            break;
        }
        status = StatusLine(k, n, rows);
        observer.Progress(LookingLine(status, target.Caption));
    }
    return status;
}

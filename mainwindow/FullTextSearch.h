#pragma once

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/RVPosition.h"
#include "platform/richview/RVSearch.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DbConnection;
class DbQuery;
class TFilter;
class TPackedHits;
class TSearchPipeline;

// What the word filter hands to the full-text search.
struct TSearchOptions {
    QString Text;
    bool MatchCase = false;
    bool WholeWord = false;
    bool OnlyFirstRec = false;   // at most one hit per document
    bool IndividualWord = false; // each blank-separated word by itself

    static TSearchOptions FromFilter(const TFilter &filter);
};

// One occurrence with its context inside the item it starts in.
struct TSearchHit {
    QString Database; // the database the search read the document from
    int DocID = 0;
    QString FileName;
    RVSelection Selection; // bounds as found, in the level of items they lie in
    QString Before;
    QString Match;
    QString After;

    QString Caption() const { return FileName + QStringLiteral(": ") + Before + Match + After; }
};
Q_DECLARE_METATYPE(TSearchHit)

// A listed document, taken when the search starts: later changes of the list
// do not reach the search.
struct TSearchTarget {
    int DocID = 0;
    QString Caption;
};

// What a running search needs of its surroundings.
class TSearchObserver {
public:
    virtual ~TSearchObserver() = default;
    // One document's hits in the order they were found.
    virtual void HitsFound(const QList<TSearchHit> &hits) = 0;
    // The same, packed on the searching thread: a result list takes them
    // as they are. By default unpacked and handed to the form above.
    virtual void HitsFound(const QString &database, int docId, const QString &fileName, const TPackedHits &hits);
    // The progress line after a document.
    virtual void Progress(const QString &label) = 0;
    // Whether the progress line after this document is wanted now; one not
    // wanted is handed over before the search next waits, if it is still
    // the last.
    virtual bool ProgressDue() const { return true; }
    // Pending events are handled (after loading and after searching each document).
    virtual void LetEventsThrough() = 0;
    // Polled after each document: Esc, the stop flag, a refilled list.
    virtual bool StopRequested() = 0;
    // The next document is still being searched; called every few milliseconds.
    virtual void Waiting() {}
    // The caption the progress line names for the index-th target.
    virtual QString TargetCaption(const QList<TSearchTarget> &targets, int index) const
    {
        return targets[index].Caption;
    }
};

// The select-list entry for the name a hit is shown under: the document's
// title, else its file name (a file name may be a mere code), read as "FileName".
inline QString HitNameColumn() { return QStringLiteral("coalesce(nullif(Nazev, ''), FileName) as FileName"); }

// Document bodies by id through one prepared statement, reused for every read.
class TStoredBodyReader {
public:
    struct Body {
        QString FileName; // the name the hits are shown under (HitNameColumn); empty when no row exists
        QByteArray Rtf;
    };
    explicit TStoredBodyReader(const DbConnection &connection);
    ~TStoredBodyReader();
    TStoredBodyReader(const TStoredBodyReader &) = delete;
    TStoredBodyReader &operator=(const TStoredBodyReader &) = delete;

    Body Read(int docId);

private:
    std::unique_ptr<DbQuery> m_query;
};

// Searches stored bodies one after another for the options' words, with
// the hits of TFullTextSearch::SearchDocument on the loaded body. A body is
// first looked through as stored; only one whose text holds a word (or that
// cannot be looked through whole) is loaded into a document model, for the
// hits' places and contexts: most bodies hold none of a rare word.
class TBodySearch {
public:
    explicit TBodySearch(const TSearchOptions &options);
    QList<TSearchHit> Search(const QByteArray &body, int maxHits = -1);

private:
    bool mayHold(const QByteArray &body);

    struct Word {
        RVSearch search;
        RVUtf8Sieve sieve;
    };
    TSearchOptions m_options;
    std::vector<Word> m_words;
    RVBodyFormat::TextRuns m_runs;
    RVDocument m_document; // the last body loaded
};

// Searches the stored bodies of listed documents for the filter's text. Each
// body is loaded into a document model and searched there; no widget is used.
// The documents are searched on worker threads ahead of the caller, who gets
// them one by one in list order, exactly as if they were searched one after
// another. The hits kept are limited per document and in all.
class TFullTextSearch {
public:
    static constexpr int ContextChars = 60;
    static constexpr int DefaultHitsPerDocument = 10000;
    static constexpr int DefaultHitsInAll = 200000;

    TFullTextSearch(const DbConnection &connection, const QString &database, const TSearchOptions &options);
    ~TFullTextSearch();

    // Threads searching at once; 0 reads and searches one document after
    // another on the calling thread. DefaultSearchThreads() unless set.
    void SetSearchThreads(int threads) { m_searchThreads = threads; }
    static int DefaultSearchThreads();
    void SetHitLimits(int perDocument, int inAll);

    // The words searched for: the whole text, or with IndividualWord every
    // blank ends a word (two blanks give an empty word, which finds nothing).
    static QStringList SplitWords(const QString &text, bool individualWord);
    // The hits of one loaded document in the order found: word by word, each
    // word from the document's start; with OnlyFirstRec the first hit only;
    // at most maxHits when that is positive.
    static QList<TSearchHit> SearchDocument(const RVDocument &doc, const TSearchOptions &options, int maxHits = -1);

    // "[p % ] - Records found [rows]" after document k of n.
    static QString StatusLine(int k, int n, int rows);
    static QString AbortedLine(const QString &status);
    static QString LookingLine(const QString &status, const QString &caption);
    // The status line followed by the note that hits were left out.
    QString LimitedLine(const QString &status) const;

    // A search begun before its targets are known, for the list's own read
    // to feed (see TSearchPipeline); nothing without worker threads.
    std::unique_ptr<TSearchPipeline> SearchAhead() const;

    // Searches the targets in the given order and returns the last status line
    // (the aborted form when a stop was requested). A document's hits reach
    // the observer once it is searched; the search stops after the document
    // that brings the hits past the limit in all. ahead: what SearchAhead
    // gave, fed meanwhile.
    QString Run(const QList<TSearchTarget> &targets, TSearchObserver &observer,
                std::unique_ptr<TSearchPipeline> ahead = nullptr);
    bool Aborted() const { return m_aborted; }
    bool Limited() const { return m_limited; } // hits were left out

private:
    struct Found;
    // Reads and searches one document on the calling thread.
    Found Hledej(int docId);

    const DbConnection &m_connection;
    QString m_database;
    TSearchOptions m_options;
    TStoredBodyReader m_bodies;
    TBodySearch m_search; // of the documents searched on the calling thread
    int m_searchThreads;
    int m_hitsPerDocument = DefaultHitsPerDocument;
    int m_hitsInAll = DefaultHitsInAll;
    bool m_aborted = false;
    bool m_limited = false;
};

#pragma once

#include "filters/FoldedTextCache.h"
#include "platform/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>

class TDocListTextFilter;
class TFilter;
class TPlainTextMatch;

// One row of a document list as the list shows it: the caption, the
// sub-items in column order (the document id always last, without a column)
// and the row's picture.
struct TDocListRow {
    QString Caption;
    QStringList SubItems;
    int ImageIndex = -1;
    int DocID = 0;
    // What column shows: the caption in column 0, then the sub-items; the
    // last sub-item, the id, has no column.
    QString Text(int column) const
    {
        if (column == 0)
            return Caption;
        return column > 0 && column < SubItems.size() ? SubItems[column - 1] : QString();
    }
};

// The rows of one list statement, read as the list needs them. The
// statement stays open, in a transaction of its own that only reads, until
// its last row was read or the cursor goes. Inside an explicit transaction of
// the connection every row is read at once: that transaction's end would
// close the statement.
class TDocListCursor {
public:
    using MakeRow = std::function<TDocListRow(const DbQuery &)>;
    // A row's body, offered as the statement reads the row, while its page is
    // at hand: the row's place in the list (0 for the statement's first row),
    // the document id and file name, and a call that reads the body.
    using BodySink = std::function<void(int place, int docId, const QString &fileName,
                                        const std::function<QByteArray()> &readBody)>;
    // Rows kept only where the statement's plain-text column matches.
    // With a cache and a scan of it (a match without case sensitivity, a
    // statement with the version columns of
    // DocListQuery::SharedListWithTextVersions), a text is read from the
    // database only where the cache holds no copy of the row's version, and
    // every text read is added to the cache.
    struct TextTest {
        QString Column;
        std::shared_ptr<const TPlainTextMatch> Match;
        std::shared_ptr<TFoldedTextCache> Cache;
        std::shared_ptr<TFoldedTextCache::Scanning> Scan; // running on, its verdicts used as it goes
        bool MarkComplete; // the statement lists every undeleted document (false when left out)
    };
    // A statement in an order (DocListQuery::Order), with its key column
    // DocListQuery::KeyColumn(). Rows of equal keys come together: they are
    // read as a whole and put in the list's order by SortRun. The statement
    // in the opposite order reads the list's last rows.
    struct Ordered {
        QStringList ReversedLines; // empty: none
        // Puts rows [from, to) of equal keys in order; null where keys are unique.
        std::function<void(QList<TDocListRow> &rows, qsizetype from, qsizetype to)> SortRun;
    };
    // Opens the statement (a failure throws and leaves nothing open).
    // bodyColumn: the statement's body column, read only for a sink; the
    // statement then has a FileName column too. Without a text test the
    // statement sees the database as it was when it was opened, and so do
    // the rows read at their places and at the end.
    TDocListCursor(const DbConnection &connection, const QStringList &lines, MakeRow makeRow,
                   const QString &bodyColumn = QString(), TextTest textTest = {}, Ordered ordered = {});
    ~TDocListCursor();
    // Up to count rows in the order the database gives them; fewer at the end,
    // or when stopAsked says so (looked at before each row, and while rows are
    // tested and left out).
    QList<TDocListRow> Read(qsizetype count, const std::function<bool()> &stopAsked = {});
    QList<TDocListRow> ReadAll() { return Read(std::numeric_limits<qsizetype>::max()); }
    bool AtEnd() const;
    // Up to count rows from place first on (0: the statement's first row),
    // fewer at the end, by the same statement told to skip the rows before
    // them: the rows it gives at those places, without making the rows
    // before. On the statement's connection, beside its open cursor, which
    // reads on unmoved. Not where a text test leaves rows out.
    QList<TDocListRow> ReadAt(int first, int count, const std::function<bool()> &stopAsked = {}) const;
    // Rows of equal keys that a place could cut apart are never read so.
    bool ReadsAt() const { return !m_textFilter && !m_ordered.SortRun; }
    // At least count rows from the end of the list, in the list's order, by
    // the reversed statement: the rows the statement would give last. Empty
    // when stopped.
    QList<TDocListRow> ReadLast(int count, const std::function<bool()> &stopAsked = {}) const;
    bool ReadsLast() const { return !m_textFilter && !m_ordered.ReversedLines.isEmpty(); }
    // Whether the rows can offer their bodies.
    bool GivesBodies() const { return !m_bodyColumn.isEmpty(); }
    // Offers the body of every row read from the statement from now on, until
    // set to nothing. On the thread that reads.
    void SetBodySink(BodySink sink) { m_bodySink = std::move(sink); }
    // Keeps the statement's connection alive as long as the statement.
    void KeepConnection(std::shared_ptr<const DbConnection> connection) { m_connection = std::move(connection); }

private:
    QList<TDocListRow> readFromStatement(qsizetype count, const std::function<bool()> &stopAsked);
    // Rows from query, at least count and then up to the end of their last
    // run of equal keys, each run put in order. Without a whole last run
    // (stopped, or the statement ended), keys.back() tells the run it is of.
    QList<TDocListRow> readRuns(DbQuery &query, qsizetype count, const std::function<bool()> &stopAsked,
                                QStringList &keys, const std::function<void(const TDocListRow &)> &eachRow) const;
    void sortRuns(QList<TDocListRow> &rows, const QStringList &keys) const;
    // The same through the text test: whole tested batches, at least count
    // rows unless the statement ends or a stop is asked for.
    QList<TDocListRow> readTested(qsizetype count, const std::function<bool()> &stopAsked);
    // The row's text as the cache's verdict, else read for the test.
    void addTested(const std::function<bool()> &stopAsked);
    // Once every row was read: the cache told what it holds.
    void cacheRead();

    QList<TDocListRow> m_read; // rows read ahead, handed out first
    const QStringList m_lines;
    const DbConnection &m_opened; // where the statement was opened
    std::shared_ptr<const DbConnection> m_connection; // declared first: it goes after the statement
    DbKeptQuery m_kept; // a fill of the same list again finds it prepared
    DbQuery &m_query;
    MakeRow m_makeRow;
    const QString m_bodyColumn;
    BodySink m_bodySink;
    int m_made = 0; // rows read from the statement
    const QString m_textColumn;
    std::unique_ptr<TDocListTextFilter> m_textFilter; // rows read and not yet tested or taken
    std::shared_ptr<TFoldedTextCache> m_cache; // until the statement's end
    std::shared_ptr<TFoldedTextCache::Scanning> m_scan;
    bool m_markComplete = false;
    TFoldedTextCache::OlderRows m_older; // of the rows read, for MarkComplete
    const Ordered m_ordered;
    // The rows of a run begun by a read that was stopped, and their keys:
    // the next read goes on with them.
    QList<TDocListRow> m_run;
    QStringList m_runKeys;
};

// The statements of the two document lists, built from the registry's
// fragments and the quick-search text, one cursor each.
class DocListRows {
public:
    static constexpr int OwnDocumentImage = 5;
    static constexpr int OtherDocumentImage = 15;

    // The shared list; the administrator's name only for rights level 1.
    // Without a join fragment it is read in the order of document ids.
    static std::unique_ptr<TDocListCursor> ReadShared(const DbConnection &connection, const TFilter &filter,
                                                      const QString &searchText, int rightsLevel);
    // The same list in the order of a header sort by column (DocListSort),
    // read in that order from the database; null where the database cannot
    // give that order (another column, a join fragment, a text test, no
    // indexes), which the program then sorts itself.
    static std::unique_ptr<TDocListCursor> ReadSharedSorted(const DbConnection &connection, const TFilter &filter,
                                                            const QString &searchText, int rightsLevel, int column,
                                                            bool ascending);
    static bool SortsShared(const DbConnection &connection, const TFilter &filter, int rightsLevel, int column);
    // With a text test in the filter, the plain texts are read with the rows
    // and tested here (TDocListTextFilter); the rows have no bodies then.
    // The user list: owner, size, public and read-only marks; picture by owner.
    static std::unique_ptr<TDocListCursor> ReadUser(const DbConnection &connection, const TFilter &filter,
                                                    const QString &searchText, int loggedUserID);
    // The third list: file name, the administrator's surname, the document picture.
    static std::unique_ptr<TDocListCursor> ReadPopUp(const DbConnection &connection, const TFilter &filter);
    // The rows a count statement (DocListQuery::SharedCount, UserCount) gives.
    static int Count(const DbConnection &connection, const QStringList &lines);
    // Title before, then " surname", " first name", " title after", each when not empty.
    static QString OwnerName(const QString &titulPred, const QString &prijmeni, const QString &jmeno,
                             const QString &titulZa);
    // The name a list shows: Nazev, or FileName when Nazev is empty.
    static QString Caption(const QString &nazev, const QString &fileName);

    // With no more cached texts matching than this, the engine gives only
    // the rows written since the cache was complete and those documents.
    static constexpr int NarrowedMatches = 1000;

private:
    static std::unique_ptr<TDocListCursor> readShared(const DbConnection &connection, const TFilter &filter,
                                                      const QString &searchText, int rightsLevel, int sortColumn,
                                                      bool ascending);
    static std::shared_ptr<TFoldedTextCache> cacheFor(const DbConnection &connection);
    // A scan of the database's cache begun; nothing when there is no cache.
    static std::shared_ptr<TFoldedTextCache::Scanning> scanFor(const DbConnection &connection,
                                                               const std::shared_ptr<const TPlainTextMatch> &match,
                                                               std::shared_ptr<TFoldedTextCache> &cache);
    // The condition that narrows the shared list with texts to what the
    // cache cannot tell and what it says matches; empty for every row.
    static QString narrowing(const DbConnection &connection, const TFilter &filter,
                             TFoldedTextCache::Scanning &scan);
};

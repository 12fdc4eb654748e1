/*
 * Builds the cursors that read document lists and reads their rows. Each DocListRows reader puts
 * together the statement's lines through DocListQuery, and a row maker that turns the statement's
 * current row into a TDocListRow. TDocListCursor keeps that statement open and hands out rows in
 * steps through Read. The rows come either straight from the statement, where runs of equal sort
 * keys are put in order locally, or through a text filter whose threads test each row's text,
 * helped where possible by a scan of the folded-text cache that already knows verdicts. ReadAt and
 * ReadLast open further statements in the open statement's transaction to read rows at given
 * places or from the end.
 */
#include "mainwindow/DocListRows.h"

#include "filters/DocListQuery.h"
#include "filters/FilterUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "filters/PlainTextMatch.h"
#include "mainwindow/DbWorker.h"
#include "mainwindow/DocListSort.h"
#include "mainwindow/DocListTextFilter.h"
#include "platform/Db.h"
#include "store/ListOrderIndexes.h"
#include "store/Managers.h"
#include "store/SizeColumn.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// The text shown in the public and read-only columns when they are set.
const QString Mark = QStringLiteral("X");
}

QString DocListRows::Caption(const QString &nazev, const QString &fileName)
{
    // A null title counts as empty here too, since isEmpty is true for it.
    return nazev.isEmpty() ? fileName : nazev;
}

// The lines must give the count in a column named N. Only the first row is read.
int DocListRows::Count(const DbConnection &connection, const QStringList &lines)
{
    DbQuery q(connection);
    DocListQuery::AddTo(q, lines);
    q.setReadOnly();
    q.open();
    return q.asInt(QStringLiteral("N"));
}

QString DocListRows::OwnerName(const QString &titulPred, const QString &prijmeni, const QString &jmeno,
                               const QString &titulZa)
{
    // Each later part that is not empty is added with one space before it, e.g. ("Dr.", "A", "",
    // "") gives "Dr. A".
    QString name = titulPred;
    for (const QString *part : {&prijmeni, &jmeno, &titulZa})
        if (!part->isEmpty())
            name += ' ' + *part;
    return name;
}

TDocListCursor::TDocListCursor(const DbConnection &connection, const QStringList &lines, MakeRow makeRow,
                               const QString &bodyColumn, TextTest textTest, Ordered ordered)
    : m_lines(lines), m_opened(connection), m_kept(connection, lines.join('\n')), m_query(*m_kept), m_makeRow(std::move(makeRow)), m_bodyColumn(bodyColumn),
      m_textColumn(textTest.Column), m_ordered(std::move(ordered))
{
    // Inside an explicit transaction the rows may be its own, not yet
    // committed: their versions name no text for good.
    if (textTest.Cache && textTest.Scan && !connection.InTransaction() && !textTest.Match->CaseSensitive()) {
        // The cached path needs a cache, a scan over it and a match that ignores case. The filter
        // then runs on the default thread count and consults the same cache.
        m_cache = textTest.Cache;
        m_scan = std::move(textTest.Scan);
        m_markComplete = textTest.MarkComplete;
        m_textFilter = std::make_unique<TDocListTextFilter>(std::move(textTest.Match),
                                                            TDocListTextFilter::DefaultThreads(), textTest.Cache);
    } else if (textTest.Match) {
        // Otherwise a match alone is tested by the filter with no cache.
        m_textFilter = std::make_unique<TDocListTextFilter>(std::move(textTest.Match));
    }
    m_query.setReadOnly().setBlobsOnDemand();
    // Rows read at their places and at the end see the rows the open
    // statement sees, whatever other workstations change meanwhile.
    if (!m_textFilter)
        m_query.setSnapshot();
    m_query.open();
    // Within an explicit transaction every row is read here at once into m_read, which Read hands
    // out first.
    if (connection.InTransaction())
        m_read = Read(std::numeric_limits<qsizetype>::max());
}

TDocListCursor::~TDocListCursor() = default;

QList<TDocListRow> TDocListCursor::Read(qsizetype count, const std::function<bool()> &stopAsked)
{
    // Rows left over from the last read come first.
    QList<TDocListRow> rows = std::exchange(m_read, {});
    if (rows.size() < count)
        rows += m_textFilter ? readTested(count - rows.size(), stopAsked)
                             : readFromStatement(count - rows.size(), stopAsked);
    // The filter hands back whole tested batches, so more rows than asked can arrive, e.g. count
    // 256 and 300 rows passed give 256 now and the other 44 first next time.
    if (rows.size() > count) { // the rest of a tested batch comes first next time
        m_read = rows.sliced(count);
        rows.resize(count);
    }
    return rows;
}

QList<TDocListRow> TDocListCursor::readTested(qsizetype count, const std::function<bool()> &stopAsked)
{
    QList<TDocListRow> rows;
    // Feeds rows to the filter in batches while it has room, and takes its oldest tested batch
    // when it has none. The loop ends when enough rows passed, when a stop is asked (what passed
    // so far is returned), or when the statement has ended and nothing is pending.
    while (rows.size() < count) {
        // Reading goes on while the threads test what was read before.
        while (!m_query.eof() && m_textFilter->Room()) {
            // m_made counts every row the statement gave, whether it passes or not.
            for (int i = 0; i < TDocListTextFilter::BatchRows && !m_query.eof(); ++i, m_query.next(), ++m_made)
                addTested(stopAsked);
            if (m_query.eof()) {
                m_textFilter->Flush();
                m_query.finish(); // the last row read: the transaction ends here
            }
            if (stopAsked && stopAsked())
                return rows;
        }
        // Nothing left to test means the reading is over. If the statement has ended too, the
        // cache learns what this read found.
        if (m_textFilter->Pending() == 0) {
            if (m_query.eof() && m_cache)
                cacheRead();
            break;
        }
        rows += m_textFilter->TakeOldest();
    }
    return rows;
}

void TDocListCursor::addTested(const std::function<bool()> &stopAsked)
{
    // Without a scan every row's text goes to the filter.
    if (!m_scan) {
        m_textFilter->Add(m_makeRow(m_query), m_query.asStoredBytes(m_textColumn));
        return;
    }
    // Rows whose verdicts the cache holds call no engine that a cancel would stop.
    if (TDbWorker::JobCancelled())
        throw DbCancelledError(QStringLiteral("Cancelled."));
    // A null stamp becomes the lowest qint64, so the row still has a key.
    const TTextKey key{m_query.asInt(QStringLiteral("idDokumenty")), m_query.asInt64(DocListQuery::VersionColumn()),
                       m_query.isNull(DocListQuery::StampColumn()) ? std::numeric_limits<qint64>::min()
                                                                   : m_query.asInt64(DocListQuery::StampColumn())};
    // Versions older than the cache's oldest active one are gathered for MarkComplete in
    // cacheRead.
    if (m_markComplete && key.Version < m_cache->OldestActive())
        m_older.Add(key.Id, key.Version);
    // The scan may still be at the blocks holding this text.
    const std::optional<bool> matches =
        m_scan->Matches(key, [&stopAsked] { return (stopAsked && stopAsked()) || TDbWorker::JobCancelled(); });
    // With no verdict the text is tested under this key. A match keeps the row without a test, and
    // a non-match drops it.
    if (!matches)
        m_textFilter->Add(m_makeRow(m_query), m_query.asStoredBytes(m_textColumn), key);
    else if (*matches)
        m_textFilter->AddKept(m_makeRow(m_query));
}

void TDocListCursor::cacheRead()
{
    m_cache->Flush(); // the next fill finds every text read
    const std::shared_ptr<const TFoldedTextCache::Scanned> all = m_scan->Finish();
    // A file found damaged half-way gave verdicts that no file holds now.
    if (m_markComplete && (all || !m_scan->GaveVerdicts()))
        m_cache->MarkComplete(m_older);
    // Written again off this thread: the list waits for none of it.
    if (all && all->WorthCompacting())
        TFoldedTextCache::CompactLater(m_cache, all);
    // Dropped so that cacheRead runs only once, because readTested calls it only while m_cache is
    // set. Later reads take the path without the scan.
    m_cache.reset();
    m_scan.reset();
}

namespace {

// The key of an ordered statement's row; the engine compares texts as if
// padded with blanks, so trailing ones make no other key.
QString runKey(const DbQuery &query)
{
    const QString column = DocListQuery::KeyColumn();
    // A null key gives an empty string, and any other key gets a V in front, so null never equals
    // an empty text: "" gives "V".
    if (query.isNull(column))
        return QString();
    QString key = query.asString(column);
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return QLatin1Char('V') + key;
}

} // namespace

void TDocListCursor::sortRuns(QList<TDocListRow> &rows, const QStringList &keys) const
{
    // The statement orders only by its key. Each run of equal keys is handed to SortRun, e.g. keys
    // Va, Va, Vb sort rows 0 to 1 as one run and leave row 2.
    if (!m_ordered.SortRun)
        return;
    for (qsizetype from = 0; from < rows.size();) {
        qsizetype to = from + 1;
        while (to < rows.size() && keys[to] == keys[from])
            ++to;
        if (to - from > 1)
            m_ordered.SortRun(rows, from, to);
        from = to;
    }
}

QList<TDocListRow> TDocListCursor::readRuns(DbQuery &query, qsizetype count, const std::function<bool()> &stopAsked,
                                            QStringList &keys, const std::function<void(const TDocListRow &)> &eachRow) const
{
    QList<TDocListRow> rows;
    // keys may already hold the keys of a carried run, and those count toward count. Past count,
    // reading goes on while the current row continues the last run, so the count never splits a
    // run.
    const bool runs = bool(m_ordered.SortRun);
    const auto runGoesOn = [&] { return runs && !keys.isEmpty() && runKey(query) == keys.back(); };
    // A stop is looked at before each row: a slow row costs the wait for one row only.
    for (; (qsizetype(keys.size()) < count || runGoesOn()) && !query.eof() && !(stopAsked && stopAsked()); query.next()) {
        rows.append(m_makeRow(query));
        if (runs)
            keys.append(runKey(query));
        else
            keys.append(QString());
        if (eachRow)
            eachRow(rows.last());
    }
    return rows;
}

QList<TDocListRow> TDocListCursor::readFromStatement(qsizetype count, const std::function<bool()> &stopAsked)
{
    // A run a stopped read began goes on first.
    QList<TDocListRow> rows = std::exchange(m_run, {});
    QStringList keys = std::exchange(m_runKeys, {});
    // m_made is the row's number in statement order. The body is passed as a function, so it is
    // fetched only if the sink calls it. Rows of a carried run were numbered when they were first
    // read.
    rows += readRuns(m_query, count, stopAsked, keys, [this](const TDocListRow &row) {
        if (m_bodySink && GivesBodies())
            // The hits are shown under the row's name (its title, else its file name).
            m_bodySink(m_made, row.DocID, row.Caption, [this] { return m_query.asBytes(m_bodyColumn); });
        ++m_made;
    });
    if (m_query.eof()) {
        m_query.finish(); // the last row read: the transaction ends here
    } else if (m_ordered.SortRun && !keys.isEmpty() && runKey(m_query) == keys.back()) {
        // Stopped inside a run: it is put in order once it is whole.
        qsizetype from = keys.size() - 1;
        while (from > 0 && keys[from - 1] == keys.back())
            --from;
        m_run = rows.sliced(from);
        m_runKeys = keys.sliced(from);
        rows.resize(from);
        keys.resize(from);
    }
    // Runs that end before the last row read are whole, so they can be sorted now.
    sortRuns(rows, keys);
    return rows;
}

QList<TDocListRow> TDocListCursor::ReadLast(int count, const std::function<bool()> &stopAsked) const
{
    // Reads the reversed statement in the open statement's transaction, count rows and on to the
    // end of the last run. It then turns them around into list order and sorts runs as forward
    // reading does. A stopped read gives no rows at all, not part of a page.
    if (count <= 0 || !ReadsLast())
        return {};
    DbQuery q(m_connection ? *m_connection : m_opened);
    DocListQuery::AddTo(q, m_ordered.ReversedLines);
    q.setReadOnly().setBlobsOnDemand().runInTransactionOf(m_query);
    q.open();
    QStringList keys;
    QList<TDocListRow> rows = readRuns(q, count, stopAsked, keys, {});
    if (stopAsked && stopAsked())
        return {};
    std::reverse(rows.begin(), rows.end());
    std::reverse(keys.begin(), keys.end());
    sortRuns(rows, keys);
    return rows;
}

QList<TDocListRow> TDocListCursor::ReadAt(int first, int count, const std::function<bool()> &stopAsked) const
{
    QList<TDocListRow> rows;
    if (count <= 0 || first < 0 || !ReadsAt())
        return rows;
    DbQuery q(m_connection ? *m_connection : m_opened);
    QStringList lines = m_lines;
    // A closing line of a lone semicolon is dropped so that the rows clause ends the statement.
    if (!lines.isEmpty() && lines.last().trimmed() == QLatin1String(";"))
        lines.removeLast();
    lines.append(QStringLiteral("rows :FIRSTPLACE to :LASTPLACE;"));
    DocListQuery::AddTo(q, lines);
    // The places are one-based, so first 0 and count 256 read rows 1 to 256.
    q.bind(QStringLiteral("FIRSTPLACE"), first + 1).bind(QStringLiteral("LASTPLACE"), first + count);
    q.setReadOnly().setBlobsOnDemand().runInTransactionOf(m_query);
    q.open();
    for (; !q.eof() && !(stopAsked && stopAsked()); q.next())
        rows.append(m_makeRow(q));
    return rows;
}

bool TDocListCursor::AtEnd() const
{
    // At the end only when nothing waits anywhere: no held rows, no carried run, no statement
    // rows, and no rows in the filter.
    return m_read.isEmpty() && m_run.isEmpty() && m_query.eof() && (!m_textFilter || m_textFilter->Pending() == 0);
}

namespace {

// Rights level 1 puts the administrator's column before the size, as readShared's row maker does.
int sizeColumn(int rightsLevel) { return rightsLevel == 1 ? 2 : 1; }

} // namespace

bool DocListRows::SortsShared(const DbConnection &connection, const TFilter &filter, int rightsLevel, int column)
{
    // The administrator's name comes from the program's list of managers.
    return (column == 0 || column == sizeColumn(rightsLevel)) && !filter.TextMatch() &&
           filter.fJoinScript.isEmpty() && TListOrderIndexes::Present(connection);
}

std::unique_ptr<TDocListCursor> DocListRows::ReadShared(const DbConnection &connection, const TFilter &filter,
                                                        const QString &searchText, int rightsLevel)
{
    return readShared(connection, filter, searchText, rightsLevel, -1, true);
}

std::unique_ptr<TDocListCursor> DocListRows::ReadSharedSorted(const DbConnection &connection, const TFilter &filter,
                                                              const QString &searchText, int rightsLevel, int column,
                                                              bool ascending)
{
    // A null cursor tells the caller that the statement cannot give this order.
    if (!SortsShared(connection, filter, rightsLevel, column))
        return nullptr;
    return readShared(connection, filter, searchText, rightsLevel, column, ascending);
}

std::unique_ptr<TDocListCursor> DocListRows::readShared(const DbConnection &connection, const TFilter &filter,
                                                        const QString &searchText, int rightsLevel, int sortColumn,
                                                        bool ascending)
{
    const QString size = TSizeColumn::Expression(connection);
    const std::shared_ptr<const TPlainTextMatch> match = filter.TextMatch();
    // The shared texts are kept upper-cased on the workstation; the users'
    // database is small, and holds texts another login may not read.
    TDocListCursor::TextTest textTest{DocListQuery::TextColumn(), match};
    QStringList lines;
    // Inside a transaction, or with a case-sensitive match, there is no cache and hence no scan.
    if (match && !match->CaseSensitive() && !connection.InTransaction()) {
        textTest.Cache = cacheFor(connection);
    }
    // cacheFor may give null, and then no scan is made.
    if (textTest.Cache)
        textTest.Scan = scanFor(connection, match, textTest.Cache);
    if (textTest.Scan) {
        const QString narrowed = narrowing(connection, filter, *textTest.Scan);
        lines = DocListQuery::SharedListWithTextVersions(filter, searchText, size, narrowed);
        // Only a read of every undeleted row knows the fingerprint of the older ones.
        textTest.MarkComplete = narrowed.isEmpty() && filter.EngineAndScript() == TFilterByWord::UndeletedCondition() &&
                                filter.fJoinScript.isEmpty() && searchText.isEmpty();
    } else if (match) {
        lines = DocListQuery::SharedListWithTexts(filter, searchText, size);
    }
    // In a join fragment's rows a document may come more than once: no order.
    DocListOrder order;
    TDocListCursor::Ordered ordered;
    if (!match && filter.fJoinScript.isEmpty()) {
        // Without a sort column the rows are ordered by id, with no SortRun.
        if (sortColumn < 0) {
            order.Key = DocListQuery::IdKey();
        } else {
            order = {sortColumn == 0 ? DocListQuery::NameKey() : DocListQuery::SizeKey(), !ascending};
            // Rows with equal statement keys are put in order here, stably, by a key made of the
            // caption, the column's text and the document id.
            ordered.SortRun = [sortColumn, ascending](QList<TDocListRow> &rows, qsizetype from, qsizetype to) {
                std::vector<std::pair<DocListSort::Key, TDocListRow>> run;
                for (qsizetype i = from; i < to; ++i)
                    run.emplace_back(DocListSort::MakeKey(rows[i].Caption, rows[i].Text(sortColumn), rows[i].DocID),
                                     std::move(rows[i]));
                std::stable_sort(run.begin(), run.end(), [ascending](const auto &a, const auto &b) {
                    return DocListSort::Before(a.first, b.first, ascending);
                });
                for (qsizetype i = from; i < to; ++i)
                    rows[i] = std::move(run[size_t(i - from)].second);
            };
        }
        if (TListOrderIndexes::Present(connection))
            ordered.ReversedLines = DocListQuery::SharedListWithBodies(filter, searchText, size, order.Reversed());
    }
    // With a match the lines were set above and no body column is passed, so such a list offers no
    // bodies.
    if (!match)
        lines = DocListQuery::SharedListWithBodies(filter, searchText, size, order);
    return std::make_unique<TDocListCursor>(
        connection, lines,
        [rightsLevel](const DbQuery &q) {
            TDocListRow row;
            row.Caption = Caption(q.asString("Nazev"), q.asString("FileName"));
            row.DocID = q.asInt("idDokumenty");
            if (rightsLevel == 1) {
                QString manager;
                GetManagerName(rightsLevel, q.asInt("MyIDSpravci"), manager);
                row.SubItems.append(manager);
            }
            // The id is always the last sub-item, which the model shows in no column.
            row.SubItems << q.asString("velikost") << QString::number(row.DocID);
            row.ImageIndex = OwnDocumentImage;
            return row;
        },
        match ? QString() : DocListQuery::BodyColumn(), textTest, std::move(ordered));
}

std::shared_ptr<TFoldedTextCache> DocListRows::cacheFor(const DbConnection &connection)
{
    try {
        return TFoldedTextCache::ForConnection(connection);
    } catch (const DbCancelledError &) {
        throw;
    } catch (const DbConnectionLostError &) {
        throw;
    } catch (const DatabaseError &) {
        return nullptr; // the database cannot name itself to this login: every text is read from it
    }
}

std::shared_ptr<TFoldedTextCache::Scanning> DocListRows::scanFor(const DbConnection &connection,
                                                                 const std::shared_ptr<const TPlainTextMatch> &match,
                                                                 std::shared_ptr<TFoldedTextCache> &cache)
{
    const int threads = TDocListTextFilter::DefaultThreads();
    auto scan = std::make_shared<TFoldedTextCache::Scanning>(cache, match, threads,
                                                             TFoldedTextCache::LaterFile::Leave, NarrowedMatches);
    // A scan that finds the cache file later than the database is made again from a fresh cache,
    // this time told to remove such a file. The caller's cache is replaced through the reference.
    if (scan->Later()) {
        // Written by another program of this user since the database was
        // asked, or the database is an earlier copy now: asked again, it tells.
        cache = cacheFor(connection);
        if (!cache)
            return nullptr;
        scan = std::make_shared<TFoldedTextCache::Scanning>(cache, match, threads, TFoldedTextCache::LaterFile::Remove,
                                                            NarrowedMatches);
    }
    return scan;
}

QString DocListRows::narrowing(const DbConnection &connection, const TFilter &filter, TFoldedTextCache::Scanning &scan)
{
    // Rows of other documents than undeleted ones may be missing from the cache.
    if (scan.SyncedBelow() <= 0 || filter.EngineAndScript() != TFilterByWord::UndeletedCondition())
        return QString();
    // Most rows: the whole list costs no more, and its first rows come before the scan's end.
    const auto cancelled = [] { return TDbWorker::JobCancelled(); };
    const bool few = scan.FewMatches(cancelled);
    // A cancel during the estimate throws rather than reading the whole list.
    if (cancelled())
        throw DbCancelledError(QStringLiteral("Cancelled."));
    const std::shared_ptr<const TFoldedTextCache::Scanned> scanned = few ? scan.Finish(cancelled) : nullptr;
    if (!scanned) {
        if (cancelled())
            throw DbCancelledError(QStringLiteral("Cancelled."));
        return QString();
    }
    QList<int> matching;
    // Gathering stops at NarrowedMatches + 1 ids, enough to know there are too many.
    for (const auto &[id, verdict] : scanned->Latest)
        if (verdict.Matches && matching.size() <= NarrowedMatches)
            matching.append(id);
    if (matching.size() > NarrowedMatches)
        return QString();
    // The older rows must still be those the cache was complete for.
    DbQuery q(connection);
    DocListQuery::AddTo(q, DocListQuery::SharedOlderRows(scanned->SyncedBelow));
    q.setReadOnly();
    q.open();
    if (TFoldedTextCache::OlderRows{q.asInt64(QStringLiteral("N")), q.asInt64(QStringLiteral("Versions")),
                                    q.asInt64(QStringLiteral("Mixed"))} != scanned->Older)
        return QString();
    // Documents changed at or past the sync point come regardless, since the cache may not know
    // them.
    return DocListQuery::ChangedOrListed(scanned->SyncedBelow, matching);
}

std::unique_ptr<TDocListCursor> DocListRows::ReadUser(const DbConnection &connection, const TFilter &filter,
                                                      const QString &searchText, int loggedUserID)
{
    const QString size = TSizeColumn::Expression(connection);
    const std::shared_ptr<const TPlainTextMatch> match = filter.TextMatch();
    return std::make_unique<TDocListCursor>(
        connection,
        match ? DocListQuery::UserListWithTexts(filter, searchText, size)
              : DocListQuery::UserList(filter, searchText, size),
        [loggedUserID](const DbQuery &q) {
            TDocListRow row;
            row.Caption = Caption(q.asString("Nazev"), q.asString("FileName"));
            row.DocID = q.asInt("idDokumenty");
            // A null ReadOnly means not public; public with a nonzero ReadOnly means read-only
            // too.
            const bool isPublic = !q.isNull("ReadOnly");
            const bool readOnly = isPublic && q.asInt("ReadOnly") != 0;
            // Sub-items are the owner's name, the size, the public mark, the read-only mark and
            // the id.
            row.SubItems << OwnerName(q.asString("TitulPred"), q.asString("Prijmeni"), q.asString("Jmeno"),
                                      q.asString("TitulZa"))
                         << q.asString("velikost") << (isPublic ? Mark : QString()) << (readOnly ? Mark : QString())
                         << QString::number(row.DocID);
            // The logged user's own documents get the own-document picture.
            row.ImageIndex = q.asInt("IDSpravci") == loggedUserID ? OwnDocumentImage : OtherDocumentImage;
            return row;
        },
        QString(), TDocListCursor::TextTest{DocListQuery::TextColumn(), match});
}

std::unique_ptr<TDocListCursor> DocListRows::ReadPopUp(const DbConnection &connection, const TFilter &filter)
{
    // The caption is the file name alone. The cursor gets only the lines and the row maker.
    return std::make_unique<TDocListCursor>(connection, DocListQuery::PopUpList(filter), [](const DbQuery &q) {
        TDocListRow row;
        row.Caption = q.asString("FileName");
        row.DocID = q.asInt("idDokumenty");
        row.SubItems << q.asString("Prijmeni") << QString::number(row.DocID);
        row.ImageIndex = OwnDocumentImage;
        return row;
    });
}

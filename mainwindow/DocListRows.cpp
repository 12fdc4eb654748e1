#include "mainwindow/DocListRows.h"

#include "filters/DocListQuery.h"
#include "filters/FilterUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "filters/PlainTextMatch.h"
#include "mainwindow/DbWorker.h"
#include "mainwindow/DocListTextFilter.h"
#include "platform/Db.h"
#include "store/Managers.h"
#include "store/SizeColumn.h"

#include <utility>

namespace {
const QString Mark = QStringLiteral("X");
}

QString DocListRows::Caption(const QString &nazev, const QString &fileName)
{
    return nazev.isEmpty() ? fileName : nazev;
}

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
    QString name = titulPred;
    for (const QString *part : {&prijmeni, &jmeno, &titulZa})
        if (!part->isEmpty())
            name += ' ' + *part;
    return name;
}

TDocListCursor::TDocListCursor(const DbConnection &connection, const QStringList &lines, MakeRow makeRow,
                               const QString &bodyColumn, TextTest textTest)
    : m_lines(lines), m_opened(connection), m_kept(connection, lines.join('\n')), m_query(*m_kept), m_makeRow(std::move(makeRow)), m_bodyColumn(bodyColumn),
      m_textColumn(textTest.Column)
{
    // Inside an explicit transaction the rows may be its own, not yet
    // committed: their versions name no text for good.
    if (textTest.Cache && textTest.Scan && !connection.InTransaction() && !textTest.Match->CaseSensitive()) {
        m_cache = textTest.Cache;
        m_scan = std::move(textTest.Scan);
        m_markComplete = textTest.MarkComplete;
        m_textFilter = std::make_unique<TDocListTextFilter>(std::move(textTest.Match),
                                                            TDocListTextFilter::DefaultThreads(), textTest.Cache);
    } else if (textTest.Match) {
        m_textFilter = std::make_unique<TDocListTextFilter>(std::move(textTest.Match));
    }
    m_query.setReadOnly().setBlobsOnDemand();
    m_query.open();
    if (connection.InTransaction())
        m_read = Read(std::numeric_limits<qsizetype>::max());
}

TDocListCursor::~TDocListCursor() = default;

QList<TDocListRow> TDocListCursor::Read(qsizetype count, const std::function<bool()> &stopAsked)
{
    QList<TDocListRow> rows = std::exchange(m_read, {});
    if (rows.size() < count)
        rows += m_textFilter ? readTested(count - rows.size(), stopAsked)
                             : readFromStatement(count - rows.size(), stopAsked);
    if (rows.size() > count) { // the rest of a tested batch comes first next time
        m_read = rows.sliced(count);
        rows.resize(count);
    }
    return rows;
}

QList<TDocListRow> TDocListCursor::readTested(qsizetype count, const std::function<bool()> &stopAsked)
{
    QList<TDocListRow> rows;
    while (rows.size() < count) {
        // Reading goes on while the threads test what was read before.
        while (!m_query.eof() && m_textFilter->Room()) {
            for (int i = 0; i < TDocListTextFilter::BatchRows && !m_query.eof(); ++i, m_query.next(), ++m_made)
                addTested(stopAsked);
            if (m_query.eof()) {
                m_textFilter->Flush();
                m_query.finish(); // the last row read: the transaction ends here
            }
            if (stopAsked && stopAsked())
                return rows;
        }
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
    if (!m_scan) {
        m_textFilter->Add(m_makeRow(m_query), m_query.asStoredBytes(m_textColumn));
        return;
    }
    // Rows whose verdicts the cache holds call no engine that a cancel would stop.
    if (TDbWorker::JobCancelled())
        throw DbCancelledError(QStringLiteral("Cancelled."));
    const TTextKey key{m_query.asInt(QStringLiteral("idDokumenty")), m_query.asInt64(DocListQuery::VersionColumn()),
                       m_query.isNull(DocListQuery::StampColumn()) ? std::numeric_limits<qint64>::min()
                                                                   : m_query.asInt64(DocListQuery::StampColumn())};
    if (m_markComplete && key.Version < m_cache->OldestActive())
        m_older.Add(key.Id, key.Version);
    // The scan may still be at the blocks holding this text.
    const std::optional<bool> matches =
        m_scan->Matches(key, [&stopAsked] { return (stopAsked && stopAsked()) || TDbWorker::JobCancelled(); });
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
    m_cache.reset();
    m_scan.reset();
}

QList<TDocListRow> TDocListCursor::readFromStatement(qsizetype count, const std::function<bool()> &stopAsked)
{
    QList<TDocListRow> rows;
    // A stop is looked at before each row: a slow row costs the wait for one row only.
    for (; rows.size() < count && !m_query.eof() && !(stopAsked && stopAsked()); m_query.next(), ++m_made) {
        rows.append(m_makeRow(m_query));
        if (m_bodySink && GivesBodies())
            // The hits are shown under the row's name (its title, else its file name).
            m_bodySink(m_made, rows.last().DocID, rows.last().Caption,
                       [this] { return m_query.asBytes(m_bodyColumn); });
    }
    if (m_query.eof())
        m_query.finish(); // the last row read: the transaction ends here
    return rows;
}

QList<TDocListRow> TDocListCursor::ReadAt(int first, int count, const std::function<bool()> &stopAsked) const
{
    QList<TDocListRow> rows;
    if (count <= 0 || first < 0 || !ReadsAt())
        return rows;
    DbQuery q(m_connection ? *m_connection : m_opened);
    QStringList lines = m_lines;
    if (!lines.isEmpty() && lines.last().trimmed() == QLatin1String(";"))
        lines.removeLast();
    lines.append(QStringLiteral("rows :FIRSTPLACE to :LASTPLACE;"));
    DocListQuery::AddTo(q, lines);
    q.bind(QStringLiteral("FIRSTPLACE"), first + 1).bind(QStringLiteral("LASTPLACE"), first + count);
    q.setReadOnly().setBlobsOnDemand();
    q.open();
    for (; !q.eof() && !(stopAsked && stopAsked()); q.next())
        rows.append(m_makeRow(q));
    return rows;
}

bool TDocListCursor::AtEnd() const
{
    return m_read.isEmpty() && m_query.eof() && (!m_textFilter || m_textFilter->Pending() == 0);
}

std::unique_ptr<TDocListCursor> DocListRows::ReadShared(const DbConnection &connection, const TFilter &filter,
                                                        const QString &searchText, int rightsLevel)
{
    const QString size = TSizeColumn::Expression(connection);
    const std::shared_ptr<const TPlainTextMatch> match = filter.TextMatch();
    // The shared texts are kept upper-cased on the workstation; the users'
    // database is small, and holds texts another login may not read.
    TDocListCursor::TextTest textTest{DocListQuery::TextColumn(), match};
    QStringList lines;
    if (match && !match->CaseSensitive() && !connection.InTransaction()) {
        textTest.Cache = cacheFor(connection);
    }
    if (textTest.Cache)
        textTest.Scan = scanFor(connection, match, textTest.Cache);
    if (textTest.Scan) {
        const QString narrowed = narrowing(connection, filter, *textTest.Scan);
        lines = DocListQuery::SharedListWithTextVersions(filter, searchText, size, narrowed);
        // Only a read of every undeleted row knows the fingerprint of the older ones.
        textTest.MarkComplete = narrowed.isEmpty() && filter.EngineAndScript() == TFilterByWord::UndeletedCondition() &&
                                filter.fJoinScript.isEmpty() && searchText.isEmpty();
    } else {
        lines = match ? DocListQuery::SharedListWithTexts(filter, searchText, size)
                      : DocListQuery::SharedListWithBodies(filter, searchText, size);
    }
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
            row.SubItems << q.asString("velikost") << QString::number(row.DocID);
            row.ImageIndex = OwnDocumentImage;
            return row;
        },
        match ? QString() : DocListQuery::BodyColumn(), textTest);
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
    if (cancelled())
        throw DbCancelledError(QStringLiteral("Cancelled."));
    const std::shared_ptr<const TFoldedTextCache::Scanned> scanned = few ? scan.Finish(cancelled) : nullptr;
    if (!scanned) {
        if (cancelled())
            throw DbCancelledError(QStringLiteral("Cancelled."));
        return QString();
    }
    QList<int> matching;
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
            const bool isPublic = !q.isNull("ReadOnly");
            const bool readOnly = isPublic && q.asInt("ReadOnly") != 0;
            row.SubItems << OwnerName(q.asString("TitulPred"), q.asString("Prijmeni"), q.asString("Jmeno"),
                                      q.asString("TitulZa"))
                         << q.asString("velikost") << (isPublic ? Mark : QString()) << (readOnly ? Mark : QString())
                         << QString::number(row.DocID);
            row.ImageIndex = q.asInt("IDSpravci") == loggedUserID ? OwnDocumentImage : OtherDocumentImage;
            return row;
        },
        QString(), TDocListCursor::TextTest{DocListQuery::TextColumn(), match});
}

std::unique_ptr<TDocListCursor> DocListRows::ReadPopUp(const DbConnection &connection, const TFilter &filter)
{
    return std::make_unique<TDocListCursor>(connection, DocListQuery::PopUpList(filter), [](const DbQuery &q) {
        TDocListRow row;
        row.Caption = q.asString("FileName");
        row.DocID = q.asInt("idDokumenty");
        row.SubItems << q.asString("Prijmeni") << QString::number(row.DocID);
        row.ImageIndex = OwnDocumentImage;
        return row;
    });
}

// Tree paths of a document: the path list and the data module's path queries.
#include "store/Data.h"

#include <QSet>

#include <functional>
#include <map>
#include <vector>

TTagItem *TTaglist::AddItem()
{
    fList.push_back(std::make_unique<TTagItem>());
    return fList.back().get();
}

QString TTaglist::GetNextPath()
{
    ++fIndex;
    if (fIndex >= Count())
        fIndex = 0;
    return GetActivePath();
}

QString TTaglist::GetActivePath() const { return GetPath(fIndex); }

QString TTaglist::GetPath(int Index) const { return Item(Index)->fPach; }

QString TTaglist::GetTreePath(int IDStrom) const
{
    for (auto it = fList.rbegin(); it != fList.rend(); ++it)
        if ((*it)->fID == IDStrom)
            return (*it)->fPach;
    return QString();
}

void TTaglist::DelItem(int Index)
{
    if (Index > 0 && Index < Count() - 1)
        fList.erase(fList.begin() + Index);
}

void TTaglist::Clear() { fList.clear(); }

namespace {

// Walks a parent chain upwards, one row per step, on one statement kept
// prepared on the connection (every open of a document climbs). A chain that
// comes back to a node already visited stops there instead of climbing for ever.
class ParentClimb {
public:
    explicit ParentClimb(const DbConnection &connection)
        : m_kept(connection, QStringLiteral("Select IDStrom, NAZEV, IDPredka From STROM Where IDStrom=:ID")),
          m_query(*m_kept)
    {
        m_query.setReadOnly();
    }

    // Hands the row of Node, then of each ancestor, to Step. A missing row
    // reads as an empty caption with parent 0 and ends the climb. Nodes in
    // Visited count as climbed already.
    void climb(int node, const std::function<void(const DbQuery &row)> &step, QSet<int> visited = {})
    {
        while (node != 0 && !visited.contains(node)) {
            visited.insert(node);
            m_query.bind(QStringLiteral("ID"), node);
            m_query.open();
            step(m_query);
            node = m_query.asInt(QStringLiteral("IDPredka"));
        }
    }

    // From Node: puts the ancestors' captions in front of Path and, when Ids
    // is given, their parents' ids in front of Ids.
    void climbCaptions(int node, QString &Path, QStringList *Ids, const QSet<int> &visited = {})
    {
        climb(
            node,
            [&](const DbQuery &row) {
                Path = row.asString(QStringLiteral("NAZEV")) + '\\' + Path;
                if (Ids)
                    Ids->prepend(QString::number(row.asInt(QStringLiteral("IDPredka"))));
            },
            visited);
    }

private:
    DbKeptQuery m_kept;
    DbQuery &m_query;
};

// Every row of the document (or the one row TREE) with all its ancestors, in
// one statement instead of one per row and step: Origin names the row a line
// belongs to, Climbed counts the steps up from it (0: the row itself). Seen holds the
// ancestors met so far ("/id/id/"): a chain that comes back to one of them
// stops there, as the climb does. Rows come in the order of the first
// statement, each followed by its ancestors.
constexpr int kWayStatementSteps = 256; // further up, the climb goes on step by step

QString waysUpStatement(bool oneRow)
{
    return QStringLiteral(
               "with recursive Way (Origin, Climbed, IDStrom, Nazev, IDPredka, Seen) as ("
               "Select s.IDStrom, cast(0 as integer), s.IDStrom, s.NAZEV, s.IDPredka, cast('/' as varchar(4000)) "
               "From STROM s Where s.IDDokumenty=:DOC%1 "
               "union all "
               "Select w.Origin, cast(w.Climbed + 1 as integer), p.IDStrom, p.NAZEV, p.IDPredka, "
               "cast(w.Seen || p.IDStrom || '/' as varchar(4000)) "
               "From Way w join STROM p on p.IDStrom = w.IDPredka "
               "Where w.IDPredka <> 0 and w.Climbed < %2 and position('/' || w.IDPredka || '/' in w.Seen) = 0) "
               "Select Origin, Climbed, IDStrom, Nazev, IDPredka From Way")
        .arg(oneRow ? QStringLiteral(" And s.IDStrom=:TREE") : QString())
        .arg(kWayStatementSteps);
}

} // namespace

int TVelmarData::GetTreePathList(const DbConnection &DataConnection, int TreeID, int DocID, TTaglist *List)
{
    static const QString byDocument = waysUpStatement(false);
    static const QString byDocumentAndRow = waysUpStatement(true);
    struct Way {
        TTagItem *item;
        QSet<int> seen;
        int last = 0; // IDPredka of the last row read
    };
    std::vector<Way> ways;
    std::map<int, std::size_t> wayOf; // by Origin
    List->Clear();
    {
        DbKeptQuery kept(DataConnection, DocID == 0 ? byDocumentAndRow : byDocument);
        DbQuery &q = *kept;
        q.setReadOnly().bind(QStringLiteral("DOC"), DocID);
        if (DocID == 0)
            q.bind(QStringLiteral("TREE"), TreeID);
        q.open();
        for (; !q.eof(); q.next()) {
            const int start = q.asInt(QStringLiteral("Origin"));
            const int step = q.asInt(QStringLiteral("Climbed"));
            const int parent = q.asInt(QStringLiteral("IDPredka"));
            const QString caption = q.asString(QStringLiteral("NAZEV"));
            auto found = wayOf.find(start);
            if (found == wayOf.end()) {
                found = wayOf.emplace(start, ways.size()).first;
                ways.push_back({List->AddItem(), {}});
            }
            Way &way = ways[found->second];
            if (step == 0) {
                way.item->fID = start;
                way.item->fPach = caption;
                way.item->fIndexList.append(QString::number(parent));
            } else {
                way.seen.insert(q.asInt(QStringLiteral("IDStrom")));
                way.item->fPach = caption + '\\' + way.item->fPach;
                way.item->fIndexList.prepend(QString::number(parent));
            }
            way.last = parent;
        }
    }
    ParentClimb climb(DataConnection);
    int result = 0;
    for (std::size_t i = 0; i < ways.size(); ++i) {
        Way &way = ways[i];
        // Where the statement stopped short of the top: a missing row (an
        // empty caption, as the climb reads it) or a chain deeper than it goes.
        if (way.last != 0 && !way.seen.contains(way.last))
            climb.climbCaptions(way.last, way.item->fPach, &way.item->fIndexList, way.seen);
        if (way.item->fID == TreeID)
            result = static_cast<int>(i);
    }
    return result;
}

QString TVelmarData::GetTreeIDPathByTreeID(int TreeID)
{
    QString result;
    bool first = true;
    ParentClimb(ZConnection1).climb(TreeID, [&](const DbQuery &row) {
        const QString id = row.asString(QStringLiteral("IDStrom"));
        result = first ? id : id + '\\' + result;
        first = false;
    });
    return result;
}

QString TVelmarData::GetTreePath(const DbConnection &DataConnection, int DocID)
{
    int parent = 0;
    QString path;
    {
        DbQuery q(DataConnection);
        q.add(QStringLiteral("Select IDPredka, NAZEV From STROM Where IDDokumenty=%1").arg(DocID));
        q.open();
        parent = q.asInt(QStringLiteral("IDPredka"));
        path = q.asString(QStringLiteral("NAZEV"));
    }
    ParentClimb(DataConnection).climbCaptions(parent, path, nullptr);
    return path;
}

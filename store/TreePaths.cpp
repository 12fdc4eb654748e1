// Tree paths of a document: the path list and the data module's path queries.
#include "store/Data.h"

#include <QSet>

#include <functional>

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
    }

    // Hands the row of Node, then of each ancestor, to Step. A missing row
    // reads as an empty caption with parent 0 and ends the climb.
    void climb(int node, const std::function<void(const DbQuery &row)> &step)
    {
        QSet<int> visited;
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
    void climbCaptions(int node, QString &Path, QStringList *Ids)
    {
        climb(node, [&](const DbQuery &row) {
            Path = row.asString(QStringLiteral("NAZEV")) + '\\' + Path;
            if (Ids)
                Ids->prepend(QString::number(row.asInt(QStringLiteral("IDPredka"))));
        });
    }

private:
    DbKeptQuery m_kept;
    DbQuery &m_query;
};

} // namespace

int TVelmarData::GetTreePathList(const DbConnection &DataConnection, int TreeID, int DocID, TTaglist *List)
{
    int result = 0;
    static const QString byDocument =
        QStringLiteral("Select IDPredka, IDStrom, NAZEV From STROM Where IDDokumenty=:DOC");
    static const QString byDocumentAndRow = byDocument + QStringLiteral(" And IDStrom=:TREE");
    DbKeptQuery kept(DataConnection, DocID == 0 ? byDocumentAndRow : byDocument);
    DbQuery &q = *kept;
    q.bind(QStringLiteral("DOC"), DocID);
    if (DocID == 0)
        q.bind(QStringLiteral("TREE"), TreeID);
    q.open();
    List->Clear();
    ParentClimb climb(DataConnection);
    for (; !q.eof(); q.next()) {
        const int parent = q.asInt(QStringLiteral("IDPredka"));
        QString path = q.asString(QStringLiteral("NAZEV"));
        TTagItem *item = List->AddItem();
        item->fIndexList.append(QString::number(parent));
        climb.climbCaptions(parent, path, &item->fIndexList);
        item->fID = q.asInt(QStringLiteral("IDStrom"));
        if (item->fID == TreeID)
            result = List->Count() - 1;
        item->fPach = path;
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

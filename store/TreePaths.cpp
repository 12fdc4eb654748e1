// Tree paths of a document: the path list and the data module's path queries.
#include "store/Data.h"

#include <QSet>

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

// Walks a parent chain upwards, one row per step, on one prepared statement.
// A chain that comes back to a node already visited stops there instead of
// climbing for ever.
class ParentClimb {
public:
    explicit ParentClimb(const DbConnection &connection) : m_query(connection)
    {
        m_query.add(QStringLiteral("Select NAZEV, IDPredka From STROM Where IDStrom=:ID"));
    }

    // From node: puts the ancestors' captions in front of Path and, when Ids is
    // given, their parents' ids in front of Ids.
    void climb(int node, QString &Path, QStringList *Ids)
    {
        QSet<int> visited;
        while (node != 0 && !visited.contains(node)) {
            visited.insert(node);
            m_query.bind(QStringLiteral("ID"), node);
            m_query.open();
            Path = m_query.asString(QStringLiteral("NAZEV")) + '\\' + Path;
            node = m_query.asInt(QStringLiteral("IDPredka"));
            if (Ids)
                Ids->prepend(QString::number(node));
        }
    }

private:
    DbQuery m_query;
};

} // namespace

int TVelmarData::GetTreePathList(const DbConnection &DataConnection, int TreeID, int DocID, TTaglist *List)
{
    int result = 0;
    DbQuery q(DataConnection);
    q.add(QStringLiteral("Select IDPredka, IDStrom, NAZEV From STROM Where IDDokumenty=%1").arg(DocID));
    if (DocID == 0)
        q.add(QStringLiteral(" And IDStrom=%1").arg(TreeID));
    q.open();
    List->Clear();
    ParentClimb climb(DataConnection);
    for (; !q.eof(); q.next()) {
        const int parent = q.asInt(QStringLiteral("IDPredka"));
        QString path = q.asString(QStringLiteral("NAZEV"));
        TTagItem *item = List->AddItem();
        item->fIndexList.append(QString::number(parent));
        climb.climb(parent, path, &item->fIndexList);
        item->fID = q.asInt(QStringLiteral("IDStrom"));
        if (item->fID == TreeID)
            result = List->Count() - 1;
        item->fPach = path;
    }
    return result;
}

QString TVelmarData::GetTreeIDPathByTreeID(int TreeID)
{
    DbQuery q(ZConnection1);
    q.add(QStringLiteral("Select IDStrom, IDPredka From STROM Where IDStrom=:ID"));
    q.bind(QStringLiteral("ID"), TreeID);
    q.open();
    QString result = q.asString(QStringLiteral("IDStrom"));
    int parent = q.asInt(QStringLiteral("IDPredka"));
    QSet<int> visited{TreeID};
    while (parent != 0 && !visited.contains(parent)) {
        visited.insert(parent);
        q.bind(QStringLiteral("ID"), parent);
        q.open();
        result = q.asString(QStringLiteral("IDStrom")) + '\\' + result;
        parent = q.asInt(QStringLiteral("IDPredka"));
    }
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
    ParentClimb(DataConnection).climb(parent, path, nullptr);
    return path;
}

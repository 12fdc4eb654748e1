#include "store/TreeEdit.h"

#include "lang/LANG_Lokalize.h"
#include "platform/Db.h"
#include "store/Data.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <map>
#include <vector>

TreeChangedError::TreeChangedError() : VelmarError(GetLangMessage(Msg_TreeChangedElsewhere)) {}

namespace {

const DbConnection &tree() { return VelmarData->ZConnection1; }

// The children of the parents one change touches, read with their rows locked
// (and the parent rows themselves, so that an empty branch is guarded too;
// the top level has no parent row, so another row that every shared database
// holds is locked in its place).
// Changes are made in memory and written row by row in IDSTROM order. The
// statements are prepared once per connection: the rows stay locked until
// the change commits, so every round trip in between counts.
class LockedBranches {
public:
    struct Row {
        int parent = 0;
        int poradi = 0;
    };

    // Locks parents in ascending id order: two changes wait for each other
    // instead of locking crosswise.
    explicit LockedBranches(std::vector<int> parents)
    {
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (int parent : parents) {
            if (parent == 0)
                lockTopLevel();
            else
                lockRow(parent);
            DbKeptQuery kept(tree(), QStringLiteral("select IDSTROM, PORADI from STROM where IDPREDKA = :P "
                                                    "order by IDSTROM with lock"));
            DbQuery &q = *kept;
            q.bind(QStringLiteral("P"), parent).open();
            std::vector<std::pair<int, int>> children; // (poradi, id)
            for (; !q.eof(); q.next()) {
                const int id = q.asInt(QStringLiteral("IDSTROM"));
                const int poradi = q.asInt(QStringLiteral("PORADI"));
                m_before[id] = {parent, poradi};
                children.emplace_back(poradi, id);
            }
            std::sort(children.begin(), children.end());
            std::vector<int> &order = m_children[parent];
            for (const auto &c : children)
                order.push_back(c.second);
        }
    }

    bool holds(int id) const { return m_before.count(id) != 0; }
    Row before(int id) const { return m_before.at(id); }
    const std::vector<int> &children(int parent) const { return m_children.at(parent); }
    int count(int parent) const { return static_cast<int>(children(parent).size()); }

    // The row stands at Poradi under Parent, as the caller's view shows it.
    void expect(int id, int parent, int poradi = -1) const
    {
        if (!holds(id) || before(id).parent != parent || (poradi >= 0 && before(id).poradi != poradi))
            throw TreeChangedError();
    }

    void remove(int id)
    {
        std::vector<int> &list = m_children.at(before(id).parent);
        list.erase(std::find(list.begin(), list.end(), id));
    }
    void insert(int parent, int index, int id)
    {
        std::vector<int> &list = m_children.at(parent);
        list.insert(list.begin() + std::clamp(index, 0, static_cast<int>(list.size())), id);
    }
    void swap(int parent, int id1, int id2)
    {
        std::vector<int> &list = m_children.at(parent);
        std::iter_swap(std::find(list.begin(), list.end(), id1), std::find(list.begin(), list.end(), id2));
    }
    int indexOf(int parent, int id) const
    {
        const std::vector<int> &list = children(parent);
        return static_cast<int>(std::find(list.begin(), list.end(), id) - list.begin());
    }

    // Positions 1..n in list order; only rows whose place changed are written.
    void write() const
    {
        std::map<int, Row> after;
        for (const auto &[parent, list] : m_children)
            for (int i = 0; i < static_cast<int>(list.size()); ++i)
                after[list[i]] = {parent, i + 1};
        DbKeptQuery kept(tree(), QStringLiteral("update STROM set IDPREDKA = :P, PORADI = :N where IDSTROM = :ID"));
        DbQuery &q = *kept;
        for (const auto &[id, row] : after) {
            const Row old = m_before.at(id);
            if (old.parent == row.parent && old.poradi == row.poradi)
                continue;
            q.bind(QStringLiteral("P"), row.parent).bind(QStringLiteral("N"), row.poradi).bind(QStringLiteral("ID"), id);
            q.exec();
        }
    }

private:
    static void lockRow(int id)
    {
        DbKeptQuery q(tree(), QStringLiteral("select IDSTROM from STROM where IDSTROM = :ID with lock"));
        q->bind(QStringLiteral("ID"), id).open();
        if (q->eof())
            throw TreeChangedError(); // the parent was deleted meanwhile
    }

    // The template page (document 0) stands for the top level's missing parent
    // row: two first additions to an empty tree then wait for each other too.
    static void lockTopLevel()
    {
        DbKeptQuery q(tree(), QStringLiteral("select IDDOKUMENTY from DOKUMENTY where IDDOKUMENTY = 0 with lock"));
        q->open();
    }

    std::map<int, Row> m_before;
    std::map<int, std::vector<int>> m_children;
};

int parentOf(int id)
{
    DbKeptQuery q(tree(), QStringLiteral("select IDPREDKA from STROM where IDSTROM = :ID"));
    q->bind(QStringLiteral("ID"), id).open();
    if (q->eof())
        throw TreeChangedError();
    return q->asInt(QStringLiteral("IDPREDKA"));
}

// Runs Change in a transaction of its own. A change that met another one
// which committed meanwhile reads the rows again and runs once more: nothing
// of the first attempt was kept, and its checks are made afresh. One that
// waited out the lock timeout is given up at once.
template <typename Change>
auto inTreeTransaction(Change change)
{
    constexpr int kAttempts = 8;
    for (int attempt = 1;; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        try {
            DbTransaction transaction(tree());
            return transaction.commitAfter(change);
        } catch (const DbConflictError &e) {
            if (attempt >= kAttempts || timer.elapsed() >= DbConnection::LockTimeoutSeconds * 1000 / 2)
                throw;
            QThread::msleep(QRandomGenerator::global()->bounded(5, 40) * attempt);
        }
    }
}

} // namespace

int GetMaxTreeOrder(int ParentID)
{
    DbQuery q(tree());
    q.add(QStringLiteral("Select Max(Poradi) as MaxCnt From Strom "));
    q.add(QStringLiteral("where IDPredka=:PARENT")).bind(QStringLiteral("PARENT"), ParentID);
    q.open();
    return q.asInt(QStringLiteral("MaxCnt"));
}

int InsertTreeItem(int ParentID, int DocID, const QString &Nazev)
{
    return inTreeTransaction([&] {
        const LockedBranches branches({ParentID});
        DbQuery id(tree());
        id.setSql(QStringLiteral("select GEN_ID(GEN_STROM_ID, 1) as ID from RDB$DATABASE"));
        id.open();
        const int newId = id.asInt(QStringLiteral("ID"));
        DbQuery q(tree());
        q.setSql(QStringLiteral("INSERT INTO Strom (IDStrom,IDPredka,Poradi,IdDokumenty,Nazev) "
                                "Values (:ID, :PARENT, :PORADI, :DOC, :NAZEV)"));
        q.bind(QStringLiteral("ID"), newId)
            .bind(QStringLiteral("PARENT"), ParentID)
            .bind(QStringLiteral("PORADI"), branches.count(ParentID) + 1)
            .bind(QStringLiteral("DOC"), DocID)
            .bindText(QStringLiteral("NAZEV"), Nazev);
        q.exec();
        return newId;
    });
}

void SwapTreeOrder(int ID1, int ID2, int Poradi1, int Poradi2)
{
    inTreeTransaction([&] {
        const int parent = parentOf(ID1);
        LockedBranches branches({parent});
        branches.expect(ID1, parent, Poradi1);
        branches.expect(ID2, parent, Poradi2);
        branches.swap(parent, ID1, ID2);
        branches.write();
    });
}

void WriteTreeItem(const QString &Nazev, int DocID, int IDStrom)
{
    DbQuery q(tree());
    q.add(QStringLiteral("UPDATE STROM SET"));
    q.add(QStringLiteral("Nazev=:NAZEV"));
    q.add(QStringLiteral(",IDDokumenty=:DOC"));
    q.add(QStringLiteral(" WHERE IDStrom=:ID"));
    q.bindText(QStringLiteral("NAZEV"), Nazev).bind(QStringLiteral("DOC"), DocID).bind(QStringLiteral("ID"), IDStrom);
    q.exec();
    if (q.rowsAffected() == 0)
        throw TreeChangedError(); // deleted at another workstation
}

void DeleteTreeItem(int IDStrom)
{
    inTreeTransaction([&] {
        int parent = 0;
        try {
            parent = parentOf(IDStrom);
        } catch (const TreeChangedError &) {
            return; // gone already
        }
        LockedBranches branches({parent, IDStrom});
        if (!branches.holds(IDStrom))
            return;
        if (branches.count(IDStrom) != 0)
            throw TreeChangedError(); // a child was added meanwhile
        DbQuery del(tree());
        del.setSql(QStringLiteral("DELETE FROM Strom where IDStrom=:ID")).bind(QStringLiteral("ID"), IDStrom);
        del.exec();
        branches.remove(IDStrom);
        branches.write();
    });
}

void MoveTreeItemOut(int ID, int ParentID, int GrandParentID)
{
    inTreeTransaction([&] {
        LockedBranches branches({ParentID, GrandParentID});
        branches.expect(ID, ParentID);
        branches.expect(ParentID, GrandParentID);
        branches.remove(ID);
        branches.insert(GrandParentID, branches.indexOf(GrandParentID, ParentID) + 1, ID);
        branches.write();
    });
}

void MoveTreeItemIn(int ID, int ParentID, int SiblingID)
{
    inTreeTransaction([&] {
        LockedBranches branches({ParentID, SiblingID});
        branches.expect(ID, ParentID);
        branches.expect(SiblingID, ParentID);
        if (branches.indexOf(ParentID, SiblingID) + 1 != branches.indexOf(ParentID, ID))
            throw TreeChangedError(); // no longer the previous sibling
        branches.remove(ID);
        branches.insert(SiblingID, branches.count(SiblingID), ID);
        branches.write();
    });
}

QList<TreeDocChoice> ReadTreeDocChoices()
{
    DbQuery q(tree());
    q.add(QStringLiteral("Select d.FileName, d.IDDokumenty From Dokumenty as d "));
    // Rows 0, -1 and -2 are the program's own pages, not documents an item can open.
    q.add(QStringLiteral("where d.smazano=0 and d.IDDokumenty > 0 order by d.FileName"));
    q.open();
    QList<TreeDocChoice> result;
    for (; !q.eof(); q.next())
        result.append({q.asString(QStringLiteral("FileName")), q.asInt(QStringLiteral("IDDokumenty"))});
    return result;
}

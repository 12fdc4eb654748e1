#include "store/TreeEdit.h"

#include "store/Data.h"
#include "store/DocumentWrite.h"

int GetMaxTreeOrder(int ParentID)
{
    DbQuery q(VelmarData->ZConnection1);
    q.add(QStringLiteral("Select Max(Poradi) as MaxCnt From Strom "));
    q.add(QStringLiteral("where IDPredka=:PARENT")).bind(QStringLiteral("PARENT"), ParentID);
    q.open();
    return q.asInt(QStringLiteral("MaxCnt"));
}

int InsertTreeItem(int ParentID, int Poradi, int DocID, const QString &Nazev)
{
    DbQuery id(VelmarData->ZConnection1);
    id.setSql(QStringLiteral("select GEN_ID(GEN_STROM_ID, 1) as ID from RDB$DATABASE"));
    id.open();
    const int newId = id.asInt(QStringLiteral("ID"));
    DbQuery q(VelmarData->ZConnection1);
    q.setSql(QStringLiteral("INSERT INTO Strom (IDStrom,IDPredka,Poradi,IdDokumenty,Nazev) "
                            "Values (:ID, :PARENT, :PORADI, :DOC, :NAZEV)"));
    q.bind(QStringLiteral("ID"), newId)
        .bind(QStringLiteral("PARENT"), ParentID)
        .bind(QStringLiteral("PORADI"), Poradi)
        .bind(QStringLiteral("DOC"), DocID)
        .bindText(QStringLiteral("NAZEV"), Nazev);
    q.exec();
    return newId;
}

namespace {

void setPoradi(int ID, int Poradi)
{
    DbQuery q(VelmarData->ZConnection1);
    q.add(QStringLiteral("UPDATE STROM SET"));
    q.add(QStringLiteral("Poradi=:PORADI"));
    q.add(QStringLiteral("WHERE IDStrom=:ID"));
    q.bind(QStringLiteral("PORADI"), Poradi).bind(QStringLiteral("ID"), ID);
    q.exec();
}

} // namespace

void SwapTreeOrder(int ID1, int ID2, int Poradi1, int Poradi2)
{
    DbTransaction transaction(VelmarData->ZConnection1);
    setPoradi(ID1, Poradi2);
    setPoradi(ID2, Poradi1);
    transaction.commit();
}

void WriteTreeItem(const QString &Nazev, int DocID, int IDStrom)
{
    DbQuery q(VelmarData->ZConnection1);
    q.add(QStringLiteral("UPDATE STROM SET"));
    q.add(QStringLiteral("Nazev=:NAZEV"));
    q.add(QStringLiteral(",IDDokumenty=:DOC"));
    q.add(QStringLiteral(" WHERE IDStrom=:ID"));
    q.bindText(QStringLiteral("NAZEV"), Nazev).bind(QStringLiteral("DOC"), DocID).bind(QStringLiteral("ID"), IDStrom);
    q.exec();
}

void DeleteTreeItem(int IDStrom)
{
    DbTransaction transaction(VelmarData->ZConnection1);
    DbQuery row(VelmarData->ZConnection1);
    row.setSql(QStringLiteral("Select Poradi,IDPredka from Strom Where IDStrom=:ID"));
    row.bind(QStringLiteral("ID"), IDStrom);
    row.open();
    if (row.eof())
        return; // gone already: closing a gap at position 0 would shift every sibling level
    const int poradi = row.asInt(QStringLiteral("Poradi"));
    const int parent = row.asInt(QStringLiteral("IDPredka"));
    row.close();
    DbQuery del(VelmarData->ZConnection1);
    del.setSql(QStringLiteral("DELETE FROM Strom where IDStrom=:ID")).bind(QStringLiteral("ID"), IDStrom);
    del.exec();
    VelmarData->Dec_Poradi(parent, poradi + 1);
    transaction.commit();
}

// Each move runs as one transaction: a failed step leaves no gap or repeated position.
void MoveTreeItemOut(int ID, int ParentID, int GrandParentID)
{
    DbTransaction transaction(VelmarData->ZConnection1);
    VelmarData->Dec_Poradi(ParentID, VelmarData->GetTreeNodePoradi(ID) + 1);
    const int parentPoradi = VelmarData->GetTreeNodePoradi(ParentID);
    VelmarData->Inc_Poradi(GrandParentID, parentPoradi + 1);
    VelmarData->ChangeParent(GrandParentID, ID);
    VelmarData->ChangePoradi(parentPoradi + 1, ID);
    transaction.commit();
}

void MoveTreeItemIn(int ID, int ParentID, int SiblingID)
{
    DbTransaction transaction(VelmarData->ZConnection1);
    VelmarData->Dec_Poradi(ParentID, VelmarData->GetTreeNodePoradi(ID) + 1);
    const int childCount = VelmarData->GetTreeNodeCount(SiblingID); // before the item joins
    VelmarData->ChangePoradi(childCount + 1, ID);
    VelmarData->ChangeParent(SiblingID, ID);
    transaction.commit();
}

QList<TreeDocChoice> ReadTreeDocChoices()
{
    DbQuery q(VelmarData->ZConnection1);
    q.add(QStringLiteral("Select d.FileName, d.IDDokumenty From Dokumenty as d "));
    // Rows 0, -1 and -2 are the program's own pages, not documents an item can open.
    q.add(QStringLiteral("where d.smazano=0 and d.IDDokumenty > 0 order by d.FileName"));
    q.open();
    QList<TreeDocChoice> result;
    for (; !q.eof(); q.next())
        result.append({q.asString(QStringLiteral("FileName")), q.asInt(QStringLiteral("IDDokumenty"))});
    return result;
}

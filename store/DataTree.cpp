// Tree and document queries of the data module, all on the shared database.
#include "store/Data.h"

namespace {

// Opens the query and reads the column from its first row only; any further rows are ignored.
int readInt(const DbConnection &connection, const QString &sql, const QString &column)
{
    DbQuery q(connection);
    q.setSql(sql);
    q.open();
    return q.asInt(column);
}

// For statements without a result set; the numbers are formatted straight into the SQL.
void run(const DbConnection &connection, const QString &sql)
{
    DbQuery q(connection);
    q.setSql(sql);
    q.exec();
}

} // namespace

int TVelmarData::GetTreeNodeCount(int ParentID)
{
    return readInt(ZConnection1, QStringLiteral("Select count(*) as pocet from Strom where IdPredka =%1").arg(ParentID),
                   QStringLiteral("Pocet"));
}

// Opens a gap at From: with From 3, siblings at positions 2, 3 and 4 move to 2, 4 and 5.
// Dec_Poradi closes it again, turning 2, 4, 5 into 2, 3, 4.
void TVelmarData::Inc_Poradi(int ParentID, int From)
{
    run(ZConnection1, QStringLiteral("Update strom set poradi = Poradi+1 where (idPredka=%1) and (poradi >=%2)")
                          .arg(ParentID)
                          .arg(From));
}

void TVelmarData::Dec_Poradi(int ParentID, int From)
{
    run(ZConnection1, QStringLiteral("Update strom set poradi = Poradi-1 where (idPredka=%1) and (poradi >=%2)")
                          .arg(ParentID)
                          .arg(From));
}

// Only the node's own row changes; the positions of its old and new siblings are left as they are.
void TVelmarData::ChangeParent(int ParentID, int ID)
{
    run(ZConnection1, QStringLiteral("UPDATE STROM SET IDPREDKA =%1 where idStrom=%2").arg(ParentID).arg(ID));
}

void TVelmarData::ChangePoradi(int NewPoradi, int ID)
{
    run(ZConnection1, QStringLiteral("UPDATE STROM SET PORADI =%1 where idStrom=%2").arg(NewPoradi).arg(ID));
}

// level is the parent's IDSTROM. If several children share a position, the first row the engine
// returns is used. Database is always "System".
void TVelmarData::GetTreeNodeNameID(int level, int poradi, QString &NodeName, int &StromID, int &DocID,
                                    QString &Database)
{
    DbQuery q(ZConnection1);
    q.setSql(QStringLiteral("Select IDSTROM, NAZEV, IDDokumenty From STROM Where (IDPREDKA=%1) and (PORADI=%2)")
                 .arg(level)
                 .arg(poradi));
    q.open();
    NodeName = q.asString(QStringLiteral("NAZEV"));
    StromID = q.asInt(QStringLiteral("IDSTROM"));
    DocID = q.asInt(QStringLiteral("IDDokumenty"));
    Database = QStringLiteral("System");
}

int TVelmarData::GetTreeNodePoradi(int StromID)
{
    return readInt(ZConnection1, QStringLiteral("Select Poradi From STROM Where IDSTROM=%1").arg(StromID),
                   QStringLiteral("Poradi"));
}

int TVelmarData::GetDocIDByStromID(int StromID)
{
    return readInt(ZConnection1, QStringLiteral("Select IDDokumenty From STROM Where (IDStrom=%1)").arg(StromID),
                   QStringLiteral("IDDokumenty"));
}

QString TVelmarData::GetDocNameByID(int ID)
{
    DbQuery q(ZConnection1);
    q.setSql(QStringLiteral("Select FileName From Dokumenty Where (IDDokumenty=%1)").arg(ID));
    q.open();
    return q.asString(QStringLiteral("FileName"));
}

QString TVelmarData::GetDocCountByUserID(int ID)
{
    DbQuery q(ZConnection1);
    // COUNT minus the sum of SMAZANO counts the rows that are not deleted when the flag is 0 or 1;
    // for example, 5 documents with 2 deleted give "3".
    q.setSql(QStringLiteral("Select Count(IdDokumenty)-sum(smazano) as Pocet From Dokumenty Where IDSpravci=%1").arg(ID));
    q.open();
    // Without documents the sum is NULL, and so is the difference: shown as "".
    return q.isNull(QStringLiteral("Pocet")) ? QString() : QString::number(q.asInt64(QStringLiteral("Pocet")));
}

QDateTime TVelmarData::GetMaxDate()
{
    DbQuery q(ZConnection1);
    q.setSql(QStringLiteral("Select Max(Zmeneno) as MaxDate From Historie"));
    q.open();
    return q.asDateTime(QStringLiteral("MaxDate"));
}

void TVelmarData::GetDocIDByDate(TIArray &IArray, const QDate &Date)
{
    DbQuery q(ZConnection1);
    // Clears the list before filling it, so on no match it is left empty.
    q.add(QStringLiteral("Select IDDokumenty From dokumenty where zmeneno>=:DATE"));
    q.bindDate(QStringLiteral("DATE"), Date);
    q.open();
    IArray.clear();
    for (; !q.eof(); q.next())
        IArray.append(q.asInt(QStringLiteral("IDDokumenty")));
}

TIArray TVelmarData::FindStromIDsByName(const QString &SearchText, const int *ParentID)
{
    return FindStromIDsByName(ZConnection1, SearchText, ParentID);
}

// The pattern is SearchText plus "%", so it matches names that start with the text. For "Tax rules
// %x", the plain part stops at "%" and is trimmed to "Tax rules", which becomes the PREFIX, while
// PATTERN is "Tax rules %x%".
TIArray TVelmarData::FindStromIDsByName(const DbConnection &Connection, const QString &SearchText,
                                        const int *ParentID)
{
    DbQuery q(Connection);
    q.add(QStringLiteral("Select IDStrom From Strom  "));
    q.add(QStringLiteral("where Nazev collate Unicode_CI like cast(:PATTERN as varchar(1000) character set UTF8) Collate Unicode_CI "));
    // The plain text before the first wildcard lets the engine read only the
    // names that start with it (the name index); the LIKE still decides.
    qsizetype plain = 0;
    while (plain < SearchText.size() && SearchText[plain] != '%' && SearchText[plain] != '_')
        ++plain;
    while (plain > 0 && SearchText[plain - 1] == ' ') // trailing blanks may or may not count in a key
        --plain;
    const QString prefix = SearchText.left(plain);
    if (!prefix.isEmpty())
        q.add(QStringLiteral("And Nazev collate Unicode_CI starting with cast(:PREFIX as varchar(1000) character set UTF8) "));
    // A null ParentID searches the whole tree; a given parent is formatted into the SQL as a
    // number.
    if (ParentID)
        q.add(QStringLiteral("And IDPredka = %1").arg(*ParentID));
    q.add(QStringLiteral(";"));
    q.bind(QStringLiteral("PATTERN"), SearchText + '%');
    if (!prefix.isEmpty())
        q.bind(QStringLiteral("PREFIX"), prefix);
    q.open();
    TIArray ids;
    for (; !q.eof(); q.next())
        ids.append(q.asInt(QStringLiteral("IDStrom")));
    return ids;
}

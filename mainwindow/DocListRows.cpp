#include "mainwindow/DocListRows.h"

#include "filters/DocListQuery.h"
#include "platform/Db.h"
#include "store/Managers.h"
#include "store/SizeColumn.h"

namespace {
const QString Mark = QStringLiteral("X");
}

QString DocListRows::Caption(const QString &nazev, const QString &fileName)
{
    return nazev.isEmpty() ? fileName : nazev;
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

QList<TDocListRow> DocListRows::ReadShared(const DbConnection &connection, const TFilter &filter,
                                           const QString &searchText, int rightsLevel)
{
    DbQuery q(connection);
    DocListQuery::AddTo(q, DocListQuery::SharedList(filter, searchText, TSizeColumn::Expression(connection)));
    QList<TDocListRow> rows;
    for (q.open(); !q.eof(); q.next()) {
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
        rows.append(std::move(row));
    }
    return rows;
}

QList<TDocListRow> DocListRows::ReadUser(const DbConnection &connection, const TFilter &filter,
                                         const QString &searchText, int loggedUserID)
{
    DbQuery q(connection);
    DocListQuery::AddTo(q, DocListQuery::UserList(filter, searchText, TSizeColumn::Expression(connection)));
    QList<TDocListRow> rows;
    for (q.open(); !q.eof(); q.next()) {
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
        rows.append(std::move(row));
    }
    return rows;
}

QList<TDocListRow> DocListRows::ReadPopUp(const DbConnection &connection, const TFilter &filter)
{
    DbQuery q(connection);
    DocListQuery::AddTo(q, DocListQuery::PopUpList(filter));
    QList<TDocListRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        TDocListRow row;
        row.Caption = q.asString("FileName");
        row.DocID = q.asInt("idDokumenty");
        row.SubItems << q.asString("Prijmeni") << QString::number(row.DocID);
        row.ImageIndex = OwnDocumentImage;
        rows.append(std::move(row));
    }
    return rows;
}

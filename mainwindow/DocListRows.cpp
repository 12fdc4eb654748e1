#include "mainwindow/DocListRows.h"

#include "filters/DocListQuery.h"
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
                               const QString &bodyColumn)
    : m_kept(connection, lines.join('\n')), m_query(*m_kept), m_makeRow(std::move(makeRow)), m_bodyColumn(bodyColumn)
{
    m_query.setReadOnly().setBlobsOnDemand();
    m_query.open();
    if (connection.InTransaction())
        m_read = readFromStatement(std::numeric_limits<qsizetype>::max());
}

QList<TDocListRow> TDocListCursor::Read(qsizetype count)
{
    if (m_read.isEmpty())
        return readFromStatement(count);
    if (count >= m_read.size()) {
        QList<TDocListRow> rows = std::exchange(m_read, {});
        rows += readFromStatement(count - rows.size());
        return rows;
    }
    QList<TDocListRow> rows = m_read.first(count);
    m_read.remove(0, count);
    return rows;
}

QList<TDocListRow> TDocListCursor::readFromStatement(qsizetype count)
{
    QList<TDocListRow> rows;
    for (; rows.size() < count && !m_query.eof(); m_query.next(), ++m_made) {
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

bool TDocListCursor::AtEnd() const { return m_read.isEmpty() && m_query.eof(); }

std::unique_ptr<TDocListCursor> DocListRows::ReadShared(const DbConnection &connection, const TFilter &filter,
                                                        const QString &searchText, int rightsLevel)
{
    return std::make_unique<TDocListCursor>(
        connection, DocListQuery::SharedListWithBodies(filter, searchText, TSizeColumn::Expression(connection)),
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
        DocListQuery::BodyColumn());
}

std::unique_ptr<TDocListCursor> DocListRows::ReadUser(const DbConnection &connection, const TFilter &filter,
                                                      const QString &searchText, int loggedUserID)
{
    return std::make_unique<TDocListCursor>(
        connection, DocListQuery::UserList(filter, searchText, TSizeColumn::Expression(connection)),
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
        });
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

// What opening a document reads of it, in one statement, against the four
// statements it replaced (row, newest and oldest history row, body and size).
#include "store/Data.h"
#include "store/DocumentRows.h"
#include "tests/support/TestEnv.h"

#include <QtTest>

namespace {

// The document id under which every row is inserted and read back.
constexpr int kDoc = 7;

// The four statements, each by itself, described as one list of texts.
QStringList readOneByOne(const DbConnection &c, bool users)
{
    QStringList out;
    // In the users database the row also left-joins Verejne for ReadOnly. The shared database's
    // statement has no such join.
    const QString rowStatement =
        users ? QStringLiteral("Select d.Smazano,d.FileName, d.PlatnostOD, d.PlatnostDO, d.IdSpravci, "
                               "d.IDTypDokumentu, d.Zmeneno, v.ReadOnly from Dokumenty as d "
                               "Left join Verejne as v on d.IDDokumenty=v.IDDokumenty where d.IdDokumenty=%1")
              : QStringLiteral("Select d.Smazano,d.FileName, d.PlatnostOD, d.PlatnostDO, d.IdSpravci, "
                               "d.IDTypDokumentu, d.Zmeneno from Dokumenty as d where d.IdDokumenty=%1");
    DbQuery row(c);
    row.add(rowStatement.arg(kDoc));
    row.open();
    // Every value is turned into text so that both readers give comparable lists. The found flag
    // comes first, and each date's null flag sits next to its value, so an absent date is told
    // apart from a set one.
    out << QString::number(!row.eof()) << row.asString("FILENAME") << QString::number(row.asInt("IDSPRAVCI"))
        << QString::number(row.asInt("IDTYPDOKUMENTU")) << QString::number(row.asInt("SMAZANO"))
        << QString::number(row.isNull("PLATNOSTOD")) << row.asDate("PLATNOSTOD").toString(Qt::ISODate)
        << QString::number(row.isNull("PLATNOSTDO")) << row.asDate("PLATNOSTDO").toString(Qt::ISODate)
        << row.asDateTime("ZMENENO").toString(Qt::ISODateWithMs);
    // With the left join, a missing Verejne row leaves READONLY null. Its non-null flag is what
    // readTogether reports as HasPublicRow.
    if (users)
        out << QString::number(!row.isNull("READONLY")) << QString::number(row.asInt("READONLY"));
    // The newest history row is taken by update number in descending order and the oldest in
    // ascending order, each limited to the first row by "rows 1".
    for (const char *order : {"descending", "ascending"}) {
        DbQuery h(c);
        h.add(QStringLiteral("Select h.DatumZmeny, h.Aktualizace from Historie as h where h.IdDokumenty=%1 "
                             "order by h.aktualizace %2 rows 1")
                  .arg(kDoc)
                  .arg(QLatin1String(order)));
        h.open();
        out << h.asDate("DATUMZMENY").toString(Qt::ISODate) << QString::number(h.asInt("AKTUALIZACE"));
    }
    DbQuery body(c);
    body.add(QStringLiteral("Select d.Nazev, d.RTF, char_length(d.rtf) as velikost from Dokumenty as d "
                            "where d.IdDokumenty=%1")
                 .arg(kDoc));
    body.open();
    // The hex of the content, together with isNull, tells a null body from an empty one. VELIKOST
    // is char_length of the same column.
    const QByteArray rtf = body.asBytes("RTF");
    out << body.asString("NAZEV") << QString::number(rtf.size()) << QString::fromLatin1(rtf.toHex())
        << QString::number(rtf.isNull()) << QString::number(body.asInt("VELIKOST"));
    return out;
}

QStringList readTogether(const DbConnection &c, bool users)
{
    // ReadDocumentToOpen gets in one statement what the four statements above read separately.
    const DocumentToOpen d = ReadDocumentToOpen(c, kDoc, users);
    const DocumentRow &r = d.row;
    QStringList out;
    // The fields are appended in the same order as in readOneByOne, so the two lists compare item
    // by item.
    out << QString::number(r.found) << r.FileName << QString::number(r.IdSpravci) << QString::number(r.IDTypDokumentu)
        << QString::number(r.Smazano) << QString::number(r.FromNull) << r.PlatnostOD.toString(Qt::ISODate)
        << QString::number(r.ToNull) << r.PlatnostDO.toString(Qt::ISODate) << r.Zmeneno.toString(Qt::ISODateWithMs);
    if (users)
        out << QString::number(r.HasPublicRow) << QString::number(r.ReadOnly);
    out << d.newest.DatumZmeny.toString(Qt::ISODate) << QString::number(d.newest.Aktualizace)
        << d.oldest.DatumZmeny.toString(Qt::ISODate) << QString::number(d.oldest.Aktualizace);
    out << d.body.Nazev << QString::number(d.body.RTF.size()) << QString::fromLatin1(d.body.RTF.toHex())
        << QString::number(d.body.RTF.isNull()) << QString::number(d.body.Velikost);
    return out;
}

} // namespace

class DocOpenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneStatementReadsWhatTheFourRead_data()
    {
        QTest::addColumn<bool>("users");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QByteArray>("body"); // "NULL": no body
        QTest::addColumn<QList<QList<int>>>("history"); // update number, day of 2024-01
        QTest::addColumn<int>("publicRow"); // -1: none, else its ReadOnly

        // The update numbers 3, 9 and 1 fall on days 5, 2 and 20. The newest is therefore update 9
        // on 2024-01-02 and the oldest update 1 on 2024-01-20, an order that differs from both the
        // date order and the insertion order.
        const QList<QList<int>> history{{3, 5}, {9, 2}, {1, 20}};
        const QByteArray body = "{\\rtf1 \xc3\xa1 body}";
        QTest::newRow("row, history, body") << false << true << body << history << -1;
        // Two pairs share the update numbers 4 and 2, so the newest and oldest picks each face a
        // tie.
        QTest::newRow("equal update numbers")
            << false << true << body << QList<QList<int>>{{4, 1}, {4, 9}, {2, 3}, {2, 7}} << -1;
        QTest::newRow("no history") << false << true << body << QList<QList<int>>{} << -1;
        // These history rows exist with no document row to go with them.
        QTest::newRow("history of a missing row") << false << false << QByteArray() << history << -1;
        QTest::newRow("nothing at all") << false << false << QByteArray() << QList<QList<int>>{} << -1;
        // The marker "NULL" is bound as a null RTF, not as four bytes of text.
        QTest::newRow("no body") << false << true << QByteArray("NULL") << history << -1;
        QTest::newRow("empty body") << false << true << QByteArray("") << history << -1;
        // These two rows lie on either side of 32000 bytes.
        QTest::newRow("body as long as the row carries") << false << true << QByteArray(32000, 'x') << history << -1;
        QTest::newRow("body a byte longer") << false << true << QByteArray(32001, 'y') << history << -1;
        QByteArray large;
        // This builds 300000 bytes cycling through the values 0 to 250, far past the sizes above.
        for (int i = 0; i < 300000; ++i)
            large.append(char(i % 251));
        QTest::newRow("large body with every byte value") << false << true << large << history << -1;
        // A publicRow of 1 or 0 inserts a Verejne row with that ReadOnly value, and -1 inserts
        // none.
        QTest::newRow("users': public, read only") << true << true << body << history << 1;
        QTest::newRow("users': public") << true << true << body << history << 0;
        QTest::newRow("users': not public") << true << true << body << history << -1;
        // A Verejne row is present here even though the document row is missing.
        QTest::newRow("users': missing row") << true << false << QByteArray() << history << 1;
    }
    void oneStatementReadsWhatTheFourRead()
    {
        QFETCH(bool, users);
        QFETCH(bool, row);
        QFETCH(QByteArray, body);
        QFETCH(QList<QList<int>>, history);
        QFETCH(int, publicRow);
        TestEnv env;
        auto data = env.connect();
        // The users rows use ZConnection2 and the others ZConnection1, the same pairing as in the
        // column-length checks.
        const DbConnection &c = users ? data->ZConnection2 : data->ZConnection1;
        if (row) {
            DbQuery q(c);
            // PlatnostDO is left unset to exercise its null flag. Zmeneno carries milliseconds,
            // which the ISODateWithMs text must keep.
            q.setSql("insert into Dokumenty (IdDokumenty, FileName, Nazev, IdSpravci, IDTypDokumentu, Smazano, "
                     "PlatnostOD, Zmeneno, RTF) values (:ID, 'file.rtf', 'Název', 3, 2, 1, '2023-04-05', "
                     "'2024-02-03 04:05:06.789', :RTF)");
            // A null QVariant stores SQL NULL for the marker, while an empty QByteArray stores an
            // empty body.
            q.bind("ID", kDoc).bind("RTF", body == "NULL" ? QVariant() : QVariant(body));
            q.exec();
        }
        // IdHistorie is the 1-based position in the list. The day is zero-padded to two digits, so
        // day 5 gives '2024-01-05'.
        for (int i = 0; i < history.size(); ++i)
            execSql(c, QStringLiteral("insert into Historie (IdHistorie, IdDokumenty, DatumZmeny, Aktualizace) "
                                      "values (%1, %2, '2024-01-%3', %4)")
                           .arg(i + 1)
                           .arg(kDoc)
                           .arg(history[i][1], 2, 10, QChar('0'))
                           .arg(history[i][0]));
        if (publicRow >= 0)
            execSql(c, QStringLiteral("insert into Verejne (IdDokumenty, ReadOnly) values (%1, %2)").arg(kDoc).arg(publicRow));
        // Comparing whole lists makes any differing field show in the failure message.
        QCOMPARE(readTogether(c, users), readOneByOne(c, users));
    }
};

QTEST_GUILESS_MAIN(DocOpenTest)
#include "tst_store_docopen.moc"

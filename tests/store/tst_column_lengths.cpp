// The lengths the edit fields stop at are the lengths of the columns the
// texts go to, in both databases' schemas.
#include "admin/Accounts.h"
#include "store/Data.h"
#include "store/DocumentWrite.h"
#include "store/TreeEdit.h"
#include "tests/support/TestEnv.h"

#include <QTest>

// Checks each edit-field limit constant against the column's declared character length, which is
// read from the Firebird system tables of the chosen database.
class TstColumnLengths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editLimitsMatchTheSchema_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("limit");
        // These rows run against both databases, so each limit must equal the column length in
        // both schemas, not just in one.
        for (bool shared : {true, false}) {
            const char *db = shared ? "shared" : "users";
            QTest::addRow("%s DOKUMENTY.NAZEV", db) << shared << "DOKUMENTY" << "NAZEV" << DocumentColumns::Nazev;
            QTest::addRow("%s DOKUMENTY.FILENAME", db) << shared << "DOKUMENTY" << "FILENAME"
                                                       << DocumentColumns::FileName;
            QTest::addRow("%s STROM.NAZEV", db) << shared << "STROM" << "NAZEV" << TreeColumns::Nazev;
            QTest::addRow("%s SPRAVCI.JMENO", db) << shared << "SPRAVCI" << "JMENO" << AccountColumns::Name;
            QTest::addRow("%s SPRAVCI.EMAIL", db) << shared << "SPRAVCI" << "EMAIL" << AccountColumns::Email;
            QTest::addRow("%s SPRAVCI.PSC", db) << shared << "SPRAVCI" << "PSC" << AccountColumns::PostCode;
        }
        // USERNAME and USERPASS are checked only in the users database (shared is false).
        QTest::addRow("users SPRAVCI.USERNAME") << false << "SPRAVCI" << "USERNAME" << AccountColumns::UserName;
        QTest::addRow("users SPRAVCI.USERPASS") << false << "SPRAVCI" << "USERPASS" << AccountColumns::Password;
    }
    void editLimitsMatchTheSchema()
    {
        QFETCH(bool, shared);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, limit);
        TestEnv env;
        auto data = env.connect();
        // A shared row reads through ZConnection1 and any other row through ZConnection2.
        DbQuery q(shared ? data->ZConnection1 : data->ZConnection2);
        // RDB$FIELD_SOURCE links a table column to its domain in RDB$FIELDS, and
        // RDB$CHARACTER_LENGTH counts characters, not bytes. The names are compared as stored, so
        // the table and column names in the data are upper case.
        q.setSql("select f.RDB$CHARACTER_LENGTH as N from RDB$RELATION_FIELDS r "
                 "join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                 "where r.RDB$RELATION_NAME = :T and r.RDB$FIELD_NAME = :C");
        q.bind("T", table).bind("C", column);
        q.open();
        // No row means the column is absent from that schema, so the test fails here rather than
        // comparing an empty read.
        QVERIFY(!q.eof());
        QCOMPARE(q.asInt("N"), limit);
    }
};

QTEST_GUILESS_MAIN(TstColumnLengths)
#include "tst_column_lengths.moc"

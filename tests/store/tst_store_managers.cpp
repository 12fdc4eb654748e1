// The administrators list and the database's update number.
#include "platform/VelmarError.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QtTest>

namespace {
// Inserts one SPRAVCI row through a bound query, so a quote in a name or a NULL part reaches the
// database as a value. Pass the Null variant below for any title or name part that should be
// stored as SQL NULL.
void addManager(const DbConnection &c, int id, const QVariant &before, const QVariant &first, const QVariant &last,
                const QVariant &after)
{
    DbQuery q(c);
    q.add("INSERT INTO SPRAVCI (IDSPRAVCI, TITULPRED, JMENO, PRIJMENI, TITULZA) VALUES (:ID, :B, :F, :L, :A)");
    q.bind("ID", id).bind("B", before).bind("F", first).bind("L", last).bind("A", after);
    q.exec();
}
// A null QVariant typed as QString; when bound it stores NULL, which the display-name rows expect
// back as an empty part.
const QVariant Null = QVariant(QMetaType::fromType<QString>());
} // namespace

class ManagersTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TVelmarData> data;

private Q_SLOTS:
    // The global VelmarData points at the fresh data module for each test function, because the
    // list functions under test take no data argument.
    void init()
    {
        Data_Initialization();
        env = std::make_unique<TestEnv>();
        data = env->connect();
        VelmarData = data.get();
    }
    // Tears down in the reverse order of init: the global is cleared before the module it points
    // to is destroyed, and Data_Finalization runs last.
    void cleanup()
    {
        VelmarData = nullptr;
        data.reset();
        env.reset();
        Data_Finalization();
    }

    void displayNames_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("last");
        QTest::addColumn<QVariant>("after");
        QTest::addColumn<QString>("name");
        QTest::newRow("titles") << QVariant("Ing.") << QVariant("Jan") << QVariant(QStringLiteral("Novák")) << QVariant("Ph.D.")
                                << QStringLiteral("Ing. Jan Novák Ph.D.");
        // Null titles at both ends leave no leading or trailing blank in the expected name.
        QTest::newRow("no titles") << Null << QVariant("Jan") << QVariant(QStringLiteral("Novák")) << Null << QStringLiteral("Jan Novák");
        // A NULL first name still keeps its separator, so the expected name has two blanks between
        // the title and the surname.
        QTest::newRow("no first name") << QVariant("Ing.") << Null << QVariant(QStringLiteral("Novák")) << QVariant("Ph.D.")
                                       << QStringLiteral("Ing.  Novák Ph.D.");
        QTest::newRow("quote") << QVariant("") << QVariant("Sean") << QVariant("O'Hara") << QVariant("")
                               << "Sean O'Hara";
        // Only the ends are cut, and only of blanks and control characters. The leading tab goes,
        // but the trailing no-break space U+00A0 stays in the expected name.
        QTest::newRow("only blanks and control characters are cut")
            << QVariant("\tIng.") << QVariant("Jan") << QVariant(QStringLiteral("Novák")) << QVariant(QStringLiteral("Ph.D.\u00A0"))
            << QStringLiteral("Ing. Jan Novák Ph.D.\u00A0");
    }
    void displayNames()
    {
        QFETCH(QVariant, before);
        QFETCH(QVariant, first);
        QFETCH(QVariant, last);
        QFETCH(QVariant, after);
        // One row with id 7 is loaded. The same name must then appear in three places: the list
        // text, the entry's fManager, and GetManagerName with rights 1.
        addManager(data->ZConnection1, 7, before, first, last, after);
        LoadManagerList();
        QCOMPARE(ManagerList->Count(), 1);
        QTEST(ManagerList->Strings(0), "name");
        QTEST(ManagerList->Objects(0)->fManager, "name");
        QCOMPARE(GetManagerIDByIndex(0), 7);
        QString name;
        GetManagerName(1, 7, name);
        QTEST(name, "name");
    }

    // Loading twice must not duplicate entries: two rows give a count of 2 after the second
    // LoadManagerList, and ClearManagerList empties the list.
    void reloadKeepsOneEntryPerRow()
    {
        addManager(data->ZConnection1, 1, Null, "A", "B", Null);
        addManager(data->ZConnection1, 2, Null, "C", "D", Null);
        LoadManagerList();
        LoadManagerList();
        QCOMPARE(ManagerList->Count(), 2);
        ClearManagerList();
        QCOMPARE(ManagerList->Count(), 0);
    }

    void names_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        // With rights 0 or 2 the name is "Kvan" plus the id and the list is never consulted, so
        // the unknown id 7 still gets "Kvan 7". Only rights 1 looks the id up, giving an empty
        // name on a miss. IndexOfManager ignores rights and gives -1 for an unknown id.
        QTest::newRow("rights 0 never looks") << 0 << 7 << "Kvan 7" << -1;
        QTest::newRow("rights 0 of a known one") << 0 << 1 << "Kvan 1" << 0;
        QTest::newRow("rights 2 is no rights") << 2 << 1 << "Kvan 1" << 0;
        QTest::newRow("rights 1 unknown") << 1 << 7 << "" << -1;
        QTest::newRow("rights 1 known") << 1 << 1 << "First" << 0;
        // Two entries share id 5. Both the name and the index come from the later entry, at index
        // 2.
        QTest::newRow("same id twice: the later") << 1 << 5 << "Later" << 2;
    }
    void names()
    {
        QFETCH(int, rights);
        QFETCH(int, id);
        QFETCH(int, index);
        // Appends straight to ManagerList, with the list taking ownership of the TManagerInfo, so
        // no database row is involved.
        auto add = [](const QString &n, int i) {
            auto info = std::make_unique<TManagerInfo>();
            info->fManager = n;
            info->fId = i;
            ManagerList->AddObject(n, std::move(info));
        };
        add("First", 1);
        add("Earlier", 5);
        add("Later", 5);
        // Preset to "x" so that "rights 1 unknown", which expects an empty name, proves the
        // function overwrites its output on a miss.
        QString name = "x";
        GetManagerName(rights, id, name);
        QTEST(name, "name");
        QCOMPARE(IndexOfManager(id), index);
    }

    void entryWithoutAdministrator()
    {
        // An entry with no object gives id -1, while index 1, past the end, throws VelmarError
        // instead.
        ManagerList->AddObject("nobody", nullptr);
        QCOMPARE(GetManagerIDByIndex(0), -1);
        QVERIFY_THROWS_EXCEPTION(VelmarError, GetManagerIDByIndex(1));
    }

    void updateNumber()
    {
        // Preset to "x"; with no HISTORIE rows the update number must come back as "0".
        QString text = "x";
        GetMaxAktualizace(text);
        QCOMPARE(text, QStringLiteral("0"));
        // Rows go in as 12 then 4, so a result of "12" shows the maximum is taken, not the last
        // row inserted.
        execSql(data->ZConnection1, "INSERT INTO HISTORIE (IDDOKUMENTY, AKTUALIZACE) VALUES (0, 12)");
        execSql(data->ZConnection1, "INSERT INTO HISTORIE (IDDOKUMENTY, AKTUALIZACE) VALUES (0, 4)");
        GetMaxAktualizace(text);
        QCOMPARE(text, QStringLiteral("12"));
    }
};

QTEST_GUILESS_MAIN(ManagersTest)
#include "tst_store_managers.moc"

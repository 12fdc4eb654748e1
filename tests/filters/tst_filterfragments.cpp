// The SQL fragments each filter writes, and the list statements built around them.
#include "filters/DocListQuery.h"
#include "filters/FilterByActUnit.h"
#include "filters/FilterBySizeUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "filters/filter_ByFilemanagerUnit.h"

#include <QTest>

// Calls the filters' static fragment builders and DocListQuery directly, with no database, dialog
// or registry set-up apart from the local TFilter objects.
class TstFilterFragments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The phrase form has two blanks after "and" and a single LIKE. The each-word form wraps one
    // LIKE per word in parentheses, joined by or. Without case sensitivity, both the column and
    // the pattern are wrapped in Upper. Single quotes are doubled, while % and _ are kept, so they
    // still act as LIKE wildcards.
    void wordCondition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("eachWord");
        QTest::addColumn<QString>("expected");
        QTest::newRow("phrase, any case") << "zákon o" << false << false
                                          << "d.smazano=0 and  (Upper(d.plaintext) like Upper('%zákon o%'))";
        QTest::newRow("phrase, case-sensitive") << "Zákon" << true << false
                                                << "d.smazano=0 and  (d.plaintext like '%Zákon%')";
        QTest::newRow("each word, any case")
            << "ab cd" << false << true
            << "d.smazano=0 and ( (Upper(d.plaintext) like Upper('%ab%')) or (Upper(d.plaintext) like Upper('%cd%')))";
        QTest::newRow("each word, case-sensitive")
            << "ab cd ef" << true << true
            << "d.smazano=0 and ( (d.plaintext like '%ab%') or (d.plaintext like '%cd%') or (d.plaintext like '%ef%'))";
        QTest::newRow("two blanks give an empty word")
            << "ab  cd" << true << true
            << "d.smazano=0 and ( (d.plaintext like '%ab%') or (d.plaintext like '%%') or (d.plaintext like '%cd%'))";
        QTest::newRow("a blank at the end adds no word") << "ab " << true << true
                                                         << "d.smazano=0 and ( (d.plaintext like '%ab%'))";
        QTest::newRow("quote doubled in the phrase") << "O'Brien" << false << false
                                                     << "d.smazano=0 and  (Upper(d.plaintext) like Upper('%O''Brien%'))";
        QTest::newRow("quote doubled in each word")
            << "it's 'x" << true << true
            << "d.smazano=0 and ( (d.plaintext like '%it''s%') or (d.plaintext like '%''x%'))";
        QTest::newRow("wildcards stay") << "50%_a" << true << false << "d.smazano=0 and  (d.plaintext like '%50%_a%')";
    }
    void wordCondition()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, eachWord);
        QFETCH(QString, expected);
        // Condition takes the text, case sensitivity and each-word flag, and returns the whole
        // fragment, including the leading "d.smazano=0 and".
        QCOMPARE(TFilterByWord::Condition(text, caseSensitive, eachWord), expected);
    }

    // Every blank ends the current word, even an empty one, and what follows the last blank
    // becomes a word only if it is not empty. For example, "ab  cd" gives "ab", "" and "cd", a
    // trailing blank adds nothing, a leading blank gives an empty first word, and "  " gives two
    // empty words.
    void splitWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("one") << "ab" << QStringList{"ab"};
        QTest::newRow("two") << "ab cd" << QStringList{"ab", "cd"};
        QTest::newRow("double blank") << "ab  cd" << QStringList{"ab", "", "cd"};
        QTest::newRow("blank at the end") << "ab " << QStringList{"ab"};
        QTest::newRow("two blanks at the end") << "ab  " << QStringList{"ab", ""};
        QTest::newRow("blank in front") << " ab" << QStringList{"", "ab"};
        QTest::newRow("two blanks only") << "  " << QStringList{"", ""};
    }
    void splitWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(TFilterByWord::SplitWords(text), words);
    }

    // ByteCount multiplies by 1, 1024 or 1048576. For example, 3 MB is 3 × 1048576 = 3145728 and
    // 999999999 kB is 1023999998976, so the count is a qint64. Condition then writes the chosen
    // comparison against char_length(d.rtf).
    void sizeCondition_data()
    {
        QTest::addColumn<TSizeComparison>("comparison");
        QTest::addColumn<int>("value");
        QTest::addColumn<TSizeUnit>("unit");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow(">= 1 byte") << TSizeComparison::AtLeast << 1 << TSizeUnit::Byte << qint64(1)
                                   << "d.smazano=0 and (char_length(d.rtf) >=1)";
        QTest::newRow("<= 2 kB") << TSizeComparison::AtMost << 2 << TSizeUnit::KiloByte << qint64(2048)
                                 << "d.smazano=0 and (char_length(d.rtf) <=2048)";
        QTest::newRow(">= 3 MB") << TSizeComparison::AtLeast << 3 << TSizeUnit::MegaByte << qint64(3145728)
                                 << "d.smazano=0 and (char_length(d.rtf) >=3145728)";
        QTest::newRow("largest kB") << TSizeComparison::AtMost << 999999999 << TSizeUnit::KiloByte
                                    << qint64(1023999998976) << "d.smazano=0 and (char_length(d.rtf) <=1023999998976)";
        QTest::newRow("largest MB") << TSizeComparison::AtLeast << 999999999 << TSizeUnit::MegaByte
                                    << qint64(1048575998951424)
                                    << "d.smazano=0 and (char_length(d.rtf) >=1048575998951424)";
    }
    void sizeCondition()
    {
        QFETCH(TSizeComparison, comparison);
        QFETCH(int, value);
        QFETCH(TSizeUnit, unit);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(TFilterBySize::ByteCount(value, unit), bytes);
        QCOMPARE(TFilterBySize::Condition(comparison, bytes), expected);
    }

    // The ids are joined with commas in the order given, without sorting. For example, {3, 1}
    // stays "3,1".
    void managerCondition_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << QList<int>{2} << "d.smazano=0 and spravci.idSpravci in (2)";
        QTest::newRow("two in list order") << QList<int>{3, 1} << "d.smazano=0 and spravci.idSpravci in (3,1)";
    }
    void managerCondition()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, expected);
        QCOMPARE(TFilterManager::Condition(ids), expected);
    }

    // The join is fixed text, and the condition appends the update number after
    // "Historie.Aktualizace =".
    void updateNumberFragments()
    {
        QCOMPARE(TFilterByActNum::JoinScript(), QString("right join Historie on d.idDokumenty=Historie.idDokumenty"));
        QCOMPARE(TFilterByActNum::Condition(12), QString("(d.smazano=0) and (Historie.Aktualizace =12)"));
    }

    // After the two fixed lines, the join line is always present, even when it is empty. The "and
    // (condition)" line appears only when there is a condition, and the two search lines only when
    // there is a search text. That text is matched as a prefix on file name or title with its
    // quotes doubled. The ";" line always comes last.
    void sharedListStatement_data()
    {
        QTest::addColumn<QString>("join");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("tail"); // the lines after the two fixed ones
        QTest::newRow("no filter yet") << "" << "" << "" << QStringList{"", "where (d.iddokumenty>0)", ";"};
        QTest::newRow("condition") << "" << "d.smazano=0" << ""
                                   << QStringList{"", "where (d.iddokumenty>0)", "and (d.smazano=0)", ";"};
        QTest::newRow("join and quick search")
            << "right join X" << "c" << "O'N"
            << QStringList{"right join X", "where (d.iddokumenty>0)", "and (c)",
                           "and ((d.filename collate Unicode_CI like 'O''N%' Collate Unicode_CI) ",
                           "or (d.Nazev collate Unicode_CI like 'O''N%' Collate Unicode_CI)) ", ";"};
    }
    void sharedListStatement()
    {
        QFETCH(QString, join);
        QFETCH(QString, condition);
        QFETCH(QString, search);
        QFETCH(QStringList, tail);
        TFilter filter;
        filter.fJoinScript = join;
        filter.fAndScript = condition;
        const QStringList lines = DocListQuery::SharedList(filter, search);
        // The statement always has exactly two more lines than the expected tail; the fixed select
        // and manager join lines come first.
        QCOMPARE(lines.size(), tail.size() + 2);
        QCOMPARE(lines[0], QString("Select d.FileName,d.Nazev, spravci.Prijmeni,spravci.idSpravci as MyIDSpravci, "
                                   "d.idDokumenty, char_length(d.rtf) as velikost From Dokumenty as d "));
        QCOMPARE(lines[1], QString("left join Spravci on d.idSpravci=spravci.IDSpravci "));
        QCOMPARE(lines.mid(2), tail);
    }

    void userListStatementGroupsAfterTheConditions()
    {
        TFilter filter;
        filter.fAndScript = "d.smazano=1";
        const QStringList lines = DocListQuery::UserList(filter, "ab");
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[3], QString("Left join Verejne as v on d.IDDokumenty=v.IDDokumenty"));
        QCOMPARE(lines[4], QString());
        QCOMPARE(lines[5], QString("where (d.iddokumenty>0)"));
        QCOMPARE(lines[6], QString("and (d.smazano=1)"));
        QVERIFY(lines[7].contains("like 'ab%'"));
        QVERIFY(lines[9].startsWith("Group By "));
        QCOMPARE(lines[10], QString(";"));
    }
};

QTEST_MAIN(TstFilterFragments)
#include "tst_filterfragments.moc"

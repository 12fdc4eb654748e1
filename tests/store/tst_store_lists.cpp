// The favourites and history lists and their files.
#include "platform/IniFile.h"
#include "platform/VelmarError.h"
#include "store/Data.h"
#include "tests/store/TextFile.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns the display strings, which can differ from the item names after Add moves an existing
// entry.
QStringList captions(const TMyList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.fList.Strings(i);
    return out;
}
// Returns each item's stored fName in list order.
QStringList names(const TMyList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.fList.Objects(i)->fName;
    return out;
}
} // namespace

// init and cleanup rebuild and free the global lists around every test. The temporary directory
// lives as long as the test object, so each test overwrites the same file.
class ListsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    // The same file name serves both the history list and the favourites here.
    QString path() const { return dir.filePath("HistoryList.ini"); }

private Q_SLOTS:
    void init() { Data_Initialization(); }
    void cleanup() { Data_Finalization(); }

    void startUpMakesTheLists()
    {
        // The history list has fIDList 1 and the favourites 0. fMaxHistoryCnt stays 0 until the
        // options are loaded.
        QCOMPARE(HistoryList->fIDList, 1);
        QCOMPARE(HeartList->fIDList, 0);
        QCOMPARE(ProgramOptions->fMaxHistoryCnt, 0);
        QCOMPARE(ManagerList->Count(), 0);
    }

    void load_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("entries"); // name|id|typ|database
        // Sections are read from Item0 upward and loading stops at the first missing number, so
        // Item3 is ignored because Item2 is absent.
        QTest::newRow("gap stops loading") << "[Item0]\nName=a\nID=1\n[Item1]\nName=b\nID=2\n[Item3]\nName=d\nID=4\n"
                                           << QStringList{"a|1|0|", "b|2|0|"};
        QTest::newRow("no Item0") << "[Item1]\nName=b\n" << QStringList{};
        // A missing Name falls back to the section name and a missing ID to 0. A non-numeric Typ
        // reads as 0, and a missing Database as empty.
        QTest::newRow("defaults") << "[Item0]\nTyp=x\n" << QStringList{"Item0|0|0|"};
        QTest::newRow("all keys") << "[Item0]\nName=O'Neil.rtf\nID=5\nTyp=1\nDatabase=User\n"
                                  << QStringList{"O'Neil.rtf|5|1|User"};
    }
    void load()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, entries);
        QVERIFY(writeTextFile(path(), file));
        HeartList->Add(99, "kept", "System"); // loading appends
        HeartList->Load(path());
        QStringList got;
        // The loop starts at 1 to skip the entry added before loading.
        for (int i = 1; i < HeartList->Count(); ++i) {
            const TItem *item = HeartList->fList.Objects(i);
            QCOMPARE(HeartList->fList.Strings(i), item->fName);
            got << QStringLiteral("%1|%2|%3|%4").arg(item->fName).arg(item->fID).arg(item->fTyp).arg(item->fDatabase);
        }
        QCOMPARE(got, entries);
        // The earlier entry stays at the front, so the loaded entries follow it.
        QCOMPARE(HeartList->fList.Strings(0), QStringLiteral("kept"));
    }

    void saveAndLoadRoundTrip()
    {
        HeartList->Add(1, "first.rtf", "System");
        TItem *second = HeartList->Add(2, QStringLiteral("Zákon \"o\" d'Arc.rtf"), "User");
        second->fTyp = 7;
        // The stale section must vanish, which shows that Save rewrites the whole file rather than
        // merging into it.
        QVERIFY(writeTextFile(path(), "[Stale]\nx=1\n"));
        HeartList->Save(path());
        TMyList loaded;
        loaded.Load(path());
        QCOMPARE(names(loaded), names(*HeartList));
        // Add puts the newest entry first, so the second one added is at index 0, and its Typ and
        // Database survive the round trip.
        QCOMPARE(loaded.fList.Objects(0)->fTyp, 7);
        QCOMPARE(loaded.fList.Objects(0)->fDatabase, QStringLiteral("User"));
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("Stale"));
    }

    void savingAnEmptyListRemovesTheFile()
    {
        QVERIFY(writeTextFile(path(), "[Item0]\nName=a\n"));
        HeartList->Save(path());
        // Saving an empty list deletes the file instead of leaving an empty one.
        QVERIFY(!QFile::exists(path()));
    }

    // A full disk used to leave 1 of 4 entries: the old file was deleted first.
    void failedSaveKeepsTheOldFile()
    {
        // Four entries are added, and because Add prepends, the saved order is doc4 down to doc1.
        for (int i = 1; i <= 4; ++i)
            HeartList->Add(i, QStringLiteral("doc%1.rtf").arg(i), "System");
        HeartList->Save(path());
        const qint64 oldSize = QFileInfo(path()).size();
        for (int i = 5; i <= 200; ++i)
            HeartList->Add(i, QStringLiteral("doc%1.rtf").arg(i), "System");
        {
            // The 200-entry save made while full is in scope must throw VelmarError.
            const FileSizeLimit full(oldSize);
            QVERIFY(full.active());
            QVERIFY_THROWS_EXCEPTION(VelmarError, HeartList->Save(path()));
        }
        TMyList loaded;
        loaded.Load(path());
        QCOMPARE(names(loaded), (QStringList{"doc4.rtf", "doc3.rtf", "doc2.rtf", "doc1.rtf"}));
        // No temporary or leftover file remains next to the list file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"HistoryList.ini"});
    }

    void namesReadBackWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("encoded"); // written in the encoded key as well
        // Quotes, an equals sign and a percent sign are stored as they are, with no EncodedName
        // key.
        QTest::newRow("plain") << QStringLiteral("Zákon \"o\" d'Arc = 5%.rtf") << false;
        // Line breaks, CR, tabs, blanks at the ends and surrounding quotes make Save add an
        // EncodedName key, while Name stays on one line.
        QTest::newRow("line break") << QStringLiteral("first\nsecond.rtf") << true;
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << true;
        QTest::newRow("CR alone and tab") << QStringLiteral("a\rb\tc") << true;
        QTest::newRow("blanks at the ends") << QStringLiteral("  padded  ") << true;
        QTest::newRow("in quotes") << QStringLiteral("\"quoted\"") << true;
        // A name that looks like "[Item1]" creates no section of its own, as the section check
        // below confirms.
        QTest::newRow("looks like a section") << QStringLiteral("[Item1]") << false;
        QTest::newRow("percent signs") << QStringLiteral("100%\n%41") << true;
    }
    void namesReadBackWhole()
    {
        QFETCH(QString, name);
        QFETCH(bool, encoded);
        HeartList->Add(1, name, "System");
        HeartList->Add(2, "next", "System");
        HeartList->Save(path());
        TMyList loaded;
        loaded.Load(path());
        // "next" was added last, so it comes first; the tricky name is therefore in section Item1.
        QCOMPARE(names(loaded), (QStringList{"next", name}));
        const TIniFile ini(path());
        QCOMPARE(ini.ValueExists("Item1", "EncodedName"), encoded);
        QVERIFY(!ini.ReadString("Item1", "Name", "").contains('\n')); // older readers see one whole line
        QCOMPARE(ini.ReadSections(), (QStringList{"Item0", "Item1"}));
    }

    // Start-up used to take minutes for long lists; the history keeps only its maximum.
    void longListsLoad()
    {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("[Item%1]\nName=doc%1.rtf\nID=%1\nTyp=0\nDatabase=System\n\n").arg(i);
        QVERIFY(writeTextFile(path(), text));
        // Loading the history keeps at most fMaxHistoryCnt entries, counting the one already
        // there. That is 1 plus file IDs 0 to 48, so index 49 holds ID 48.
        ProgramOptions->fMaxHistoryCnt = 50;
        HistoryList->Add(99999, "opened before", "System");
        HistoryList->Load(path());
        QCOMPARE(HistoryList->Count(), 50);
        QCOMPARE(HistoryList->fList.Objects(49)->fID, 48);
        // The favourites are not trimmed, so all 20000 sections load.
        HeartList->Load(path());
        QCOMPARE(HeartList->Count(), 20000);
        QCOMPARE(HeartList->fList.Objects(19999)->fName, QStringLiteral("doc19999.rtf"));
        // Append bypasses Add's moving and trimming, growing the list to 100000 entries for Save
        // and Load.
        for (int i = 20000; i < 100000; ++i)
            HeartList->fList.Append(QStringLiteral("x"), std::make_unique<TItem>());
        HeartList->Save(path());
        TMyList loaded;
        loaded.Load(path());
        QCOMPARE(loaded.Count(), 100000);
    }

    void addMovesAnExistingEntryAndKeepsItsName()
    {
        HeartList->Add(1, "one.rtf", "System");
        HeartList->Add(2, "two.rtf", "System");
        // Adding an ID and database that already exist moves that entry to the front and changes
        // only its caption; fName stays "one.rtf".
        TItem *moved = HeartList->Add(1, "renamed.rtf", "System");
        QCOMPARE(captions(*HeartList), (QStringList{"renamed.rtf", "two.rtf"}));
        QCOMPARE(moved->fName, QStringLiteral("one.rtf"));
        QCOMPARE(names(*HeartList), (QStringList{"one.rtf", "two.rtf"}));
        // The same ID in another database is a separate entry. The database is matched
        // case-sensitively, so "user" finds nothing.
        HeartList->Add(1, "user copy", "User");
        QCOMPARE(HeartList->Count(), 3);
        QCOMPARE(HeartList->FindItemByID(1, "User")->fName, QStringLiteral("user copy"));
        QCOMPARE(HeartList->FindItemByID(1, "user"), nullptr);
    }

    void historyTrimming_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("count");
        // The oldest entries drop off the end. With 21 added and a maximum of 20, IDs 21 down to 2
        // remain, and the last is 21 - 20 + 1 = 2.
        QTest::newRow("20 of 21") << 20 << 21 << 20;
        QTest::newRow("under the maximum") << 20 << 3 << 3;
        // With a maximum of zero or less, nothing is kept and Add returns nullptr.
        QTest::newRow("zero") << 0 << 3 << 0;
        QTest::newRow("negative counts as zero") << -5 << 3 << 0;
    }
    void historyTrimming()
    {
        QFETCH(int, maximum);
        QFETCH(int, added);
        ProgramOptions->fMaxHistoryCnt = maximum;
        TItem *last = nullptr;
        for (int i = 1; i <= added; ++i)
            last = HistoryList->Add(i, QStringLiteral("doc%1").arg(i), "System");
        QTEST(HistoryList->Count(), "count");
        if (HistoryList->Count() > 0) {
            QCOMPARE(last, HistoryList->fList.Objects(0));
            QCOMPARE(HistoryList->fList.Objects(HistoryList->Count() - 1)->fID, added - HistoryList->Count() + 1);
        } else {
            QCOMPARE(last, nullptr); // never an entry that was just freed
        }
        // The favourites are never trimmed.
        HeartList->Add(1, "a", "System");
        QCOMPARE(HeartList->Count(), 1);
    }

    void params_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("set");
        // The index is 1-based from the front: 1 is "six", added last, and 2 is "five". Indexes 0
        // and 3 leave every output untouched.
        QTest::newRow("first") << 1 << true;
        QTest::newRow("last") << 2 << true;
        QTest::newRow("zero") << 0 << false;
        QTest::newRow("past the end") << 3 << false;
    }
    void params()
    {
        QFETCH(int, index);
        QFETCH(bool, set);
        HeartList->Add(5, "five", "User");
        HeartList->Add(6, "six", "System");
        int id = 0, docId = 0;
        QString text = "-", database = "-";
        HeartList->GetParams(index, id, text, database, docId);
        if (!set) {
            QCOMPARE(id, 0);
            QCOMPARE(text, QStringLiteral("-"));
            return;
        }
        // For a found index, GetParams sets id to -2 and puts the item's ID in docId.
        QCOMPARE(id, -2);
        QCOMPARE(docId, index == 1 ? 6 : 5);
        QCOMPARE(text, index == 1 ? QStringLiteral("six") : QStringLiteral("five"));
        QCOMPARE(database, index == 1 ? QStringLiteral("System") : QStringLiteral("User"));
    }

    void replaceKeepsChosenEntriesAndFreesTheRest()
    {
        HeartList->Add(1, "a", "System");
        HeartList->Add(2, "b", "System");
        HeartList->Add(3, "c", "System");
        // Entries are c, b, a, because Add prepends. Reversing and then erasing index 1 leaves a,
        // c, and Replace installs that order and frees the item for b.
        auto entries = HeartList->fList.Entries();
        std::reverse(entries.begin(), entries.end());
        entries.erase(entries.begin() + 1);
        HeartList->fList.Replace(entries);
        QCOMPARE(captions(*HeartList), (QStringList{"a", "c"}));
        // Move(1, 0) brings the entry at index 1 to the front.
        HeartList->fList.Move(1, 0);
        QCOMPARE(captions(*HeartList), (QStringList{"c", "a"}));
        HeartList->fList.Delete(0);
        QCOMPARE(captions(*HeartList), QStringList{"a"});
    }
};

QTEST_GUILESS_MAIN(ListsTest)
#include "tst_store_lists.moc"

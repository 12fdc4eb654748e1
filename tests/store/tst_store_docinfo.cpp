// The current-document record and the main window's store start-up steps.
#include "app/Units.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/MainUnit.h"
#include "store/Data.h"
#include "tests/store/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the TDocInfo_ defaults, what Assign takes from its source, and the start-up and closing
// steps that create, load, save and free the global store objects.
class DocInfoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newRecord()
    {
        // A fresh record has id -1 and both dates present (fnull false) at ZeroDate. It has no
        // history, no database name, and every flag false.
        TDocInfo_ info;
        QCOMPARE(info.fDocId, -1);
        QVERIFY(!info.fFrom->fnull);
        QVERIFY(!info.fTo->fnull);
        QCOMPARE(info.fFrom->fDate, ZeroDate().date());
        QCOMPARE(info.fHistorie, nullptr);
        QVERIFY(info.fdatabase.isEmpty());
        QVERIFY(!info.UserDoc && !info.fShared && !info.fProtect && !info.Smazany);
    }

    void assignCopiesOnlyTheIdentity()
    {
        TDocInfo_ source;
        source.fDocName = "Title";
        source.fFileName = "file.rtf";
        source.fDocId = 12;
        source.fTypDoc = 1;
        source.fManagerID = 7;
        source.fFrom->fDate = QDate(2020, 1, 2);
        source.fTo->fDate = ZeroDate().date();
        source.fTo->fnull = true;
        source.fdatabase = "User";
        source.fLastUpdateNum = 5;
        source.fSize = 100;
        source.fShared = true;
        source.fHistorie = std::make_unique<THistorie>();

        TDocInfo_ target;
        target.fTo->fDate = QDate(2030, 1, 1);
        target.UserDoc = true;
        target.fProtect = true;
        // The target's own date object is kept to prove that Assign writes into it instead of
        // swapping in the source's pointer.
        TInfoDate *ownFrom = target.fFrom.get();
        // Assign takes the identity fields and the date values, but not the source's fnull flag,
        // size, update number, fShared or history. The target's UserDoc and fProtect survive.
        target.Assign(source);

        QCOMPARE(target.fDocName, QStringLiteral("Title"));
        QCOMPARE(target.fFileName, QStringLiteral("file.rtf"));
        QCOMPARE(target.fDocId, 12);
        QCOMPARE(target.fTypDoc, 1);
        QCOMPARE(target.fManagerID, 7);
        QCOMPARE(target.fFrom->fDate, QDate(2020, 1, 2));
        QCOMPARE(target.fTo->fDate, ZeroDate().date()); // the value, not the absent flag
        QVERIFY(!target.fTo->fnull);
        QCOMPARE(target.fdatabase, QStringLiteral("User"));
        QCOMPARE(target.fFrom.get(), ownFrom);
        QCOMPARE(target.fLastUpdateNum, 0);
        QCOMPARE(target.fSize, 0);
        QVERIFY(!target.fShared);
        QVERIFY(target.fProtect);
        QVERIFY(target.UserDoc);
        QCOMPARE(target.fHistorie, nullptr);
    }

    void unitsCreateAndFreeTheRecord()
    {
        // initUnits creates CurrentDocInfo and the global lists and options, and finalizeUnits
        // frees them and resets the pointers to null.
        initUnits();
        QVERIFY(CurrentDocInfo);
        QVERIFY(HistoryList && HeartList && ProgramOptions && ManagerList);
        finalizeUnits();
        QCOMPARE(CurrentDocInfo, nullptr);
        QCOMPARE(HistoryList, nullptr);
    }

    // Start-up loads the options and the lists that exist; closing writes them back.
    void optionsAndListsGoThroughTheDataFolder()
    {
        QTemporaryDir dir;
        initUnits();
        // DataFolder is set after initUnits and must end in a slash, because file names are
        // appended to it directly.
        DataFolder = dir.path() + '/';
        QVERIFY(writeTextFile(DataFolder + "HistoryList.ini", "[Item0]\nName=seen.rtf\nID=4\nDatabase=System\n"));
        TForm1 form;
        form.LoadOptionsAndLists();
        // With no Option.ini in the folder, the options come out at their defaults: 20 history
        // entries and Czech.
        QCOMPARE(ProgramOptions->fMaxHistoryCnt, 20);
        QCOMPARE(ProgramOptions->fLanguage, QStringLiteral("Czech"));
        // HeartList.ini does not exist, so the favourites stay empty, while the written
        // HistoryList.ini yields its one item.
        QCOMPARE(HeartList->Count(), 0);
        QCOMPARE(HistoryList->Count(), 1);
        HeartList->Add(3, "fav.rtf", "User");
        ProgramOptions->fPassword = "secret";
        form.SaveOptionsAndLists();
        QVERIFY(QFile::exists(DataFolder + "HeartList.ini"));
        QVERIFY(QFile::exists(DataFolder + "HistoryList.ini"));
        QVERIFY(QFile::exists(DataFolder + "Option.ini"));
        // Clearing and then reloading proves that the saved HeartList.ini carries the favourite
        // added after start-up.
        HeartList->ClearAllItems();
        HeartList->Load(DataFolder + "HeartList.ini");
        QCOMPARE(HeartList->fList.Strings(0), QStringLiteral("fav.rtf"));
        finalizeUnits();
    }
};

QTEST_MAIN(DocInfoTest)
#include "tst_store_docinfo.moc"

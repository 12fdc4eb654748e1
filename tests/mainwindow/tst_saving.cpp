// The save dialog, saving the editor into the shared or the users' database,
// the new-document command and the soft delete, on the demo databases.
#include "app/Units.h"
#include "mainwindow/DocListView.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/Dialogs.h"
#include "platform/VelmarError.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Managers.h"
#include "store/Options.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// One DOKUMENTY record as the tests compare it. spravce holds IDSPRAVCI, smazano holds SMAZANO and
// typ holds IDTYPDOKUMENTU. od and to are the validity dates, and an invalid QDate stands for a
// NULL column. rtf is the stored body and plain is its text.
struct Row {
    QString nazev, fileName;
    int spravce = 0, smazano = 0, typ = 0;
    QDate od, to;
    QByteArray rtf;
    QString plain;
};

// Reads the row with the given id through whichever connection is passed: ZConnection1 for the
// shared database, ZConnection2 for the users' one. If the id is absent, it returns a default Row
// with empty texts, zero numbers and invalid dates.
Row readRow(const DbConnection &c, int id)
{
    DbQuery q(c);
    q.setSql("select * from DOKUMENTY where IDDOKUMENTY = :ID").bind("ID", id).open();
    if (q.eof())
        return {};
    // The braced list fills Row in declaration order, so it must keep matching the field order
    // above. NULL dates become an invalid QDate, so callers can test isValid() and never see a
    // placeholder date.
    return {q.asString("NAZEV"), q.asString("FILENAME"), q.asInt("IDSPRAVCI"), q.asInt("SMAZANO"),
            q.asInt("IDTYPDOKUMENTU"), q.isNull("PLATNOSTOD") ? QDate() : q.asDate("PLATNOSTOD"),
            q.isNull("PLATNOSTDO") ? QDate() : q.asDate("PLATNOSTDO"), q.asBytes("RTF"), q.asString("PLAINTEXT")};
}

// What a scripted save dialog does before it presses OK.
struct DialogInput {
    // A null title or file name leaves the dialog's own text untouched. An empty QString("") would
    // clear that text instead.
    QString title, fileName;
    // Both flags are always written to the dialog, so the default input unticks Public and
    // Read-only.
    bool shared = false, readOnly = false;
    // An empty database skips the whole administrator block, including managerIndex. This suits
    // dialogs opened without full rights, where those controls do not apply.
    QString database;   // full rights only: chosen in DatabaseComboBox
    // Index into ManagersComboBox, not a manager id. Tests map an index to its id with
    // GetManagerIDByIndex.
    int managerIndex = -1;
    // An invalid date unticks its checkbox, so the default input saves a document with neither
    // validity date ticked.
    QDate from, to;     // full rights only: ticked pickers when valid
};

// Installs a runner that SaveActionExecute or ShowPropertyDialog later invokes on the dialog it
// builds. The input is therefore captured by value: the caller's DialogInput may be gone by the
// time the runner runs. Every field is applied before OK is clicked.
void pressOkWith(const DialogInput &in)
{
    SetPropertyDialogRunner([in](TPropertyForm &d) {
        if (!in.title.isNull())
            d.CaptionEdit->setText(in.title);
        if (!in.fileName.isNull())
            d.FileNameEdit->setText(in.fileName);
        d.SharedCheckBox->setChecked(in.shared);
        d.ReadOnlyCheckBox->setChecked(in.readOnly);
        // The database and manager are set first, and DatabaseComboBoxChange is called afterwards.
        // fullRightsNeedsAChoiceBeforeOk shows that OK is enabled only after that call sees a
        // choice.
        if (!in.database.isEmpty()) {
            d.DatabaseComboBox->setCurrentText(in.database);
            d.ManagersComboBox->setCurrentIndex(in.managerIndex);
            d.DatabaseComboBoxChange();
        }
        d.FromDateCheckBox->setChecked(in.from.isValid());
        if (in.from.isValid())
            d.FromDateTimePicker->setDate(in.from);
        d.ToDateCheckBox->setChecked(in.to.isValid());
        if (in.to.isValid())
            d.ToDateTimePicker->setDate(in.to);
        // Clicking OK is the last step, so the dialog accepts exactly the values set above.
        d.OKButton->click();
    });
}

// Writes a Prava.ini with User=1 into DataFolder, then re-evaluates rights for the given user
// number. It checks that RightsLevel became 1, the level that shows the administrator page. Pass a
// user when the scenario also needs a logged-in user.
void grantFullRights(MainWindowFixture &f, int user = -1)
{
    QFile file(DataFolder + "Prava.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Prava]\nUser=1\n");
    file.close();
    f.form->SetRights(user);
    QCOMPARE(RightsLevel, std::uint8_t(1));
}

// Enters edit mode before inserting text into the editor. It then checks the modified flag, which
// the save tests expect a successful save to clear and a failed or cancelled save to keep.
void typeInto(MainWindowFixture &f, const QString &text)
{
    f.form->SetEditMode(true);
    f.form->SRichViewEdit->insertText(text);
    QVERIFY(f.form->SRichViewEdit->isModified());
}

// Counts the documents in the users' database, reached through ZConnection2.
int userDocCount(const MainWindowFixture &f)
{
    return queryInt(f.data->ZConnection2, "select count(*) as N from DOKUMENTY");
}
// The highest id in the users' DOKUMENTY. The tests read it right after a save as the id of the
// row that save inserted.
int maxUserDoc(const MainWindowFixture &f)
{
    return queryInt(f.data->ZConnection2, "select max(IDDOKUMENTY) as N from DOKUMENTY");
}

// FetchAll comes first so that rowCount covers every row, not only those fetched so far. The rows
// are then scanned linearly by document id.
bool listHolds(const TDocListView *list, int id)
{
    list->Rows().FetchAll();
    for (int i = 0; i < list->Rows().rowCount(); ++i)
        if (list->Rows().DocID(i) == id)
            return true;
    return false;
}

} // namespace

class TstSaving : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Unit set-up and tear-down run once for the whole class, around every test.
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    // Clears any scripted message-box answerer after each test, so one test's Yes or No cannot
    // answer another test's question.
    void cleanup() { Dialogs::setAnswerer({}); }

    // ---- the dialog

    void dialogShowsTheRecordAndItsTexts()
    {
        MainWindowFixture f;
        f.form->SetRights(1); // nobody logged in without full rights saves nothing
        LoadManagerList();
        // Loads shared document 3 from the "System" database. Most tests here start from this call
        // or from doc 1 or 2 in "User".
        f.form->LoadFromDatabase("System", 3, -1, QString(), 0, false);
        // A stored update number of 0 is used to check that the spin box shows it raised to 1.
        ProgramOptions->AktualizaceNo = 0;
        bool seen = false;
        SetPropertyDialogRunner([&](TPropertyForm &d) {
            seen = true;
            QCOMPARE(d.windowTitle(), QString("Save document"));
            QCOMPARE(d.OKButton->text(), QString("OK"));
            QCOMPARE(d.SharedCheckBox->text(), QString("Public"));
            QCOMPARE(d.CaptionEdit->text(), CurrentDocInfo->fDocName);
            QCOMPARE(d.FileNameEdit->text(), CurrentDocInfo->fFileName);
            QCOMPARE(d.IDEdit->text(), QString("3"));
            QCOMPARE(d.DatabaseComboBox->currentText(), QString("System"));
            QCOMPARE(d.ManagersComboBox->currentIndex(), IndexOfManager(CurrentDocInfo->fManagerID));
            QCOMPARE(d.AktualizaceSpinEdit->value(), 1); // 0 shows as 1
            // With rights level 1 and no full rights, neither the administrator page nor the
            // update page is offered.
            QVERIFY(!d.JvPageControl1->isTabVisible(d.JvPageControl1->indexOf(d.AdminTabSheet)));
            QVERIFY(!d.JvPageControl1->isTabVisible(d.JvPageControl1->indexOf(d.AktualizaceTabSheet)));
            QVERIFY(d.OKButton->isEnabled());
            // Rejecting the dialog keeps this test from writing anything.
            d.reject();
        });
        f.form->SaveActionExecute();
        QVERIFY(seen);
    }

    // No document is loaded, so the dialog opens on the fixture's empty record.
    void nothingLoadedOffersNoValidityDates()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        bool seen = false;
        SetPropertyDialogRunner([&](TPropertyForm &d) {
            seen = true;
            // The record's zero dates mean "no date", never 30.12.1899.
            QVERIFY(!d.FromDateCheckBox->isChecked());
            QVERIFY(!d.ToDateCheckBox->isChecked());
            // The picker's own date must differ from the ZeroDate value as well, not only the
            // unticked checkbox.
            QVERIFY(d.FromDateTimePicker->date() != ZeroDate().date());
            d.reject();
        });
        f.form->SaveActionExecute();
        QVERIFY(seen);
    }

    // Each row pairs a language with the dialog's expected caption, Cancel text and administrator
    // tab title.
    void dialogTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("adminPage");
        QTest::newRow("Czech") << "Czech" << "Uložit dokument" << "Storno" << "Administrator";
        QTest::newRow("Slovak") << "Slovak" << "Uložiť dokument" << "Zrušiť" << "Administrator";
    }
    // Builds and fills a TPropertyForm directly, without a save, to check only the translated
    // texts.
    void dialogTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, cancel);
        QFETCH(QString, adminPage);
        MainWindowFixture f;
        SetCurrentLanguage(language);
        TPropertyForm d;
        FillPropertyForm(d);
        QCOMPARE(d.windowTitle(), caption);
        QCOMPARE(d.CancelButton->text(), cancel);
        QCOMPARE(d.JvPageControl1->tabText(d.JvPageControl1->indexOf(d.AdminTabSheet)), adminPage);
        QCOMPARE(d.Label1->text(), QString("ID")); // fixed captions stay
        // Switches back to English so later tests can compare English captions and messages.
        SetCurrentLanguage("English (US)");
    }

    // The update number is clamped on OK to the range 1 through 200. For example, 250 is stored as
    // 200, 0 is stored as 1 and 17 is left as is.
    void updateNumberIsKeptWithinItsRange_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("afterOk");
        QTest::newRow("0 becomes 1") << 0 << 1;
        QTest::newRow("250 becomes 200") << 250 << 200;
        QTest::newRow("17 stays") << 17 << 17;
    }
    void updateNumberIsKeptWithinItsRange()
    {
        QFETCH(int, stored);
        QFETCH(int, afterOk);
        MainWindowFixture f;
        ProgramOptions->AktualizaceNo = stored;
        SetPropertyDialogRunner([](TPropertyForm &d) { d.OKButton->click(); });
        // ShowPropertyDialog returns true when OK was pressed.
        QVERIFY(ShowPropertyDialog(0));
        QCOMPARE(ProgramOptions->AktualizaceNo, afterOk);
    }

    // Covers a logged-in user (1) and nobody logged in (-1).
    void withoutFullRightsTheDialogTargetsTheUsersDatabase_data()
    {
        QTest::addColumn<int>("user");
        QTest::newRow("logged in") << 1;
        QTest::newRow("nobody") << -1;
    }
    // Without full rights, OK retargets the record at the "User" database and sets the manager id
    // to the rights user. With nobody logged in that user is -1. A "System" database and manager 2
    // set beforehand are both overwritten.
    void withoutFullRightsTheDialogTargetsTheUsersDatabase()
    {
        QFETCH(int, user);
        MainWindowFixture f;
        f.form->SetRights(user);
        CurrentDocInfo->fdatabase = "System";
        CurrentDocInfo->fManagerID = 2;
        SetPropertyDialogRunner([](TPropertyForm &d) { d.OKButton->click(); });
        QVERIFY(ShowPropertyDialog(0));
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        QCOMPARE(CurrentDocInfo->fManagerID, user);
    }

    // With the argument 1 the dialog shows the administrator page and keeps OK disabled until a
    // database and manager have been chosen. The demo data must therefore hold more than one
    // manager.
    void fullRightsNeedsAChoiceBeforeOk()
    {
        MainWindowFixture f;
        LoadManagerList();
        QVERIFY(ManagerList->Count() > 1);
        CurrentDocInfo->fdatabase = "System";
        SetPropertyDialogRunner([](TPropertyForm &d) {
            QVERIFY(d.JvPageControl1->isTabVisible(d.JvPageControl1->indexOf(d.AdminTabSheet)));
            QVERIFY(!d.OKButton->isEnabled());
            // A disabled button ignores the click, so the dialog's result stays Rejected and the
            // runner keeps going.
            d.OKButton->click(); // disabled: nothing happens
            QCOMPARE(d.result(), int(QDialog::Rejected));
            d.DatabaseComboBox->setCurrentText("User");
            d.ManagersComboBox->setCurrentIndex(1);
            d.DatabaseComboBoxChange();
            QVERIFY(d.OKButton->isEnabled());
            d.OKButton->click();
        });
        // After OK the record holds the chosen database and the id of the manager at index 1.
        QVERIFY(ShowPropertyDialog(1));
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        QCOMPARE(CurrentDocInfo->fManagerID, GetManagerIDByIndex(1));
    }

    // Unticking Public disables Read-only but keeps its tick, and OK stores that tick in fProtect.
    void readOnlyKeepsItsTickWhenPublicIsUnticked()
    {
        MainWindowFixture f;
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.SharedCheckBox->setChecked(true);
            QVERIFY(d.ReadOnlyCheckBox->isEnabled());
            d.ReadOnlyCheckBox->setChecked(true);
            d.SharedCheckBox->setChecked(false);
            QVERIFY(!d.ReadOnlyCheckBox->isEnabled());
            d.OKButton->click();
        });
        QVERIFY(ShowPropertyDialog(0));
        QVERIFY(!CurrentDocInfo->fShared);
        QVERIFY(CurrentDocInfo->fProtect);
    }

    // Runs the dialog twice on the same record: first cancelled, then confirmed. The confirmed
    // pass starts from the id 7 and "Old" title left by the cancelled one.
    void newDocumentButtonTakesEffectWithOkOnly()
    {
        MainWindowFixture f;
        CurrentDocInfo->fDocId = 7;
        CurrentDocInfo->fDocName = "Old";
        for (const bool ok : {false, true}) {
            SetPropertyDialogRunner([ok](TPropertyForm &d) {
                d.CaptionEdit->setText("Changed");
                d.NewDocSpeedButton->click();
                // The new-document button only changes the ID field's text. The record itself
                // changes only if OK follows.
                QCOMPARE(d.IDEdit->text(), QString("New document"));
                (ok ? d.OKButton : d.CancelButton)->click();
            });
            QCOMPARE(ShowPropertyDialog(0), ok);
            // OK turns the record into a new document (id -1) and applies the edited title. Cancel
            // keeps id 7 and "Old".
            QCOMPARE(CurrentDocInfo->fDocId, ok ? -1 : 7);
            QCOMPARE(CurrentDocInfo->fDocName, QString(ok ? "Changed" : "Old"));
        }
    }

    // ---- saving

    void newDocumentOfAUserBecomesAPersonalDocument()
    {
        // A logged-in user without full rights saves a new document into the users' database. The
        // test checks the inserted row, its body, its public flag and the list and navigation
        // updates.
        MainWindowFixture f;
        f.form->SetRights(1);
        const int before = userDocCount(f);
        f.form->NewDocumentActionExecute();
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        QVERIFY(f.form->EditDocAction->isChecked());
        typeInto(f, "Nový text");
        // No database is given, because the administrator controls do not apply without full
        // rights.
        pressOkWith({"Moje nová", "NOVA", false, false, {}, -1, {}, {}});
        f.form->SaveActionExecute();

        QCOMPARE(userDocCount(f), before + 1);
        const int id = maxUserDoc(f);
        QCOMPARE(CurrentDocInfo->fDocId, id);
        QVERIFY(CurrentDocInfo->UserDoc);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        QVERIFY(!f.form->SRichViewEdit->isModified());
        const Row row = readRow(f.data->ZConnection2, id);
        QCOMPARE(row.nazev, QString("Moje nová"));
        QCOMPARE(row.fileName, QString("NOVA"));
        // The manager id is the logged-in user (1), the type is 1 and the row starts valid from
        // today with no end date.
        QCOMPARE(row.spravce, 1);
        QCOMPARE(row.typ, 1);
        QCOMPARE(row.smazano, 0);
        QCOMPARE(row.od, QDate::currentDate());
        QVERIFY(!row.to.isValid());
        QVERIFY(row.plain.contains("Nový text"));
        RVDocument stored;
        // The stored RTF must load back and give the same text as the PLAINTEXT column, so the two
        // are written from the same content.
        QVERIFY(stored.loadBody(row.rtf));
        QCOMPARE(stored.plainText(), row.plain);
        const QString publicRows = QString("select count(*) as N from VEREJNE where IDDOKUMENTY=%1").arg(id);
        // Public was left unticked, so no VEREJNE row exists for the new id.
        QCOMPARE(queryInt(f.data->ZConnection2, publicRows), 0);
        // The saved document is listed and is the newest place visited.
        QVERIFY(listHolds(f.form->UserDocListView, id));
        QCOMPARE(NavigationQueue->GetItemInfo()->fDocInfo.fDocId, id);
    }

    // A user without full rights edits shared document 3. Saving inserts a personal copy into the
    // users' database and leaves the shared row's body untouched.
    void sharedDocumentEditedByAUserBecomesAPersonalCopy()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase("System", 3, -1, QString(), 0, false);
        const Row shared = readRow(f.data->ZConnection1, 3);
        const int before = userDocCount(f);
        typeInto(f, "Poznámka ");
        pressOkWith({});
        f.form->SaveActionExecute();
        QCOMPARE(userDocCount(f), before + 1);
        const int copy = CurrentDocInfo->fDocId;
        QCOMPARE(copy, maxUserDoc(f));
        QVERIFY(readRow(f.data->ZConnection2, copy).plain.contains("Poznámka"));
        // The shared row's body is unchanged after the save.
        QCOMPARE(readRow(f.data->ZConnection1, 3).rtf, shared.rtf);

        // A second save updates the copy.
        typeInto(f, "Další ");
        // The second save neither calls pressOkWith again nor inserts a row. The count stays at
        // before + 1 and the record keeps the copy's id.
        f.form->SaveActionExecute();
        QCOMPARE(userDocCount(f), before + 1);
        QCOMPARE(CurrentDocInfo->fDocId, copy);
        QVERIFY(readRow(f.data->ZConnection2, copy).plain.contains("Další"));
    }

    // With full rights, saving shared document 5 updates that row instead of inserting one. The
    // new title, the manager at index 1 and both validity dates are written.
    void fullRightsSaveInPlaceWithAdministratorAndDates()
    {
        MainWindowFixture f;
        LoadManagerList();
        grantFullRights(f);
        // Marks document 5 deleted first, so the save can be seen clearing the flag.
        execSql(f.data->ZConnection1, "update DOKUMENTY set SMAZANO = 1 where IDDOKUMENTY = 5");
        f.form->LoadFromDatabase("System", 5, -1, QString(), 0, false);
        const int documents = f.queryInt("select count(*) as N from DOKUMENTY");
        typeInto(f, "Změna ");
        pressOkWith({"Nový název", "DOC005", false, false, "System", 1, QDate(2020, 2, 1), QDate(2030, 12, 31)});
        f.form->SaveActionExecute();
        // An unchanged row count in the shared database shows the save was an update.
        QCOMPARE(f.queryInt("select count(*) as N from DOKUMENTY"), documents);
        const Row row = readRow(f.data->ZConnection1, 5);
        QCOMPARE(row.nazev, QString("Nový název"));
        QCOMPARE(row.spravce, GetManagerIDByIndex(1));
        QCOMPARE(row.smazano, 0); // a save clears the deleted flag
        QCOMPARE(row.od, QDate(2020, 2, 1));
        QCOMPARE(row.to, QDate(2030, 12, 31));
        QVERIFY(row.plain.contains("Změna"));
        QVERIFY(!f.form->SRichViewEdit->isModified());
        // The window title is built from the file name typed in the dialog.
        QCOMPARE(f.form->windowTitle(), QString("VEL-MAR EDITOR [DOC005]"));
    }

    // With full rights and a logged-in user, a record with id -1 is inserted as a new shared
    // document. Its validity starts today, even though the dialog was given 1 January 2001.
    void fullRightsNewSharedDocumentIsValidFromToday()
    {
        MainWindowFixture f;
        LoadManagerList();
        grantFullRights(f, 1); // creating a document needs a logged-in user
        CurrentDocInfo->fDocId = -1;
        typeInto(f, "Nový předpis");
        pressOkWith({"Předpis", "PRED", false, false, "System", 0, QDate(2001, 1, 1), {}});
        f.form->SaveActionExecute();
        const int id = f.queryInt("select max(IDDOKUMENTY) as N from DOKUMENTY");
        QCOMPARE(CurrentDocInfo->fDocId, id);
        const Row row = readRow(f.data->ZConnection1, id);
        QCOMPARE(row.nazev, QString("Předpis"));
        QCOMPARE(row.od, QDate::currentDate());
        QCOMPARE(row.typ, 1);
        QCOMPARE(CurrentDocInfo->fFrom->fDate, QDate::currentDate());
        // The new id must appear in the shared document list.
        QVERIFY(listHolds(f.form->DocListView, id));
    }

    // Maps the Public and Read-only ticks to the VEREJNE row count and its READONLY value. Without
    // Public the row is removed, whatever Read-only says.
    void publicAndReadOnlyRows_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("readOnlyValue");
        QTest::newRow("public read-only") << true << true << 1 << 1;
        QTest::newRow("public") << true << false << 1 << 0;
        QTest::newRow("private removes the row") << false << false << 0 << 0;
        QTest::newRow("read-only without public removes it too") << false << true << 0 << 0;
    }
    // Saves user document 1 in place, so the id stays 1, then reads its VEREJNE row.
    void publicAndReadOnlyRows()
    {
        QFETCH(bool, shared);
        QFETCH(bool, readOnly);
        QFETCH(int, rows);
        QFETCH(int, readOnlyValue);
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false);
        CurrentDocInfo->UserDoc = true; // opened from the user list
        typeInto(f, "x");
        pressOkWith({QString(), QString(), shared, readOnly, {}, -1, {}, {}});
        f.form->SaveActionExecute();
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        QCOMPARE(queryInt(f.data->ZConnection2, "select count(*) as N from VEREJNE where IDDOKUMENTY=1"), rows);
        if (rows)
            QCOMPARE(queryInt(f.data->ZConnection2, "select READONLY as N from VEREJNE where IDDOKUMENTY=1"),
                     readOnlyValue);
    }

    // The title holds quotes, a semicolon and comment dashes, and the file name holds quotes. Both
    // must come back from the database exactly as typed.
    void quotesInTitleAndFileNameAreStoredAsTyped()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->NewDocumentActionExecute();
        const QString title = "O'Brien's \"návod\"; --", file = "it's'';";
        pressOkWith({title, file, false, false, {}, -1, {}, {}});
        f.form->SaveActionExecute();
        const Row row = readRow(f.data->ZConnection2, CurrentDocInfo->fDocId);
        QCOMPARE(row.nazev, title);
        QCOMPARE(row.fileName, file);
        QCOMPARE(row.plain, QString(" ")); // an empty page stores one space
    }

    // Cancel on the save dialog leaves both databases' counts, the record's database and title,
    // and the editor's modified flag as they were.
    void cancelWritesNothing()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase("System", 3, -1, QString(), 0, false);
        typeInto(f, "x");
        const int users = userDocCount(f), shared = f.queryInt("select count(*) as N from DOKUMENTY");
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.CaptionEdit->setText("Ignored");
            d.CancelButton->click();
        });
        f.form->SaveActionExecute();
        QCOMPARE(userDocCount(f), users);
        QCOMPARE(f.queryInt("select count(*) as N from DOKUMENTY"), shared);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("System"));
        QVERIFY(CurrentDocInfo->fDocName != "Ignored");
        QVERIFY(f.form->SRichViewEdit->isModified());
    }

    // A trigger on the shared DOKUMENTY raises an exception on every update. The save then throws
    // DatabaseError, and the test checks the failure leaves no trace in memory or in the row.
    void aRefusedStatementKeepsTheEditsAndTheRecord()
    {
        MainWindowFixture f;
        LoadManagerList();
        grantFullRights(f);
        f.form->LoadFromDatabase("System", 5, -1, QString(), 0, false);
        const Row before = readRow(f.data->ZConnection1, 5);
        const QString fileName = CurrentDocInfo->fFileName;
        typeInto(f, "x");
        execSql(f.data->ZConnection1, "CREATE EXCEPTION E_NO_SAVE 'no save'");
        execSql(f.data->ZConnection1, "CREATE TRIGGER T_NO_SAVE FOR DOKUMENTY BEFORE UPDATE AS BEGIN "
                                      "EXCEPTION E_NO_SAVE; END");
        pressOkWith({"T", "renamed", false, false, "System", 0, {}, {}});
        // The error leaves SaveActionExecute as an exception, not as a message box.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.form->SaveActionExecute());
        QVERIFY(f.form->SRichViewEdit->isModified());
        // The file name typed in the dialog ("renamed") must not reach the in-memory record when
        // the write fails.
        QCOMPARE(CurrentDocInfo->fFileName, fileName);
        QCOMPARE(CurrentDocInfo->fDocId, 5);
        QCOMPARE(readRow(f.data->ZConnection1, 5).nazev, before.nazev);
        QCOMPARE(readRow(f.data->ZConnection1, 5).rtf, before.rtf);
    }

    // The dialog's fields stop at their columns' lengths: what is typed is what is stored.
    void typedTitlesStopAtTheirColumnLength()
    {
        MainWindowFixture f;
        LoadManagerList();
        grantFullRights(f);
        f.form->LoadFromDatabase("System", 5, -1, QString(), 0, false);
        typeInto(f, "x");
        // Inputs of 1200 and 600 characters are cut to 1000 and 500 by the dialog's fields. The
        // record's file name equals the stored one, so nothing is lost between memory and
        // database.
        pressOkWith({QString(1200, 'n'), QString(600, 'f'), false, false, "System", 0, {}, {}});
        f.form->SaveActionExecute();
        const Row row = readRow(f.data->ZConnection1, 5);
        QCOMPARE(row.nazev, QString(1000, 'n'));
        QCOMPARE(row.fileName, QString(500, 'f'));
        QCOMPARE(CurrentDocInfo->fFileName, row.fileName);
    }

    // A trigger in the users' database refuses any update that sets a body. A personal copy is
    // written as an insert followed by such an update, so the save fails partway through.
    void aRefusedUpdateLeavesNoHalfWrittenCopy()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        execSql(f.data->ZConnection2, "create exception NO_BODY 'no body'");
        execSql(f.data->ZConnection2, "create trigger REFUSE_BODY for DOKUMENTY before update as "
                                      "begin if (new.RTF is not null) then exception NO_BODY; end");
        f.form->LoadFromDatabase("System", 3, -1, QString(), 0, false);
        const int users = userDocCount(f);
        typeInto(f, "x");
        pressOkWith({});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.form->SaveActionExecute());
        // The unchanged user count shows the insert was undone together with the refused update.
        QCOMPARE(userDocCount(f), users); // the inserted row went back with the update
        // The record still points at shared document 3, not at a copy.
        QCOMPARE(CurrentDocInfo->fDocId, 3);
        QVERIFY(!CurrentDocInfo->UserDoc);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("System"));
        QVERIFY(f.form->SRichViewEdit->isModified());
    }

    // User document 1 is deleted behind the editor's back. An update that finds no row must raise
    // DatabaseError instead of reporting success, and no replacement row is inserted.
    void aRowRemovedMeanwhileIsNotReportedAsSaved()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false);
        CurrentDocInfo->UserDoc = true;
        execSql(f.data->ZConnection2, "delete from DOKUMENTY where IDDOKUMENTY = 1");
        typeInto(f, "x");
        pressOkWith({QString(), QString(), true, false, {}, -1, {}, {}});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.form->SaveActionExecute());
        QVERIFY(f.form->SRichViewEdit->isModified());
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        // A count of 1 means no replacement row was inserted.
        QCOMPARE(userDocCount(f), 1);
    }

    // Another workstation saved the document after it was loaded here: the
    // save asks before it writes over that newer save; No keeps their row and
    // the edits here. A second save without another one between asks nothing.
    void aNewerSaveElsewhereIsOverwrittenOnlyWhenConfirmed_data()
    {
        // Four rows: the shared and the users' database, each with the overwrite answered No and
        // Yes.
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("overwrite");
        for (const char *database : {"System", "User"})
            for (bool overwrite : {false, true})
                QTest::addRow("%s, %s", database, overwrite ? "yes" : "no") << QString(database) << overwrite;
    }
    // Loads a document, then changes its title through the same connection but outside the editor.
    // The following save sees a newer save than its own load.
    void aNewerSaveElsewhereIsOverwrittenOnlyWhenConfirmed()
    {
        QFETCH(QString, database);
        QFETCH(bool, overwrite);
        MainWindowFixture f;
        const bool shared = database == "System";
        if (shared)
            grantFullRights(f);
        else
            f.form->SetRights(1);
        const int id = shared ? 5 : 1;
        // Document 5 is in the shared database and needs full rights. Document 1 is in the users'
        // database.
        const DbConnection &c = shared ? f.data->ZConnection1 : f.data->ZConnection2;
        f.form->LoadFromDatabase(database, id, -1, QString(), 0, false);
        CurrentDocInfo->UserDoc = !shared;
        QTest::qWait(5);
        // The outside change writes 'theirs', so the stored title shows whose save won.
        execSql(c, QStringLiteral("update DOKUMENTY set NAZEV = 'theirs' where IDDOKUMENTY = %1").arg(id));
        typeInto(f, "mine ");
        QStringList asked;
        Dialogs::setAnswerer([&](const Dialogs::Request &r) {
            asked << r.text;
            return overwrite ? Dialogs::Answer::Yes : Dialogs::Answer::No;
        });
        // An empty database skips the administrator controls for the user case. Manager index 0
        // applies only to "System".
        pressOkWith({"mine", QString(), false, false, shared ? "System" : "", 0, {}, {}});
        f.form->SaveActionExecute();
        // The conflict question is asked exactly once. Any other message box would add to asked
        // and fail this comparison.
        QCOMPARE(asked, QStringList{GetLangMessage(Msg_DocumentSavedElsewhere)});
        QCOMPARE(readRow(c, id).nazev, overwrite ? QString("mine") : QString("theirs"));
        // No keeps the other title and the edits. Yes overwrites and clears the modified flag.
        QCOMPARE(f.form->SRichViewEdit->isModified(), !overwrite);
        if (!overwrite)
            return;
        asked.clear();
        typeInto(f, "again ");
        // After a confirmed overwrite, nothing has saved in between. The next save therefore asks
        // nothing and writes directly.
        pressOkWith({"mine again", QString(), false, false, shared ? "System" : "", 0, {}, {}});
        f.form->SaveActionExecute();
        QCOMPARE(asked, QStringList());
        QCOMPARE(readRow(c, id).nazev, QString("mine again"));
    }

    // History row 900 is created for document 4, and the record is set up with that history entry
    // and type -10. Saving writes the editor's text into the history row's POPISTEXT, keeps its
    // update number and date, and leaves document 4's body as it was.
    void anOpenHistoryVersionIsWrittenIntoItsRow()
    {
        MainWindowFixture f;
        grantFullRights(f);
        execSql(f.data->ZConnection1, "insert into HISTORIE (IDHISTORIE, IDDOKUMENTY, DATUMZMENY, AKTUALIZACE) "
                                      "values (900, 4, '2021-03-04', 7)");
        f.form->LoadFromDatabase("System", 4, -1, QString(), 0, false);
        const Row document = readRow(f.data->ZConnection1, 4);
        CurrentDocInfo->fHistorie = std::make_unique<THistorie>();
        CurrentDocInfo->fHistorie->fID = 900;
        CurrentDocInfo->fHistorie->fDatumZmeny = QDate(2021, 3, 4);
        CurrentDocInfo->fHistorie->faktualizace = 7;
        CurrentDocInfo->fTypDoc = -10;
        // Clears the editor before typing, so the saved text consists of the description alone.
        f.form->SRichViewEdit->clear();
        typeInto(f, "Popis změny");
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.DatabaseComboBox->setCurrentText("System");
            d.ManagersComboBox->setCurrentIndex(0);
            d.DatabaseComboBoxChange();
            d.OKButton->click();
        });
        // Loading the managers before the save gives the dialog a list for index 0.
        LoadManagerList();
        f.form->SaveActionExecute();
        QVERIFY(!f.form->SRichViewEdit->isModified());
        DbQuery q(f.data->ZConnection1);
        q.setSql("select POPISTEXT, AKTUALIZACE, DATUMZMENY from HISTORIE where IDHISTORIE = 900").open();
        QVERIFY(q.asString("POPISTEXT").contains("Popis změny"));
        QCOMPARE(q.asInt("AKTUALIZACE"), 7);
        QCOMPARE(q.asDate("DATUMZMENY"), QDate(2021, 3, 4));
        // Document 4's body is unchanged, so the save went only to HISTORIE.
        QCOMPARE(readRow(f.data->ZConnection1, 4).rtf, document.rtf);
    }

    // With the record's type set to -11, SaveActionExecute returns before the dialog is ever
    // shown.
    void theUpdateOverviewPageIsNeverSaved()
    {
        MainWindowFixture f;
        grantFullRights(f);
        f.form->LoadFromDatabase("System", 4, -1, QString(), 0, false);
        CurrentDocInfo->fTypDoc = -11;
        bool shown = false;
        SetPropertyDialogRunner([&shown](TPropertyForm &d) {
            shown = true;
            d.reject();
        });
        f.form->SaveActionExecute();
        QVERIFY(!shown);
    }

    // ---- new document, edit mode

    void newDocumentNeedsALoggedInUser()
    {
        MainWindowFixture f;
        f.form->LoadFromDatabase("System", 3, -1, QString(), 0, false);
        f.form->NewDocumentActionExecute();
        QCOMPARE(CurrentDocInfo->fDocId, 3);
        QVERIFY(!f.form->SRichViewEdit->document().plainText().trimmed().isEmpty());
    }

    // After loading user document 2, the new-document command sets id -1 and the default file
    // name. It keeps the user, shared and protected flags and the "User" database, and opens a
    // writable editor holding one space.
    void newDocumentResetsTheRecordButKeepsItsFlags()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase("User", 2, -1, QString(), 0, false);
        CurrentDocInfo->UserDoc = true;
        f.form->NewDocumentActionExecute();
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        QCOMPARE(CurrentDocInfo->fFileName, QString("bezejmena"));
        QCOMPARE(CurrentDocInfo->fManagerID, 1);
        QVERIFY(CurrentDocInfo->UserDoc && CurrentDocInfo->fShared && CurrentDocInfo->fProtect);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        QVERIFY(!f.form->SRichViewEdit->isReadOnly());
        QVERIFY(f.form->SaveAction->isEnabled());
        QCOMPARE(f.form->windowTitle(), QString("VEL-MAR EDITOR [bezejmena]"));
        QCOMPARE(f.form->SRichViewEdit->document().plainText(), QString(" "));
    }

    // Each row gives the answer to the unsaved-changes question, whether the page is then cleared,
    // and how many user rows the save adds.
    void newDocumentAsksAboutUnsavedEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<int>("newUserRows");
        QTest::newRow("Yes saves, then clears") << int(Dialogs::Answer::Yes) << true << 1;
        QTest::newRow("No discards") << int(Dialogs::Answer::No) << true << 0;
        QTest::newRow("Cancel keeps the edits") << int(Dialogs::Answer::Cancel) << false << 0;
    }
    // Document 3 is shared and the user lacks full rights, so saving after Yes inserts one
    // personal copy. pressOkWith installs the OK runner for that save.
    void newDocumentAsksAboutUnsavedEdits()
    {
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        QFETCH(int, newUserRows);
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase("System", 3, -1, QString(), 0, false);
        typeInto(f, "Rozepsáno ");
        const int users = userDocCount(f);
        QStringList asked;
        Dialogs::setAnswerer([&asked, answer](const Dialogs::Request &r) {
            asked.append(r.caption + "|" + r.text);
            return Dialogs::Answer(answer);
        });
        pressOkWith({});
        f.form->NewDocumentActionExecute();
        // The prompt's caption and text are compared exactly, including the trailing space.
        QCOMPARE(asked, QStringList{"Warning|The document has been changed! To save the document? "});
        QCOMPARE(userDocCount(f), users + newUserRows);
        QCOMPARE(CurrentDocInfo->fDocId == -1, cleared);
        QCOMPARE(f.form->SRichViewEdit->isModified(), !cleared);
    }

    // Yes asks to save, but the save dialog is then cancelled. The command stops before clearing,
    // so document 3 and the typed text remain.
    void aCancelledSaveKeepsTheEditsOfANewDocumentCommand()
    {
        MainWindowFixture f; // its save dialog is cancelled
        f.form->SetRights(1);
        f.form->LoadFromDatabase("System", 3, -1, QString(), 0, false);
        typeInto(f, "Rozepsáno ");
        Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::Yes; });
        f.form->NewDocumentActionExecute();
        QCOMPARE(CurrentDocInfo->fDocId, 3);
        QVERIFY(f.form->SRichViewEdit->plainText().contains("Rozepsáno"));
    }

    // Calling EditDocActionExecute directly and triggering the action each toggle edit mode
    // exactly once. The action's text switches between the close-editing and edit-document
    // captions.
    void editActionTogglesOncePerCall()
    {
        MainWindowFixture f;
        f.form->SetRights(1); // a logged-in user may edit the new page
        f.form->EditDocAction->setEnabled(true);
        // The action is enabled by hand so that both the direct call and trigger() act.
        f.form->EditDocActionExecute(); // as the history pages call it
        QVERIFY(f.form->EditDocAction->isChecked());
        QVERIFY(!f.form->SRichViewEdit->isReadOnly());
        QCOMPARE(f.form->EditDocAction->text(), QString(GetLangMessage(Lang_CloseEditing)));
        f.form->EditDocAction->trigger(); // as the menu and F2 do
        QVERIFY(!f.form->EditDocAction->isChecked());
        QVERIFY(f.form->SRichViewEdit->isReadOnly());
        QCOMPARE(f.form->EditDocAction->text(), QString(GetLangMessage(Lang_EditDocument)));
    }

    // Only the file's name, without its folder, becomes the print action's title property.
    void fileNameBecomesThePrintTitle()
    {
        MainWindowFixture f;
        f.form->SaveDocumentFileChange("/home/u/Dokumenty/zprava.rvf");
        QCOMPARE(srvActionsResource->srvActionPrint1->property(TForm1::PrintTitleProperty).toString(),
                 QString("zprava.rvf"));
    }

    // ---- delete

    void deleteAsksAndMarksTheRowDeleted_data()
    {
        // id 4 is a shared document and id 1 a user document. asks tells whether a confirmation
        // appears and deleted whether SMAZANO ends at 1.
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("fullRights");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("shared, full rights, Yes") << "System" << 4 << true << int(Dialogs::Answer::Yes) << true << true;
        QTest::newRow("shared, full rights, No") << "System" << 4 << true << int(Dialogs::Answer::No) << true << false;
        // On a shared document without full rights, nothing is asked and nothing is deleted, even
        // with Yes scripted.
        QTest::newRow("shared, no rights") << "System" << 4 << false << int(Dialogs::Answer::Yes) << false << false;
        QTest::newRow("user document, no rights, Yes")
            << "User" << 1 << false << int(Dialogs::Answer::Yes) << true << true;
    }
    // Deletion is soft. The row remains with SMAZANO 1 and an end date of today, while the editor
    // drops to a blank page with id -1.
    void deleteAsksAndMarksTheRowDeleted()
    {
        QFETCH(QString, database);
        QFETCH(int, id);
        QFETCH(bool, fullRights);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(bool, deleted);
        MainWindowFixture f;
        if (fullRights)
            grantFullRights(f, 1);
        else
            f.form->SetRights(1);
        const DbConnection &c = database == "System" ? f.data->ZConnection1 : f.data->ZConnection2;
        f.form->LoadFromDatabase(database, id, -1, QString(), 0, false);
        const QString title = CurrentDocInfo->fDocName;
        QStringList asked;
        Dialogs::setAnswerer([&asked, answer](const Dialogs::Request &r) {
            asked.append(r.caption + "|" + r.text);
            return Dialogs::Answer(answer);
        });
        f.form->DelDocActionExecute();
        QCOMPARE(asked.isEmpty(), !asks);
        if (asks)
            QCOMPARE(asked.first(), "Confirmation|Delete the document \"" + title + "\"\rAre you sure?");
        const Row row = readRow(c, id);
        QCOMPARE(row.smazano, deleted ? 1 : 0);
        if (deleted) {
            QCOMPARE(row.to, QDate::currentDate());
            QCOMPARE(CurrentDocInfo->fDocId, -1); // a later save cannot write the empty page over it
            QCOMPARE(f.form->SRichViewEdit->document().plainText(), QString(" "));
            // Exactly one row with that id still exists after the delete.
            QCOMPARE(queryInt(c, QString("select count(*) as N from DOKUMENTY where IDDOKUMENTY=%1").arg(id)), 1);
        } else {
            QCOMPARE(CurrentDocInfo->fDocId, id);
        }
    }

    // With the title cleared, the delete prompt names the document by its file name. For user
    // document 1 in the demo data that name is MOJE1.
    void deleteNamesTheFileWhenTheTitleIsEmpty()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false);
        CurrentDocInfo->fDocName.clear();
        QStringList asked;
        Dialogs::setAnswerer([&asked](const Dialogs::Request &r) {
            asked.append(r.text);
            return Dialogs::Answer::No;
        });
        f.form->DelDocActionExecute();
        QCOMPARE(asked, QStringList{"Delete the document \"MOJE1\"\rAre you sure?"});
    }
};

// Generates the main function that runs every slot of TstSaving. The moc include that follows is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstSaving)
#include "tst_saving.moc"

// Rights and log-in state hold whatever way leads to an action, and no path
// replaces edits without the unsaved-changes question.
#include "app/Units.h"
#include "filters/FilterUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "mainwindow/EditTreeUnit.h"
#include "platform/VelmarError.h"
#include "platform/Dialogs.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Managers.h"
#include "tests/mainwindow/EditingHelpers.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace EditingHelpers;

// Counts the unsaved-changes questions and gives Answer to each.
struct Asker {
    // Counts only requests whose buttons are Yes/No/Cancel, the shape of the unsaved-changes
    // question; every other request, such as a plain message, still gets the same answer but is
    // not counted.
    int asked = 0;
    // Installs a process-wide answerer that captures this, so the Asker must stay alive while
    // dialogs can be raised; it does not uninstall itself, and the cleanup slot resets the
    // answerer after each test function.
    explicit Asker(Dialogs::Answer answer)
    {
        Dialogs::setAnswerer([this, answer](const Dialogs::Request &r) {
            if (r.buttons == Dialogs::Buttons::YesNoCancel)
                ++asked;
            return answer;
        });
    }
};

// Reads the plain text of document 1 through ZConnection2, so tests can check whether typed words
// reached the stored row rather than only the editor.
QString userPlain(const MainWindowFixture &f)
{
    DbQuery q(f.data->ZConnection2);
    q.setSql("select PLAINTEXT from DOKUMENTY where IDDOKUMENTY = 1").open();
    return q.asString("PLAINTEXT");
}

// Joins the owning document id and the description with "|" so one comparison catches a change to
// either; right after addHistoryRows it reads "4|original".
QString history900(const MainWindowFixture &f)
{
    DbQuery q(f.data->ZConnection1);
    q.setSql("select IDDOKUMENTY, POPISTEXT from HISTORIE where IDHISTORIE = 900").open();
    return q.asString("IDDOKUMENTY") + "|" + q.asString("POPISTEXT");
}

// Adds history row 900 for document 4 with update 7 and description 'original', giving the version
// paths a known row to load and later compare against.
void addHistoryRows(const MainWindowFixture &f)
{
    execSql(f.data->ZConnection1, "insert into HISTORIE (IDHISTORIE, IDDOKUMENTY, DATUMZMENY, AKTUALIZACE, POPISTEXT) "
                                  "values (900, 4, '2021-03-04', 7, 'original')");
}

// Ways to reach a history version; stored as int in the QTest data column and turned back with
// VersionPath(path).
enum class VersionPath { Shown, BackToOverview, BackThenForward, EditLink };

} // namespace

class TstRightsPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    // Resets the answerer and makes the property dialog reject, so nothing one test function
    // installs carries into the next.
    void cleanup()
    {
        Dialogs::setAnswerer({});
        SetPropertyDialogRunner([](TPropertyForm &d) { d.reject(); });
    }

    // A reader (rights 0, logged in) never writes a history row: not after
    // showing it, not after Back/Forward, not through the Edit link, not by
    // F2 and Ctrl+S, not by a direct save.
    void aReaderNeverWritesAHistoryRow_data()
    {
        // The path is kept as an int because the data column is declared int; each row names one
        // VersionPath value.
        QTest::addColumn<int>("path");
        QTest::newRow("shown") << int(VersionPath::Shown);
        QTest::newRow("back to the overview") << int(VersionPath::BackToOverview);
        QTest::newRow("back, then forward") << int(VersionPath::BackThenForward);
        QTest::newRow("edit link") << int(VersionPath::EditLink);
    }
    void aReaderNeverWritesAHistoryRow()
    {
        QFETCH(int, path);
        MainWindowFixture f;
        // Logs in as account 1 without calling writeRights, unlike the full-rights tests below.
        f.form->SetRights(1);
        addHistoryRows(f);
        // Taken before anything is loaded, so a write to row 900 by any later step changes the
        // compared string.
        const QString before = history900(f);
        QVERIFY(f.form->LoadFromDatabase("System", 4, -1, QString(), 0, false, false));
        QVERIFY(f.form->GetHistoryList(4, false));
        QVERIFY(f.form->LoadHistory(900, 4, false));
        // Every branch starts from version 900 of document 4; BackThenForward also checks the
        // record is flagged as a history version again, so the checks below apply to a version and
        // not to the plain document.
        switch (VersionPath(path)) {
        case VersionPath::Shown: break;
        case VersionPath::BackToOverview: f.form->BackActionExecute(); break;
        case VersionPath::BackThenForward:
            f.form->BackActionExecute();
            f.form->ForwardActionExecute();
            QVERIFY(CurrentDocInfo->fHistorie);
            break;
        case VersionPath::EditLink: f.form->EditHistory(900); break;
        }
        // The actions are checked disabled first; the code then both triggers each action and
        // calls its handler directly, because triggering a disabled QAction does nothing and only
        // the direct call tests the handler's own refusal.
        QVERIFY(!f.form->EditDocAction->isEnabled());
        QVERIFY(!f.form->SaveAction->isEnabled());
        f.form->EditDocAction->trigger(); // F2
        f.form->EditDocActionExecute();
        QVERIFY(f.form->SRichViewEdit->isReadOnly());
        typeInto(f, "Rewritten ");
        pressOk();
        f.form->SaveAction->trigger(); // Ctrl+S
        f.form->SaveActionExecute();
        QCOMPARE(history900(f), before);
    }

    // Log-out and log-in re-evaluate the document actions: nobody logged in
    // saves or deletes nothing of the user document left on screen.
    void logOutAndLogInReevaluateTheActions()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        // Full-rights-free login: save and delete must be offered here so their loss after log-out
        // is meaningful.
        QVERIFY(f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false, true)); // public: stays on screen
        QVERIFY(f.form->SaveAction->isEnabled());
        QVERIFY(f.form->DelDocAction->isVisible());
        f.form->LogOutActionExecute();
        // -1 marks that nobody is logged in, while the record still names document 1.
        QCOMPARE(LoggedUserID, -1);
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        QVERIFY(!f.form->SaveAction->isEnabled());
        QVERIFY(!f.form->EditDocAction->isEnabled());
        QVERIFY(!f.form->DelDocAction->isVisible());

        // Every confirmation is answered Yes, so the delete would go through unless the handler
        // itself refuses; SMAZANO staying 0 proves the refusal.
        Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::Yes; });
        f.form->DelDocActionExecute();
        QCOMPARE(queryInt(f.data->ZConnection2, "select SMAZANO as N from DOKUMENTY where IDDOKUMENTY = 1"), 0);
        typeInto(f, "Nobody ");
        pressOk();
        // Counted before the save so the check can tell that no new row appears, while the next
        // check shows the existing row was not overwritten.
        const int rows = queryInt(f.data->ZConnection2, "select count(*) as N from DOKUMENTY");
        f.form->SaveActionExecute();
        QCOMPARE(queryInt(f.data->ZConnection2, "select count(*) as N from DOKUMENTY"), rows);
        QVERIFY(!userPlain(f)
                     .contains("Nobody"));

        // Calling SetRights again counts as logging in and must re-enable save and delete without
        // reloading the document.
        f.form->SetRights(1); // logging in again
        QVERIFY(f.form->SaveAction->isEnabled());
        QVERIFY(f.form->DelDocAction->isVisible());
    }

    // Full rights and nobody logged in: a user document keeps its owner.
    void theOwnerIsNeverWrittenAsMinusOne()
    {
        MainWindowFixture f;
        // Full rights are written before logging in, which is why save stays enabled after log-out
        // below.
        writeRights(1);
        f.form->SetRights(1);
        QVERIFY(f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false, true));
        f.form->LogOutActionExecute();
        QVERIFY(f.form->SaveAction->isEnabled());
        typeInto(f, "Admin ");
        // The property dialog chooses the "User" database and accepts, so the save goes to the
        // user row whose owner is checked.
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.DatabaseComboBox->setCurrentText("User");
            d.DatabaseComboBoxChange();
            d.OKButton->click();
        });
        LoadManagerList();
        f.form->SaveActionExecute();
        QVERIFY(!f.form->SRichViewEdit->isModified());
        // The owner stays account 1 even though LoggedUserID is -1 at save time.
        QCOMPARE(queryInt(f.data->ZConnection2, "select IDSPRAVCI as N from DOKUMENTY where IDDOKUMENTY = 1"), 1);
    }

    // Log-out with unsaved edits of a private document asks once: Cancel keeps
    // the session and the edits; otherwise the document is closed.
    void logOutAsksOnceAboutEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loggedOut");
        QTest::addColumn<bool>("saved");
        // Cancel keeps the login and the unsaved edits; No logs out and drops them; Yes saves
        // them, then logs out.
        QTest::newRow("cancel") << int(Dialogs::Answer::Cancel) << false << false;
        QTest::newRow("no") << int(Dialogs::Answer::No) << true << false;
        QTest::newRow("yes") << int(Dialogs::Answer::Yes) << true << true;
    }
    void logOutAsksOnceAboutEdits()
    {
        QFETCH(int, answer);
        QFETCH(bool, loggedOut);
        QFETCH(bool, saved);
        MainWindowFixture f;
        // Without its VEREJNE row document 1 is private, so log-out must close it, unlike the
        // public document in the earlier test.
        execSql(f.data->ZConnection2, "delete from VEREJNE where IDDOKUMENTY = 1"); // private
        f.form->SetRights(1);
        QVERIFY(f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false, true));
        typeInto(f, "Secret ");
        pressOk();
        // Installed only after typing and pressOk, so the count covers questions raised by log-out
        // alone and must be exactly one.
        Asker asker{Dialogs::Answer(answer)};
        f.form->LogOutActionExecute();
        QCOMPARE(asker.asked, 1);
        // With Cancel account 1 stays logged in; otherwise LoggedUserID falls to -1.
        QCOMPARE(LoggedUserID, loggedOut ? -1 : 1);
        QCOMPARE(userPlain(f)
                     .contains("Secret"),
                 saved);
        if (loggedOut) {
            // After log-out no document is loaded (-1), and the editor holds neither the typed
            // text nor a modified flag.
            QCOMPARE(CurrentDocInfo->fDocId, -1);
            QVERIFY(!f.form->SRichViewEdit->document().plainText().contains("Secret"));
            QVERIFY(!f.form->SRichViewEdit->isModified());
        } else {
            QCOMPARE(CurrentDocInfo->fDocId, 1);
            QVERIFY(f.form->SRichViewEdit->document().plainText().contains("Secret"));
            QVERIFY(f.form->SRichViewEdit->isModified());
        }
    }

    // Every path that replaces edited content asks first; Cancel keeps the
    // edits and the navigation position, No replaces.
    void everyReplacingPathAsks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("answer");
        // Six paths times two answers give twelve rows, named like "overview, cancel".
        for (const char *path : {"overview", "version", "back to overview", "back to version", "report page",
                                 "after-update page"}) {
            QTest::addRow("%s, cancel", path) << QString(path) << int(Dialogs::Answer::Cancel);
            QTest::addRow("%s, no", path) << QString(path) << int(Dialogs::Answer::No);
        }
    }
    void everyReplacingPathAsks()
    {
        QFETCH(QString, path);
        QFETCH(int, answer);
        MainWindowFixture f;
        writeRights(1);
        f.form->SetRights(1);
        LoadManagerList();
        addHistoryRows(f);
        QVERIFY(f.form->LoadFromDatabase("System", 4, -1, QString(), 0, false, false));
        // The back paths first build a navigation entry to return to: the history overview, then
        // either version 900 followed by document 5 (Back leads to the version) or document 4
        // again (Back leads to the overview).
        if (path.startsWith("back")) {
            QVERIFY(f.form->GetHistoryList(4, false));
            if (path == "back to version") {
                QVERIFY(f.form->LoadHistory(900, 4, false));
                QVERIFY(f.form->LoadFromDatabase("System", 5, -1, QString(), 0, false, false));
            } else {
                QVERIFY(f.form->LoadFromDatabase("System", 4, -1, QString(), 0, false, false));
            }
        }
        // Recorded before typing so a cancelled question can be shown to leave the navigation
        // position unchanged.
        const int position = NavigationQueue->fPosition;
        typeInto(f, "Unsaved ");
        Asker asker{Dialogs::Answer(answer)};
        if (path == "overview")
            f.form->ShowDocUpdateActionExecute();
        else if (path == "version")
            f.form->LoadHistory(900, 4, false);
        else if (path.startsWith("back"))
            f.form->BackActionExecute();
        else if (path == "report page")
            f.form->WriteNewDocumentsToRich(f.form->SRichViewEdit->documentForChange(), 1);
        else
            f.form->WriteDocsToRichBydate(QDate(2000, 1, 1));

        // Each path must ask exactly once, whichever answer is given.
        QCOMPARE(asker.asked, 1);
        const bool kept = Dialogs::Answer(answer) == Dialogs::Answer::Cancel;
        QCOMPARE(f.form->SRichViewEdit->document().plainText().contains("Unsaved"), kept);
        if (kept) {
            QVERIFY(f.form->SRichViewEdit->isModified());
            QCOMPARE(NavigationQueue->fPosition, position);
            // A cancelled question must not leave the record switched to a history version.
            QVERIFY(!CurrentDocInfo->fHistorie);
        }
    }

    // A body that cannot be read is said so and stays read-only: a save
    // without edits never replaces the stored bytes.
    void anUnreadableBodyIsNeverSavedOver()
    {
        MainWindowFixture f;
        writeRights(1);
        f.form->SetRights(1);
        DbQuery q(f.data->ZConnection1);
        // Stores an RTF body for document 5 that the loader reports as unreadable, through
        // ZConnection1, the connection that document 5 is later read back from.
        q.setSql("update DOKUMENTY set RTF = :RTF where IDDOKUMENTY = 5").bindBlob("RTF", QByteArray("{\\rtf1 foreign}"));
        q.exec();
        QStringList shown;
        // Records every message text and answers Ok, so the number of shown messages can be
        // checked.
        Dialogs::setAnswerer([&shown](const Dialogs::Request &r) {
            shown.append(r.text);
            return Dialogs::Answer::Ok;
        });
        QVERIFY(f.form->LoadFromDatabase("System", 5, -1, QString(), 0, false, false));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().contains("could not be read"));
        QVERIFY(!f.form->SaveAction->isEnabled());
        QVERIFY(!f.form->EditDocAction->isEnabled());
        // The dialog is set to accept into "System" so that a save is not stopped by the dialog;
        // the stored bytes must still come out unchanged.
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.DatabaseComboBox->setCurrentText("System");
            d.DatabaseComboBoxChange();
            d.OKButton->click();
        });
        f.form->SaveActionExecute();
        DbQuery read(f.data->ZConnection1);
        read.setSql("select RTF from DOKUMENTY where IDDOKUMENTY = 5").open();
        QCOMPARE(read.asBytes("RTF"), QByteArray("{\\rtf1 foreign}"));
    }

    // A NUL in any typed search text is refused as an invalid character before any statement runs.
    void aNulInASearchTextIsRefused_data()
    {
        QTest::addColumn<QString>("where");
        for (const char *where : {"shared list", "user list", "tree", "tree editor", "word filter"})
            QTest::newRow(where) << QString(where);
    }
    void aNulInASearchTextIsRefused()
    {
        QFETCH(QString, where);
        MainWindowFixture f;
        // Five characters with a NUL at index 2; QString keeps its own length, so the NUL stays
        // inside the text instead of ending it.
        const QString text = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
        // Built for every row but used only by the "tree editor" row.
        TTreeForm editor(f.form.get());
        QString message;
        // message stays empty when no VelmarError is thrown, so the comparison fails both when
        // nothing is refused and when the wording differs.
        try {
            if (where == "shared list") {
                f.form->SearchEdit->setText(text);
                f.form->SearchEditKeyPress();
            } else if (where == "user list") {
                f.form->SearchUserEdit->setText(text);
                f.form->SearchUserEditKeyPress();
            } else if (where == "tree") {
                f.form->SearchTreeEdit->setText(text);
                f.form->SearchTreeEditKeyPress();
            } else if (where == "tree editor") {
                editor.SearchTreeEdit->setText(text);
                editor.FindSpeedButtonClick();
            } else {
                // Filter item 2 is taken as the by-word filter and applied to the text directly,
                // without a search field.
                auto *filter = static_cast<TFilterByWord *>(DocFilter->GetFilterItemByID(2));
                filter->Apply(text, {}, nullptr);
            }
        } catch (const VelmarError &e) {
            message = e.message();
        }
        QCOMPARE(message, QString("The text contains an invalid character."));
    }

    // A link to a document id without a row says so: no empty page, no history
    // or navigation entry, the editor as it was.
    void aLinkToAMissingDocumentSaysSo()
    {
        MainWindowFixture f;
        QVERIFY(f.form->LoadFromDatabase("System", 4, -1, QString(), 0, false, false));
        const QString page = f.form->SRichViewEdit->document().plainText();
        // Navigation and recent-document counts are taken before the jump so any added entry
        // shows.
        const int entries = NavigationQueue->Count();
        const int recent = HistoryList->Count();
        QStringList shown;
        Dialogs::setAnswerer([&shown](const Dialogs::Request &r) {
            shown.append(r.text);
            return Dialogs::Answer::Ok;
        });
        // Id 98765 has no row; -1 as the last argument matches the JumpTo calls that leave no
        // return position.
        f.form->JumpTo("anywhere", 98765, -1);
        // Exactly one message, with this wording, and nothing else shown.
        QCOMPARE(shown, QStringList{"The document does not exist."});
        QCOMPARE(CurrentDocInfo->fDocId, 4);
        QCOMPARE(f.form->SRichViewEdit->document().plainText(), page);
        QCOMPARE(NavigationQueue->Count(), entries);
        QCOMPARE(HistoryList->Count(), recent);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstRightsPaths)
#include "tst_rightspaths.moc"

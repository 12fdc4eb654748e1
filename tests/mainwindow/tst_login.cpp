// Logging in and out, the login dialog and the account dialog, on the demo
// databases (account 1 "novak"/"heslo", "Jan Novák"; user documents 1 public,
// 2 public read-only).
#include "admin/Accounts.h"
#include "admin/LoginUnit.h"
#include "admin/UserPropertyUnit.h"
#include "app/Units.h"
#include "platform/Dialogs.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Options.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// The status bar shows account 1 with the surname first.
const QString loggedNovak = QStringLiteral("Logged: Novák Jan");

// Records every message box and answers OK.
struct MessageRecorder {
    QStringList texts;
    // The constructor installs an answerer that records each box and returns OK. The destructor
    // installs an empty one. Declared after the fixture, it is destroyed before it.
    MessageRecorder()
    {
        // The lambda captures this, so the recorder must stay in place for as long as boxes can
        // appear.
        Dialogs::setAnswerer([this](const Dialogs::Request &r) {
            texts.append(r.text);
            return Dialogs::Answer::Ok;
        });
    }
    ~MessageRecorder() { Dialogs::setAnswerer({}); }
};

// Types a name and password into the next login dialog and presses OK or Close;
// a dialog that stays open after OK (refused) is then closed.
void answerLogin(const QString &name, const QString &password, bool ok)
{
    // The callback is queued before the code that opens the dialog, and it answers the next modal
    // dialog.
    whenModal([=](QDialog *dialog) {
        auto *form = qobject_cast<TLoginForm *>(dialog);
        if (!form) {
            // The dialog is rejected before QFAIL so the modal loop ends. QFAIL only returns from
            // this lambda.
            dialog->reject();
            QFAIL("not the login dialog");
        }
        form->UserEdit->setText(name);
        form->PasswordEdit->setText(password);
        (ok ? form->OkButton : form->CloseButton)->click();
        // After OK, a dialog that is still visible means the login was refused.
        if (form->isVisible()) {
            // What was typed is kept for another try.
            QCOMPARE(form->UserEdit->text(), name);
            QCOMPARE(form->PasswordEdit->text(), password);
            form->CloseButton->click();
        }
    });
}

// Lets step fill the next account dialog, then presses OK or Cancel (also
// when a check in step failed, so that the dialog never stays open).
void answerAccount(std::function<void(TUserPropertyForm *)> step, bool ok = true)
{
    // The step is moved into the callback, so it lives as long as the pending answer.
    whenModal([step = std::move(step), ok](QDialog *dialog) {
        auto *form = qobject_cast<TUserPropertyForm *>(dialog);
        if (!form) {
            dialog->reject();
            QFAIL("not the account dialog");
        }
        // A failed QCOMPARE or QVERIFY inside step returns from step only. The button below is
        // still pressed and the dialog closes.
        step(form);
        (ok ? form->OKButton : form->CancelButton)->click();
    });
}

} // namespace

class TstLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }

    void loginAction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        // An expectedId of -1 means that no session exists after the attempt.
        QTest::addColumn<int>("expectedId");
        QTest::addColumn<QStringList>("messages"); // the boxes shown, in order
        const QStringList none;
        // A refused login shows the incorrect-login box, and the close that follows shows the
        // cancelled box. Closing at once shows only the latter.
        const QStringList refused{GetLangMessage(Login_IncorrectLogin), GetLangMessage(Login_Cancelled)};
        const QStringList closed{GetLangMessage(Login_Cancelled)};
        QTest::newRow("right password") << "novak" << "heslo" << true << 1 << none;
        QTest::newRow("password is case-sensitive") << "novak" << "Heslo" << true << -1 << refused;
        // Quotes in the name and password must not let the text match an account.
        QTest::newRow("quote in the name") << "novak' or ''='" << "x' or ''='" << true << -1 << refused;
        QTest::newRow("empty") << "" << "" << true << -1 << refused;
        QTest::newRow("closed") << "novak" << "heslo" << false << -1 << closed;
    }
    void loginAction()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(int, expectedId);
        QFETCH(QStringList, messages);
        MainWindowFixture f;
        MessageRecorder shown;
        answerLogin(name, password, ok);
        // The action opens the login dialog modally; the queued answer fills it in and closes it.
        f.form->LoginActionExecute();
        QCOMPARE(LoggedUserID, expectedId);
        QCOMPARE(shown.texts, messages);
        // The menu offers only the step that applies.
        QCOMPARE(f.form->LoginAction->isVisible(), expectedId == -1);
        QCOMPARE(f.form->LogOutAction->isVisible(), expectedId != -1);
        // Only a successful login puts the account's name into status panel 5.
        QCOMPARE(f.form->StatusPanels[5]->text(), expectedId > 0 ? loggedNovak : QString("Not logged in"));
    }

    void enterActsAsOk()
    {
        MainWindowFixture f;
        MessageRecorder messages;
        whenModal([](QDialog *dialog) {
            // static_cast assumes that the next dialog is the login dialog.
            auto *form = static_cast<TLoginForm *>(dialog);
            form->UserEdit->setText("novak");
            form->PasswordEdit->setText("heslo");
            QTest::keyClick(form->PasswordEdit, Qt::Key_Return);
            // If Return did not close the dialog, it is rejected so the test cannot hang. The
            // failure then shows in the id check.
            if (form->isVisible())
                form->reject();
        });
        f.form->LoginActionExecute();
        QCOMPARE(LoggedUserID, 1);
    }

    void dialogsSpeakTheCurrentLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("loginCaption");
        QTest::addColumn<QString>("accountCaption");
        QTest::addColumn<QString>("autoLogin");
        QTest::newRow("Czech") << "Czech" << "Přihlásit" << "Vlastnosti uživatele" << "Automatické přihlášení";
        QTest::newRow("English (US)") << "English (US)" << "Log in" << "User Properties" << "Auto Login";
    }
    void dialogsSpeakTheCurrentLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, loginCaption);
        QFETCH(QString, accountCaption);
        QFETCH(QString, autoLogin);
        MainWindowFixture f;
        // The language is set directly, and each dialog is retranslated through its own
        // ChangeLanguage.
        SetCurrentLanguage(language);
        TLoginForm login(false);
        login.UserEdit->setText("left over");
        login.ChangeLanguage();
        QCOMPARE(login.windowTitle(), loginCaption);
        // ChangeLanguage also clears the user field, as the left-over text shows.
        QCOMPARE(login.UserEdit->text(), QString());
        QCOMPARE(login.NewUserButton->text(), GetLangMessage(Login_NewUser));
        TUserPropertyForm account;
        account.ChangeLanguage();
        QCOMPARE(account.windowTitle(), accountCaption);
        QCOMPARE(account.AutoLoginCheckBox->text(), autoLogin);
        QCOMPARE(account.PSCLabel->text(), GetLangMessage(User_Postcode));
        QCOMPARE(account.ConfirmNewPasswordLabel->text(), GetLangMessage(Login_ConfirmPassword));
        // English is restored because later test functions compare English texts against the same
        // global language.
        SetCurrentLanguage(QStringLiteral("English (US)"));
    }

    void failedLoginKeepsTheAccountLoggedIn()
    {
        MainWindowFixture f;
        MessageRecorder messages;
        // SetRights(1) stands for an existing session of account 1, opened without the dialog.
        f.form->SetRights(1);
        answerLogin("novak", "wrong", true);
        f.form->LoginActionExecute();
        QCOMPARE(LoggedUserID, 1);
        QCOMPARE(f.form->StatusPanels[5]->text(), loggedNovak);
    }

    void pickingAnAccountFillsItsNameButNotItsPassword()
    {
        MainWindowFixture f;
        TLoginForm form(false);
        form.ChangeLanguage();
        // The demo database holds one account, and the list starts with nothing picked.
        FillUserList(form.ComboBox1);
        QCOMPARE(form.ComboBox1->count(), 1);
        QCOMPARE(form.ComboBox1->currentIndex(), -1);
        form.PasswordEdit->setText("typed before");
        // Picking fills the name and the account's id in Edit1, and empties a password typed
        // earlier.
        form.ComboBox1->setCurrentIndex(0);
        QCOMPARE(form.UserEdit->text(), QString("novak"));
        QCOMPARE(form.PasswordEdit->text(), QString());
        QCOMPARE(form.Edit1->text(), QString("1"));
    }

    void deletingAnAccount_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("fullRights");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("refused");
        // A picked account is deleted with its own password, or without one under full rights.
        // Nothing picked deletes nothing and shows no box, even with full rights.
        QTest::newRow("own password") << true << "heslo" << false << true << false;
        QTest::newRow("wrong password") << true << "nic" << false << false << true;
        QTest::newRow("no password") << true << "" << false << false << true;
        QTest::newRow("full rights") << true << "" << true << true << false;
        QTest::newRow("nothing picked") << false << "heslo" << true << false << false;
    }
    void deletingAnAccount()
    {
        QFETCH(bool, picked);
        QFETCH(QString, password);
        QFETCH(bool, fullRights);
        QFETCH(bool, deleted);
        QFETCH(bool, refused);
        MainWindowFixture f;
        MessageRecorder messages;
        TLoginForm form(fullRights);
        FillUserList(form.ComboBox1);
        if (picked)
            form.ComboBox1->setCurrentIndex(0);
        form.PasswordEdit->setText(password);
        // SpeedButton1Click is the delete command. Both the table and the list must lose the entry
        // together.
        form.SpeedButton1Click();
        QCOMPARE(queryInt(f.data->ZConnection2, "select count(*) as N from SPRAVCI"), deleted ? 0 : 1);
        QCOMPARE(form.ComboBox1->count(), deleted ? 0 : 1);
        QCOMPARE(messages.texts, refused ? QStringList{GetLangMessage(Login_IncorrectLogin)} : QStringList());
    }

    void logoutOfPrivateUserDocumentLeavesAnEmptyEditor()
    {
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        f.form->NewDocumentActionExecute();
        // If the new-document command left document 1 loaded, the test cannot tell a closed
        // document from a kept one, so it is skipped.
        if (CurrentDocInfo->fDocId == 1)
            QSKIP("the new-document command is not part of this build");

        // Removing the public row makes user document 1 private to the account.
        execSql(f.data->ZConnection2, "delete from VEREJNE where IDDOKUMENTY=1");
        f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false);
        CurrentDocInfo->UserDoc = true;
        QVERIFY(!f.form->SRichViewEdit->plainText().trimmed().isEmpty());
        QVERIFY(!CurrentDocInfo->fShared);
        f.form->LogOutActionExecute();
        QCOMPARE(LoggedUserID, -1);
        // The private document is closed on logout, the editor emptied and edit mode ended.
        QVERIFY(CurrentDocInfo->fDocId != 1);
        QCOMPARE(f.form->SRichViewEdit->plainText().trimmed(), QString());
        QVERIFY(f.form->EditPanel->isHidden());
        QVERIFY(!f.form->EditDocAction->isEnabled() && !f.form->EditDocAction->isChecked());
    }

    void logoutKeepsASharedDocument_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("userDoc");
        QTest::newRow("shared database") << "System" << false;
        QTest::newRow("public user document") << "User" << true;
    }
    void logoutKeepsASharedDocument()
    {
        QFETCH(QString, database);
        QFETCH(bool, userDoc);
        MainWindowFixture f;
        f.form->SetRights(1);
        f.form->LoadFromDatabase(database, 1, -1, QString(), 0, false);
        CurrentDocInfo->UserDoc = userDoc;
        // EditDocActionExecute inverts the tick, so the document starts in edit mode before
        // logout.
        f.form->EditDocActionExecute(); // inverts the tick: edit mode on
        QVERIFY(f.form->EditDocAction->isChecked() && !f.form->EditPanel->isHidden());
        const QString text = f.form->SRichViewEdit->plainText();
        QVERIFY(!text.trimmed().isEmpty());
        f.form->LogOutActionExecute();
        // A shared document stays loaded with unchanged text; only edit mode ends.
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        QCOMPARE(f.form->SRichViewEdit->plainText(), text);
        QVERIFY(f.form->EditPanel->isHidden());
        QVERIFY(!f.form->EditDocAction->isEnabled() && !f.form->EditDocAction->isChecked());
        QCOMPARE(LoggedUserID, -1);
        QCOMPARE(LoggedUserName, QString());
        QVERIFY(f.form->LoginAction->isVisible() && !f.form->LogOutAction->isVisible());
        QCOMPARE(f.form->StatusPanels[5]->text(), QString("Not logged in"));
        // The title follows the form "VEL-MAR EDITOR [name]".
        QCOMPARE(f.form->windowTitle(), "VEL-MAR EDITOR [" + CurrentDocInfo->fDocName + "]");
        // The users' database opens again by itself.
        QCOMPARE(LoginUser("novak", "heslo"), 1);
    }

    // Edits dropped with "No" at logout do not stay on screen under the
    // document's title: the document comes back as stored.
    void logoutWithNoShowsTheStoredDocumentAgain_data() { logoutKeepsASharedDocument_data(); }
    void logoutWithNoShowsTheStoredDocumentAgain()
    {
        QFETCH(QString, database);
        QFETCH(bool, userDoc);
        MainWindowFixture f;
        f.form->SetRights(1);
        QVERIFY(f.form->LoadFromDatabase(database, 1, -1, QString(), 0, false, userDoc));
        const QString stored = f.form->SRichViewEdit->plainText();
        f.form->SetEditMode(true);
        f.form->SRichViewEdit->insertText("Dropped ");
        // Every box answers No, so the edits are dropped. The answerer is reset right after.
        Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::No; });
        f.form->LogOutActionExecute();
        Dialogs::setAnswerer({});
        QCOMPARE(LoggedUserID, -1);
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        QCOMPARE(CurrentDocInfo->fdatabase, database);
        QCOMPARE(f.form->SRichViewEdit->plainText(), stored);
        // The reload leaves the editor unmodified, so no later save prompt appears.
        QVERIFY(!f.form->SRichViewEdit->isModified());
    }

    // The reload of the stored document fails (the server is gone): the dropped
    // edits still leave the screen, the session still ends, and the failure is
    // reported (the exception reaches the window's error dialog).
    void logoutWhoseReloadFailsStillEndsTheSession_data() { logoutKeepsASharedDocument_data(); }
    void logoutWhoseReloadFailsStillEndsTheSession()
    {
        QFETCH(QString, database);
        QFETCH(bool, userDoc);
        MainWindowFixture f;
        f.form->SetRights(1);
        QVERIFY(f.form->LoadFromDatabase(database, 1, -1, QString(), 0, false, userDoc));
        f.form->SetEditMode(true);
        f.form->SRichViewEdit->insertText("Dropped ");
        Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::No; });
        // Each database read now throws. The scope guard clears the hook when the function
        // returns, also after a failed check.
        TForm1::BeforeEachRead = [](const DbConnection &) { throw DatabaseError("connection lost"); };
        const auto noHook = qScopeGuard([] { TForm1::BeforeEachRead = nullptr; });
        // The exception leaves LogOutActionExecute; the checks below show that the session state
        // was cleared before the reload failed.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.form->LogOutActionExecute());
        Dialogs::setAnswerer({});
        QCOMPARE(LoggedUserID, -1);
        QCOMPARE(LoggedUserName, QString());
        QVERIFY(f.form->LoginAction->isVisible() && !f.form->LogOutAction->isVisible());
        QVERIFY(!f.form->EditDocAction->isEnabled());
        QVERIFY(!f.form->SRichViewEdit->plainText().contains("Dropped"));
        QVERIFY(CurrentDocInfo->fDocId != 1);
        QVERIFY(!f.form->SRichViewEdit->isModified());
    }

    void newAccountWithQuotes()
    {
        MainWindowFixture f;
        // GEN_ID with step 0 reads the generator without advancing it, so the next account gets
        // this value plus one.
        const int next = queryInt(f.data->ZConnection2, "select GEN_ID(GEN_SPRAVCI_ID, 0) as N from RDB$DATABASE") + 1;
        TUserAccount entered;
        // Quotes and non-ASCII letters in several fields check that the values are stored and read
        // back unchanged.
        entered.Titulpred = "Ing.";
        entered.Jmeno = "Seán";
        entered.Prijmeni = "O'Brien";
        entered.Ulice = "Na 'Příkopě' 1";
        entered.Email = "sean@example.org";
        answerAccount([&](TUserPropertyForm *form) {
            QVERIFY2(form->NewUserEdit->isEnabled(), "a new account's name is typed");
            form->SetAccount(entered);
            form->NewUserEdit->setText("o'brien");
            form->NewPasswordEdit->setText("p'w");
            form->ConfirmNewPasswordEdit->setText("p'w");
            form->AutoLoginCheckBox->setChecked(true);
        });
        // An empty name and password with id 0 open the dialog for a new account.
        ShowUserProperties(QString(), QString(), 0);
        QCOMPARE(LoginUser("o'brien", "p'w"), next);
        // The whole account read back must equal what was entered.
        QCOMPARE(ReadUserAccount(next), entered);
        QCOMPARE(ProgramOptions->fAutoLogin, true);
        QCOMPARE(ProgramOptions->fID, next);
        QCOMPARE(ProgramOptions->fPassword, QString("p'w"));

        // The options keep it for the automatic login of the next start.
        const QString file = f.env.dataFolder() + "Option.ini";
        // Saving and loading into a separate TOption shows that the automatic-login data survives
        // a restart.
        ProgramOptions->SaveOption(file);
        TOption read;
        read.LoadOption(file);
        QVERIFY(read.fAutoLogin);
        QCOMPARE(read.fID, next);
        QVERIFY(CheckUserLogin(read.fID, read.fPassword));
    }

    // An account without a password logs in by itself at the next start too:
    // the options file gives the empty password back as a null text.
    void automaticLoginWithAnEmptyPasswordAfterRestart()
    {
        MainWindowFixture f;
        // The account is created with a null password.
        const int id = CreateUser("bez hesla", QString());
        ProgramOptions->fAutoLogin = true;
        ProgramOptions->fID = id;
        ProgramOptions->fPassword = QString();
        const QString file = f.env.dataFolder() + "Option.ini";
        ProgramOptions->SaveOption(file);
        // The stale value shows that LoadOption overwrites the password rather than keeping it.
        ProgramOptions->fPassword = QStringLiteral("stale");
        ProgramOptions->LoadOption(file);
        QVERIFY(ProgramOptions->fPassword.isEmpty());
        // AutoLogin must log in with the empty password read from the file.
        f.form->AutoLogin();
        QCOMPARE(LoggedUserID, id);
    }

    void editingAnAccount_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<bool>("autoLogin");
        QTest::newRow("same password, no automatic login") << "heslo" << false;
        QTest::newRow("new password, automatic login") << "nov'e" << true;
    }
    void editingAnAccount()
    {
        QFETCH(QString, newPassword);
        QFETCH(bool, autoLogin);
        MainWindowFixture f;
        // Auto login and an old password are preset. After OK the options follow the dialog: the
        // password is kept only when automatic login is ticked, otherwise it is emptied.
        ProgramOptions->fAutoLogin = true;
        ProgramOptions->fPassword = "old";
        answerAccount([&](TUserPropertyForm *form) {
            QCOMPARE(form->NewUserEdit->text(), QString("novak"));
            QVERIFY(!form->NewUserEdit->isEnabled());
            QCOMPARE(form->NewPasswordEdit->text(), QString("heslo"));
            QCOMPARE(form->NewPasswordEdit->echoMode(), QLineEdit::Password);
            QCOMPARE(form->NameEdit->text(), QString("Jan"));
            QCOMPARE(form->SurenameEdit->text(), QString("Novák"));
            // The checkbox starts unticked even though fAutoLogin is already true.
            QVERIFY(!form->AutoLoginCheckBox->isChecked());
            form->StreetEdit->setText("U 'Lípy' 3");
            form->NewPasswordEdit->setText(newPassword);
            form->ConfirmNewPasswordEdit->setText(newPassword);
            form->AutoLoginCheckBox->setChecked(autoLogin);
        });
        ShowUserProperties("novak", "heslo", 1);
        const TUserAccount stored = ReadUserAccount(1);
        QCOMPARE(stored.Ulice, QString("U 'Lípy' 3"));
        QCOMPARE(stored.Jmeno, QString("Jan"));
        QCOMPARE(LoginUser("novak", newPassword), 1);
        QCOMPARE(ProgramOptions->fAutoLogin, autoLogin);
        QCOMPARE(ProgramOptions->fID, 1);
        QCOMPARE(ProgramOptions->fPassword, autoLogin ? newPassword : QString());
    }

    void cancelChangesNothing()
    {
        MainWindowFixture f;
        ProgramOptions->fAutoLogin = true;
        answerAccount([](TUserPropertyForm *form) {
            form->StreetEdit->setText("Jinde");
        }, false);
        ShowUserProperties("novak", "heslo", 1);
        // After Cancel the street typed in the dialog is not stored and stays empty, and the
        // options keep automatic login.
        QCOMPARE(ReadUserAccount(1).Ulice, QString());
        QVERIFY(ProgramOptions->fAutoLogin);
    }

    void differentPasswordsKeepOkDisabled()
    {
        MainWindowFixture f;
        TUserPropertyForm form;
        form.ChangeLanguage();
        form.LoadUserProperties(QString(), QString(), 0);
        // Two empty password fields count as equal, so OK starts enabled.
        QVERIFY(form.OKButton->isEnabled());
        form.NewPasswordEdit->setText("abc");
        QVERIFY(!form.OKButton->isEnabled());
        QCOMPARE(form.WarningLabel->text(), GetLangMessage(Login_PasswordsAreDifferent));
        // The comparison is case-sensitive: "abc" and "ABC" keep OK disabled.
        form.ConfirmNewPasswordEdit->setText("ABC");
        QVERIFY(!form.OKButton->isEnabled());
        form.ConfirmNewPasswordEdit->setText("abc");
        QVERIFY(form.OKButton->isEnabled());
        QCOMPARE(form.WarningLabel->text(), QString());
    }

    void takenNameIsReportedAndNotCreated()
    {
        MainWindowFixture f;
        MessageRecorder messages;
        TUserPropertyForm form;
        form.ChangeLanguage();
        form.LoadUserProperties(QString(), QString(), 0);
        form.NewUserEdit->setText("novak");
        // The name is checked when the field is left, and a taken name shows one box.
        form.NewUserEditExit();
        QCOMPARE(messages.texts, QStringList{GetLangMessage(Login_UserNameAlreadyExist)});
        // OK on a taken name shows a second box. The dialog is not accepted, and the table keeps
        // its single row.
        form.OKButtonClick();
        QCOMPARE(messages.texts.size(), 2);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(queryInt(f.data->ZConnection2, "select count(*) as N from SPRAVCI"), 1);
        form.NewUserEdit->setText("svoboda");
        form.NewUserEditExit();
        // A free name adds no box.
        QCOMPARE(messages.texts.size(), 2);
    }

    void propertiesNeedTheAccountsPassword_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: the account dialog opens
        QTest::newRow("nothing typed") << "" << "" << GetLangMessage(Login_EnterNameAndPassword);
        QTest::newRow("no password") << "novak" << "" << GetLangMessage(Login_EnterNameAndPassword);
        QTest::newRow("wrong password") << "novak" << "wrong" << GetLangMessage(Login_IncorrectLogin);
        QTest::newRow("its password") << "novak" << "heslo" << QString();
    }
    void propertiesNeedTheAccountsPassword()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        MainWindowFixture f;
        MessageRecorder shown;
        TLoginForm form(false);
        form.UserEdit->setText(name);
        form.PasswordEdit->setText(password);
        bool opened = false;
        // The account dialog is answered only in the row where it should open. In the other rows
        // no answer is queued, and opened stays false.
        if (message.isEmpty())
            answerAccount([&](TUserPropertyForm *) { opened = true; }, false);
        form.PropertiesButtonClick(); // a refusal opens no dialog, so nothing blocks
        QCOMPARE(opened, message.isEmpty());
        QCOMPARE(shown.texts, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A new account is listed and picked at once; the next login dialog picks
    // the account that logged in last.
    void loginDialogListsAndPicksAccounts()
    {
        MainWindowFixture f;
        MessageRecorder shown;
        {
            // The block destroys this login form before the next login dialog is opened.
            TLoginForm form(false);
            form.ChangeLanguage();
            FillUserList(form.ComboBox1);
            answerAccount([](TUserPropertyForm *account) {
                account->NewUserEdit->setText("svoboda");
                account->NewPasswordEdit->setText("tajne");
                account->ConfirmNewPasswordEdit->setText("tajne");
            });
            // The new account is saved through the queued answer, then listed and picked in the
            // same form.
            form.NewUserButtonClick();
            QCOMPARE(form.ComboBox1->count(), 2);
            QCOMPARE(form.ComboBox1->currentText(), QString("svoboda"));
            QCOMPARE(form.UserEdit->text(), QString("svoboda"));
        }
        whenModal([](QDialog *dialog) {
            auto *form = static_cast<TLoginForm *>(dialog);
            // The next login dialog preselects the account edited last.
            QCOMPARE(form->UserEdit->text(), QString("svoboda")); // the last account edited
            form->UserEdit->setText("novak");
            form->PasswordEdit->setText("heslo");
            form->OkButton->click();
        });
        f.form->LoginActionExecute();
        QCOMPARE(LoggedUserID, 1);
        QString picked;
        whenModal([&](QDialog *dialog) {
            auto *form = static_cast<TLoginForm *>(dialog);
            picked = form->UserEdit->text();
            form->CloseButton->click();
        });
        f.form->LoginActionExecute();
        QCOMPARE(picked, QString("novak"));
        // Closing the dialog shows the cancelled box last.
        QVERIFY(shown.texts.endsWith(GetLangMessage(Login_Cancelled)));
        QCOMPARE(LoggedUserID, 1); // closing keeps the account logged in
    }

    // A hand-edited Option.ini may hold a longer password than any account:
    // the automatic login simply does not match.
    void overLongPasswordDoesNotMatch_data()
    {
        QTest::addColumn<QString>("password");
        // The rows run from 100 letters to one past that, the same count in emoji, and a length
        // beyond a 16-bit count.
        QTest::newRow("longest") << QString(100, 'a');
        QTest::newRow("one more") << QString(101, 'a');
        QTest::newRow("one more in emoji") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(101);
        QTest::newRow("huge") << QString(70000, 'a');
    }
    void overLongPasswordDoesNotMatch()
    {
        QFETCH(QString, password);
        MainWindowFixture f;
        // No length may match account 1's password or cause an error.
        QVERIFY(!CheckUserLogin(1, password));
        // Using the text as both name and password, LoginUser gives 0 here, not an id.
        QCOMPARE(LoginUser(password, password), 0);
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"

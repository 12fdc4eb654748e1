// The administrators dialog, the favourites editor and the about box, opened
// from the main window (demo administrators 1 "Ing. Jana Dvořáková",
// 2 "Mgr. Petr Svoboda", 3 "Eva Černá", each with documents).
#include "admin/AdminPropertyUnit.h"
#include "admin/Administrators.h"
#include "admin/EditListUnit.h"
#include "admin/aboutUnit.h"
#include "app/Units.h"
#include "store/Managers.h"
#include "store/MyList.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Runs step on the next dialog of type Form, then closes it with done(1)
// (also when a check in step failed, so that the dialog never stays open).
template <class Form>
void answer(std::function<void(Form *)> step)
{
    // The step runs while the dialog's modal loop is open, and done(1) ends that loop so that the
    // action which opened it returns; a failed check only returns from step, so the dialog is
    // still closed before QFAIL reports a dialog of the wrong type.
    whenModal([step = std::move(step)](QDialog *dialog) {
        // Null when the dialog is of another type; step is then skipped, but the dialog is closed
        // all the same.
        auto *form = qobject_cast<Form *>(dialog);
        if (form)
            step(form);
        dialog->done(1);
        if (!form)
            QFAIL("not the expected dialog");
    });
}

// Every text field gets the same text, so one comparison of the read-back account checks that each
// field was stored unchanged.
TUserAccount everyField(const QString &text)
{
    TUserAccount a;
    for (QString *f : {&a.Titulpred, &a.Jmeno, &a.Prijmeni, &a.Titulza, &a.Ulice, &a.Obec, &a.Psc, &a.Oddeleni,
                       &a.Stat, &a.Email, &a.Telefon})
        *f = text;
    return a;
}

// The captions in display order, so the checks cover order as well as contents.
QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The fID of each entry in list order; the favourites cases compare orders, not just sets.
QList<int> ids(const TMyList &list)
{
    QList<int> result;
    for (int i = 0; i < list.fList.Count(); ++i)
        result << list.fList.Objects(i)->fID;
    return result;
}

} // namespace

class TstAdmin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }

    void opensWithTheFirstAdministratorShown()
    {
        MainWindowFixture f;
        // Fills ManagerList before the dialog opens; the later checks read administrators from it.
        LoadManagerList();
        // Counted straight from the database before the dialog opens: the non-deleted documents of
        // administrator 1, which DocNumEdit shows for the first row.
        const QString count =
            QString::number(f.queryInt("select count(*) as N from DOKUMENTY where IDSPRAVCI=1 and SMAZANO=0"));
        bool seen = false;
        // seen proves that the action really showed the dialog; without it, no dialog at all would
        // leave every check inside unrun and the test passing.
        answer<TAdminPropertyForm>([&](TAdminPropertyForm *d) {
            seen = true;
            QCOMPARE(rows(d->ListBox1), QStringList({"Ing. Jana Dvořáková", "Mgr. Petr Svoboda", "Eva Černá"}));
            QCOMPARE(d->ListBox1->currentRow(), 0);
            QCOMPARE(d->TitleEdit->text(), QString("Ing."));
            QCOMPARE(d->SurenameEdit->text(), QString("Dvořáková"));
            QCOMPARE(d->EmailEdit->text(), QString("dvorakova@example.cz"));
            QCOMPARE(d->IDSpravceEdit->text(), QString("1"));
            QCOMPARE(d->DocNumEdit->text(), count);
            QCOMPARE(d->windowTitle(), GetLangMessage(User_Properties));
            QCOMPARE(d->NewAdminButton->text(), QString("+"));
            // Picking the third row refills the fields with administrator 3.
            d->ListBox1->setCurrentRow(2);
            QCOMPARE(d->NameEdit->text(), QString("Eva"));
            QCOMPARE(d->IDSpravceEdit->text(), QString("3"));
        });
        f.form->ShowAdminPropertyAction->trigger();
        QVERIFY(seen);
        // The global form pointer is cleared once the dialog has closed.
        QCOMPARE(AdminPropertyForm, nullptr);
    }

    void emptyDatabaseCreatesTheFirstAdministrator()
    {
        // The empty corpus has no administrators, so the list starts empty.
        MainWindowFixture f(TestEnv::Corpus::Empty);
        LoadManagerList();
        const TUserAccount typed = everyField("Nový");
        answer<TAdminPropertyForm>([&](TAdminPropertyForm *d) {
            QCOMPARE(d->ListBox1->count(), 0);
            QCOMPARE(d->Admin(), TUserAccount());
            QCOMPARE(d->IDSpravceEdit->text(), QString());
            d->SetAdmin(typed);
            d->UpdateButton->click(); // nobody picked: nothing to write
            QCOMPARE(f.queryInt("select count(*) as N from SPRAVCI"), 0);
            // Plus creates a record from the fields as typed and makes it the current row.
            d->NewAdminButton->click();
            QCOMPARE(d->ListBox1->count(), 1);
            QCOMPARE(d->ListBox1->currentRow(), 0);
            QCOMPARE(d->IDSpravceEdit->text(), QString::number(ManagerList->Objects(0)->fId));
            QCOMPARE(d->DocNumEdit->text(), QString()); // no documents: no count
            QCOMPARE(d->Admin(), typed);
        });
        f.form->ShowAdminPropertyActionExecute();
        QCOMPARE(ManagerList->Count(), 1);
        // Read back from the database, so this checks what was stored, not what the dialog holds.
        QCOMPARE(ReadAdminProperties(ManagerList->Objects(0)->fId), typed);
    }

    void textsAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        // Texts with quotes, a statement end and nothing at all must come back exactly as typed in
        // every field.
        QTest::newRow("apostrophe") << "O'Brien";
        QTest::newRow("lone quote") << "'";
        QTest::newRow("doubled quotes") << "''";
        QTest::newRow("statement end") << "x');--"; // short enough for the post code
        QTest::newRow("empty") << "";
    }
    void textsAreStoredAsTyped()
    {
        QFETCH(QString, text);
        MainWindowFixture f;
        LoadManagerList();
        const TUserAccount typed = everyField(text);
        int created = 0;
        answer<TAdminPropertyForm>([&](TAdminPropertyForm *d) {
            // Row 1 is administrator 2 in the demo order, which ReadAdminProperties(2) checks
            // after the dialog closes.
            d->ListBox1->setCurrentRow(1);
            d->SetAdmin(typed);
            d->UpdateButton->click();
            QCOMPARE(d->ListBox1->currentRow(), 1); // the same row again
            QCOMPARE(d->ListBox1->item(1)->text(), ManagerDisplayName(text, text, text, text));
            d->NewAdminButton->click();
            // The id plus gave the new record, read from the field the dialog shows it in.
            created = d->IDSpravceEdit->text().toInt();
        });
        f.form->ShowAdminPropertyActionExecute();
        QCOMPARE(ReadAdminProperties(2), typed);
        QVERIFY(created > 3); // the generator's next id
        QCOMPARE(ReadAdminProperties(created), typed);
        // Three demo administrators plus the one created.
        QCOMPARE(f.queryInt("select count(*) as N from SPRAVCI"), 4);
        QCOMPARE(ReadAdminProperties(1).Jmeno, QString("Jana")); // the others untouched
    }

    void plusTwiceMakesTwoAdministratorsWithTheSameData()
    {
        MainWindowFixture f;
        LoadManagerList();
        QList<int> created;
        answer<TAdminPropertyForm>([&](TAdminPropertyForm *d) {
            // Each plus copies the current fields: first those of administrator 1, then those of
            // the copy just made, so both copies hold administrator 1's data.
            for (int i = 0; i < 2; ++i) {
                d->NewAdminButton->click();
                created << d->IDSpravceEdit->text().toInt();
                // The new record is appended and becomes current.
                QCOMPARE(d->ListBox1->currentRow(), d->ListBox1->count() - 1);
            }
        });
        f.form->ShowAdminPropertyActionExecute();
        QCOMPARE(created.size(), 2);
        QVERIFY(created[0] != created[1]);
        // Three demo administrators plus two copies.
        QCOMPARE(ManagerList->Count(), 5);
        QCOMPARE(ReadAdminProperties(created[0]), ReadAdminProperties(1));
        QCOMPARE(ReadAdminProperties(created[1]), ReadAdminProperties(1));
    }

    // Operations: "s<row>" picks a row, "d" deletes, "u" moves up, "D" moves down.
    void favouritesEditor_data()
    {
        QTest::addColumn<QList<int>>("start");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> four{4, 3, 2, 1};
        QTest::newRow("delete without a pick") << four << QStringList{"d"} << four;
        // s1 picks id 3 and d deletes it, giving 4,2,1; the second d must delete nothing, as no
        // row is picked after a deletion.
        QTest::newRow("delete once, not the neighbour") << four << QStringList{"s1", "d", "d"} << QList<int>{4, 2, 1};
        QTest::newRow("up on the first") << four << QStringList{"s0", "u"} << four;
        QTest::newRow("down on the last") << four << QStringList{"s3", "D"} << four;
        // The picked entry moves with each press: 4 goes down three times to the end, 3,2,1,4.
        QTest::newRow("repeated down") << four << QStringList{"s0", "D", "D", "D"} << QList<int>{3, 2, 1, 4};
        // Id 2 at row 2 moves up twice to the front: 2,4,3,1.
        QTest::newRow("repeated up") << four << QStringList{"s2", "u", "u"} << QList<int>{2, 4, 3, 1};
        // Id 1 moves up to row 2 (4,3,1,2), then is deleted: 4,3,2.
        QTest::newRow("move then delete") << four << QStringList{"s3", "u", "d"} << QList<int>{4, 3, 2};
        QTest::newRow("empty list") << QList<int>{} << QStringList{"d", "u", "D"} << QList<int>{};
    }
    void favouritesEditor()
    {
        QFETCH(QList<int>, start);
        QFETCH(QStringList, presses);
        QFETCH(QList<int>, expected);
        MainWindowFixture f;
        // Added last to first so the list equals start, as the next check confirms; each Add puts
        // its entry ahead of the earlier ones.
        for (auto it = start.crbegin(); it != start.crend(); ++it)
            HeartList->Add(*it, QStringLiteral("Doc %1").arg(*it), "System");
        QCOMPARE(ids(*HeartList), start);
        // The tree's favourites node is built from HeartList before the editor changes it.
        f.form->RefreshFavoritesNode();
        answer<TEditListForm>([&](TEditListForm *d) {
            // What the view does when it gets the focus: a current row that nobody picked.
            if (d->ListBox1->count() > 0)
                d->ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
            QCOMPARE(d->windowTitle(), QString("Editor"));
            QCOMPARE(d->MoveDownButton->text(), QString("Posunout dolů"));
            for (const QString &p : presses) {
                if (p.startsWith('s'))
                    d->ListBox1->setCurrentRow(p.mid(1).toInt());
                else
                    (p == "d" ? d->DeleteButton : p == "u" ? d->MoveUpButton : d->MoveDownButton)->click();
                // After every press the widget and HeartList agree row by row, so the editor
                // changes the list itself.
                QCOMPARE(ids(*HeartList).size(), d->ListBox1->count());
                for (int i = 0; i < d->ListBox1->count(); ++i)
                    QCOMPARE(d->ListBox1->item(i)->text(), HeartList->fList.Objects(i)->fName);
            }
        });
        f.form->ToolButton30->click();
        QCOMPARE(EditListForm, nullptr);
        QCOMPARE(ids(*HeartList), expected);

        // The tree's favourites follow, and so does the file written at shut-down.
        const QModelIndex root = f.tree()->FavoritesRoot();
        QCOMPARE(f.tree()->rowCount(root), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(f.tree()->NodeData(f.tree()->index(i, 0, root))->fText, QStringLiteral("Doc %1").arg(expected[i]));
        // A temporary folder keeps the save and load round trip out of the test data folder.
        QTemporaryDir dir;
        HeartList->Save(dir.filePath("Heart.ini"));
        TMyList saved;
        saved.Load(dir.filePath("Heart.ini"));
        QCOMPARE(ids(saved), expected);
    }

    void aboutBoxTexts_data()
    {
        QTest::addColumn<bool>("emptyHistory");
        QTest::newRow("demo history") << false;
        QTest::newRow("empty history") << true;
    }
    void aboutBoxTexts()
    {
        QFETCH(bool, emptyHistory);
        MainWindowFixture f(emptyHistory ? TestEnv::Corpus::Empty : TestEnv::Corpus::Demo);
        // coalesce yields 0 when HISTORIE has no rows, and the next check ties that case to the
        // empty corpus.
        const int update = f.queryInt("select coalesce(max(AKTUALIZACE), 0) as N from HISTORIE");
        QVERIFY(emptyHistory == (update == 0));
        QStringList texts;
        answer<TAboutBox>([&](TAboutBox *d) {
            texts << d->windowTitle() << d->Version->text() << d->AktualizaceLabel->text() << d->Programmer->text()
                  << d->TechnicalSupervisor->text();
        });
        f.form->About1->trigger();
        // The version text joins a literal with the VELMAR_VERSION string literal.
        QCOMPARE(texts, QStringList({"About", "Version: " VELMAR_VERSION, QStringLiteral("Update: %1").arg(update),
                                     "Programmer:", "Technical supervisor:"}));
        QCOMPARE(AboutBox, nullptr);
    }

    void aboutBoxIsFreshInTheCurrentLanguage()
    {
        MainWindowFixture f;
        QStringList versions;
        const auto record = [&](TAboutBox *d) { versions << d->Version->text(); };
        answer<TAboutBox>(record);
        f.form->About1Click();
        // The second box must show the Czech text, so it is built anew in the current language;
        // English is set back afterwards for the texts the other checks compare.
        SetCurrentLanguage(QStringLiteral("Czech"));
        answer<TAboutBox>(record);
        f.form->About1Click();
        SetCurrentLanguage(QStringLiteral("English (US)"));
        QCOMPARE(versions, QStringList({"Version: " VELMAR_VERSION, "Verze: " VELMAR_VERSION}));
    }
};

// QTEST_MAIN creates the application and runs the private slots, with initTestCase first and
// cleanupTestCase last.
QTEST_MAIN(TstAdmin)
#include "tst_admin.moc"

// The settings dialog: editing the favourites and the history, the maximum
// history length, the options file, and the update statistics and update pages
// on the demo databases (updates 1 to 6, one deleted document without history).
#include "admin/SetUpUnit.h"
#include "app/Units.h"
#include "mainwindow/Glyphs.h"
#include "platform/Dialogs.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/MyList.h"
#include "store/Options.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/WhenModal.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// Lets step work in the next settings dialog, then presses OK or Storno (also
// when a check in step failed, so that the dialog never stays open).
void answerSetUp(std::function<void(TSetUpForm *)> step, bool ok)
{
    // The handler runs on the next modal dialog, so it must be registered before the call that
    // opens the settings dialog.
    whenModal([step = std::move(step), ok](QDialog *dialog) {
        auto *form = qobject_cast<TSetUpForm *>(dialog);
        // Any other dialog is rejected first so its exec() returns, then the test fails; step is
        // not run.
        if (!form) {
            dialog->reject();
            QFAIL("not the settings dialog");
        }
        step(form);
        (ok ? form->OkButton : form->StornoButton)->click();
    });
}

// Captions in list order, so comparisons also check the order.
QStringList captions(const TMyList &list)
{
    QStringList out;
    for (int i = 0; i < list.fList.Count(); ++i)
        out.append(list.fList.Strings(i));
    return out;
}

// Entries "A" (top), "B", "C" for documents 1, 2, 3.
void fillList(TMyList &list)
{
    list.ClearAllItems();
    // Added in the order 3, 2, 1 so that, with each Add putting its entry on top, document 1's "A"
    // ends first.
    for (int id : {3, 2, 1})
        list.Add(id, QString(QChar('A' + id - 1)), QStringLiteral("System"));
}

struct Counts {
    int created = 0, updated = 0, deleted = 0;
};

// The three counts of every update, worked out row by row from HISTORIE.
QMap<int, Counts> expectedCounts(const DbConnection &connection)
{
    // One row per HISTORIE record. A document can have several rows, one per update it took part
    // in.
    struct Row {
        int doc, update;
    };
    QList<Row> rows;
    QSet<int> deletedDocs;
    {
        DbQuery q(connection);
        q.setSql("select IDDOKUMENTY, AKTUALIZACE from HISTORIE");
        for (q.open(); !q.eof(); q.next())
            rows.append({q.asInt("IDDOKUMENTY"), q.asInt("AKTUALIZACE")});
    }
    {
        DbQuery q(connection);
        q.setSql("select IDDOKUMENTY from DOKUMENTY where SMAZANO = 1");
        for (q.open(); !q.eof(); q.next())
            deletedDocs.insert(q.asInt("IDDOKUMENTY"));
    }
    QMap<int, Counts> counts;
    for (const Row &r : rows) {
        // A row counts as updated if the same document has a row with a lower update number;
        // otherwise it counts as created. For a document with rows at 2 and 9, update 2 gets
        // created and update 9 gets updated. Two rows with the same document and update both count
        // as created, because the test is strictly lower.
        const bool earlier = std::any_of(rows.begin(), rows.end(),
                                         [&](const Row &o) { return o.doc == r.doc && o.update < r.update; });
        // operator[] inserts a zeroed Counts the first time an update is seen.
        Counts &c = counts[r.update];
        (earlier ? c.updated : c.created)++;
        // A deleted document adds to deleted at every update it has a row in, on top of created or
        // updated.
        if (deletedDocs.contains(r.doc))
            c.deleted++;
    }
    return counts;
}

} // namespace

class TstSetUp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    // Clears any answerer a test set, so its canned answers do not reach the next test.
    void cleanup() { Dialogs::setAnswerer({}); }

    void favouritesEdit_data()
    {
        QTest::addColumn<QString>("edits"); // per edit: row, then d(elete), u(p) or n (down)
        QTest::addColumn<QStringList>("expected");
        // Rows "first up" and "last down" expect the list unchanged: moving past either end does
        // nothing.
        QTest::newRow("no change") << "" << QStringList{"A", "B", "C"};
        QTest::newRow("delete middle") << "1d" << QStringList{"A", "C"};
        QTest::newRow("delete all") << "0d0d0d" << QStringList{};
        QTest::newRow("first down") << "0n" << QStringList{"B", "A", "C"};
        // 2u moves C to row 1, giving A C B; 1u moves it to row 0, giving C A B.
        QTest::newRow("last up twice") << "2u1u" << QStringList{"C", "A", "B"};
        QTest::newRow("first up") << "0u" << QStringList{"A", "B", "C"};
        QTest::newRow("last down") << "2n" << QStringList{"A", "B", "C"};
    }
    void favouritesEdit()
    {
        QFETCH(QString, edits);
        QFETCH(QStringList, expected);
        MainWindowFixture f;
        fillList(*HeartList);
        answerSetUp(
            [&](TSetUpForm *form) {
                QCOMPARE(form->favoriteListBox->count(), 3);
                // Reads the edits in pairs, so a trailing odd character is ignored. digitValue
                // allows rows 0 to 9 only.
                for (int i = 0; i + 1 < edits.size(); i += 2) {
                    form->favoriteListBox->setCurrentRow(edits[i].digitValue());
                    const QChar op = edits[i + 1];
                    (op == 'd'   ? form->DelFavSpeedButton
                     : op == 'u' ? form->MoveUpFavSpeedButton
                                 : form->MoveDownFavSpeedButton)
                        ->click();
                }
            },
            true);
        f.form->SetUpActionExecute();
        QCOMPARE(captions(*HeartList), expected);
        // Each caption still matches its item's name, so moves and deletes carried the document
        // objects along with the captions.
        for (int i = 0; i < HeartList->Count(); ++i) // the entries keep their documents
            QCOMPARE(HeartList->fList.Objects(i)->fName, HeartList->fList.Strings(i));
        // The tree's favourites root shows the new list.
        const QModelIndex root = f.tree()->FavoritesRoot();
        QCOMPARE(f.tree()->rowCount(root), expected.size());
    }

    void moveKeepsSelectionAndWithoutSelectionNothingHappens()
    {
        MainWindowFixture f;
        fillList(*HistoryList);
        TSetUpForm form;
        form.Fill(false);
        // The label shows the history count in parentheses right after Fill.
        QCOMPARE(form.HisCntLabel->text(), QString("(3)"));
        // With no row selected, move and delete must leave all three entries.
        form.MoveDownHisSpeedButton->click(); // nothing selected
        form.DelHisSpeedButton->click();
        QCOMPARE(form.HistoryListBox->count(), 3);
        // Two moves down take A from row 0 to row 2, and the current row and selection follow it.
        form.HistoryListBox->setCurrentRow(0);
        form.MoveDownHisSpeedButton->click();
        form.MoveDownHisSpeedButton->click();
        QCOMPARE(form.HistoryListBox->currentRow(), 2);
        QCOMPARE(form.HistoryListBox->currentItem()->text(), QString("A"));
        QVERIFY(form.HistoryListBox->currentItem()->isSelected());
    }

    void cancelChangesNothing()
    {
        MainWindowFixture f;
        fillList(*HeartList);
        fillList(*HistoryList);
        // Values that Storno must leave alone: the history limit, and an absent options file whose
        // absence shows nothing was written.
        ProgramOptions->fMaxHistoryCnt = 20;
        const QString optionFile = DataFolder + "Option.ini";
        QFile::remove(optionFile);
        // The item pointers are kept so the test can check that, after cancel, the list holds the
        // very same objects and they are still readable.
        QList<TItem *> items;
        for (int i = 0; i < HeartList->Count(); ++i)
            items.append(HeartList->fList.Objects(i));
        answerSetUp(
            [](TSetUpForm *form) {
                for (int i = 0; i < 2; ++i) {
                    form->favoriteListBox->setCurrentRow(0);
                    form->DelFavSpeedButton->click();
                }
                form->HistoryListBox->setCurrentRow(0);
                form->MoveDownHisSpeedButton->click();
                form->MaxCntHisSpinEdit->setValue(3);
            },
            false);
        f.form->SetUpActionExecute();
        QCOMPARE(captions(*HeartList), (QStringList{"A", "B", "C"}));
        QCOMPARE(captions(*HistoryList), (QStringList{"A", "B", "C"}));
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(HeartList->fList.Objects(i), items[i]);
            QCOMPARE(items[i]->fName, HeartList->fList.Strings(i)); // still usable
        }
        QCOMPARE(ProgramOptions->fMaxHistoryCnt, 20);
        QVERIFY(!QFile::exists(optionFile));
    }

    void closingTheWindowIsCancel()
    {
        MainWindowFixture f;
        TSetUpForm form;
        form.Fill(false);
        // Rejecting the dialog, as closing its window does, must give CancelResult.
        whenModal([](QDialog *dialog) { dialog->reject(); });
        QCOMPARE(form.exec(), TSetUpForm::CancelResult);
    }

    void okWritesOptionsAndUpdateNumber_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("pickedUpdate"); // -1: leave the box as it opened
        QTest::addColumn<int>("stored");
        // A user without the update page always stores the highest update.
        QTest::newRow("rights 0") << 0 << -1 << 6;
        QTest::newRow("rights 1, as opened") << 1 << -1 << 6;
        QTest::newRow("rights 1, picked") << 1 << 2 << 2;
        QTest::newRow("rights 1, one above") << 1 << 7 << 7;
        QTest::newRow("rights 1, above the range") << 1 << 50 << 7;
    }
    void okWritesOptionsAndUpdateNumber()
    {
        QFETCH(int, rights);
        QFETCH(int, pickedUpdate);
        QFETCH(int, stored);
        MainWindowFixture f;
        RightsLevel = static_cast<std::uint8_t>(rights);
        ProgramOptions->fMaxHistoryCnt = 12;
        ProgramOptions->AktualizaceNo = 1;
        const QString optionFile = DataFolder + "Option.ini";
        QFile::remove(optionFile);
        answerSetUp(
            [&](TSetUpForm *form) {
                // The box opens at the highest update rather than the stored 1, even for rights 0.
                QCOMPARE(form->SpinEdit1->value(), 6);
                if (pickedUpdate >= 0)
                    form->SpinEdit1->setValue(pickedUpdate);
            },
            true);
        f.form->SetUpActionExecute();
        QCOMPARE(ProgramOptions->AktualizaceNo, stored);
        // A separate TOption reads the file back, so the test checks what was written to disk, not
        // just the in-memory options.
        TOption written;
        written.LoadOption(optionFile);
        QCOMPARE(written.AktualizaceNo, stored);
        QCOMPARE(written.fMaxHistoryCnt, 12);
    }

    void maxHistoryLength_data()
    {
        QTest::addColumn<int>("typed"); // -1: the box emptied
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("afterNextDocument");
        QTest::newRow("zero") << 0 << 0 << 0;
        QTest::newRow("two") << 2 << 2 << 2;
        // 500 is clamped to 299 by the box. With that limit, adding D leaves all four entries.
        QTest::newRow("above the range") << 500 << 299 << 4;
        // Emptying the box stores 0, so the next Add leaves the history empty.
        QTest::newRow("emptied") << -1 << 0 << 0;
    }
    void maxHistoryLength()
    {
        QFETCH(int, typed);
        QFETCH(int, stored);
        QFETCH(int, afterNextDocument);
        MainWindowFixture f;
        ProgramOptions->fMaxHistoryCnt = 10;
        fillList(*HistoryList);
        answerSetUp(
            [&](TSetUpForm *form) {
                if (typed >= 0)
                    form->MaxCntHisSpinEdit->setValue(typed);
                else
                    form->MaxCntHisSpinEdit->findChild<QLineEdit *>()->clear();
            },
            true);
        f.form->SetUpActionExecute();
        QCOMPARE(ProgramOptions->fMaxHistoryCnt, stored);
        TOption written;
        written.LoadOption(DataFolder + "Option.ini");
        QCOMPARE(written.fMaxHistoryCnt, stored);
        QCOMPARE(HistoryList->Count(), 3); // OK itself does not trim
        // Adding an entry is what applies the new limit: 0 leaves none, 2 leaves two.
        HistoryList->Add(4, "D", "System");
        QCOMPARE(HistoryList->Count(), afterNextDocument);
    }

    void updatePageOnlyWithFullRights_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("visible");
        // Only rights level 1 shows the update page; 0 and 2 hide it.
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << false;
    }
    void updatePageOnlyWithFullRights()
    {
        QFETCH(int, rights);
        QFETCH(bool, visible);
        MainWindowFixture f;
        RightsLevel = static_cast<std::uint8_t>(rights);
        // Starts at the opposite of the expected value, so a dialog that never opens fails the
        // comparison.
        bool shown = !visible;
        answerSetUp(
            [&](TSetUpForm *form) {
                shown = form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->AktualizaceTabSheet));
                // The tab stays at index 1 with the text "Aktualizace" whether or not it is shown.
                QCOMPARE(form->PageControl1->tabText(1), QString("Aktualizace"));
            },
            false);
        f.form->SetUpActionExecute();
        QCOMPARE(shown, visible);
    }

    void statistics_data()
    {
        QTest::addColumn<int>("update");
        for (int n = 1; n <= 7; ++n) // 7: no row carries it
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void statistics()
    {
        QFETCH(int, update);
        MainWindowFixture f;
        // The deleted document gets history: it counts as deleted and as new or
        // updated, but its update 9 is not the highest.
        const int deletedDoc = f.queryInt("select IDDOKUMENTY as N from DOKUMENTY where SMAZANO = 1");
        QVERIFY(deletedDoc > 0);
        execSql(f.data->ZConnection1,
                QString("insert into HISTORIE (IDDOKUMENTY, AKTUALIZACE) values (%1, 2)").arg(deletedDoc));
        execSql(f.data->ZConnection1,
                QString("insert into HISTORIE (IDDOKUMENTY, AKTUALIZACE) values (%1, 9)").arg(deletedDoc));
        // Counted after the inserts, so the expectation includes them. value() gives a zeroed
        // Counts for update 7, which has no rows.
        const Counts expected = expectedCounts(f.data->ZConnection1).value(update);

        TSetUpForm form;
        form.Fill(true);
        // The box opens at 6 and goes one above the highest update, to 7.
        QCOMPARE(form.SpinEdit1->value(), 6);
        QCOMPARE(form.SpinEdit1->maximum(), 7);
        form.SpinEdit1->setValue(update);
        form.ZjistitNumersBitBtn->click();
        QCOMPARE(form.NewPanel->text(), QString::number(expected.created));
        QCOMPARE(form.ActPanel->text(), QString::number(expected.updated));
        QCOMPARE(form.DelPanel->text(), QString::number(expected.deleted));
        // At update 2 the inserted row makes the deleted document the only deleted one.
        if (update == 2)
            QCOMPARE(expected.deleted, 1);
        if (update == 7)
            QCOMPARE(form.NewPanel->text() + form.ActPanel->text() + form.DelPanel->text(), QString("000"));
    }

    void noUpdateYet()
    {
        // With the empty corpus the box opens at 0, and OK overwrites the stored 5 with it.
        MainWindowFixture f(TestEnv::Corpus::Empty);
        RightsLevel = 1;
        ProgramOptions->AktualizaceNo = 5;
        answerSetUp([](TSetUpForm *form) { QCOMPARE(form->SpinEdit1->value(), 0); }, true);
        f.form->SetUpActionExecute();
        QCOMPARE(ProgramOptions->AktualizaceNo, 0);
    }

    // A report page asks before it replaces edits. Cancel, and Yes whose save
    // dialog is cancelled, keep the edits, their modified flag and their undo;
    // No lets the page replace them.
    void reportPageKeepsEditsItMayNotReplace_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Cancel") << int(Dialogs::Answer::Cancel) << false;
        QTest::newRow("Yes, save dialog cancelled") << int(Dialogs::Answer::Yes) << false;
        QTest::newRow("No") << int(Dialogs::Answer::No) << true;
    }
    void reportPageKeepsEditsItMayNotReplace()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        MainWindowFixture f;
        RightsLevel = 1;
        // Document 1 is opened in edit mode with typed text, so the report page has unsaved edits
        // to ask about.
        QVERIFY(f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false));
        f.form->SetEditMode(true);
        f.form->SRichViewEdit->insertText("Typed ");
        QVERIFY(f.form->SRichViewEdit->isModified());
        int asked = 0;
        // Counts each question and gives the row's answer, so the test can check the page asked
        // exactly once.
        Dialogs::setAnswerer([&asked, answer](const Dialogs::Request &) {
            ++asked;
            return Dialogs::Answer(answer);
        });
        // BitBtn3 is the new-documents page; the settings dialog is closed with Storno, but the
        // page has already acted.
        answerSetUp([](TSetUpForm *form) { form->BitBtn3->click(); }, false);
        f.form->SetUpActionExecute();
        QCOMPARE(asked, 1);
        const QString text = f.form->SRichViewEdit->document().plainText();
        if (replaced) {
            // A replaced editor shows the generated page, which has no document id (-1).
            QCOMPARE(CurrentDocInfo->fDocId, -1);
            QVERIFY(!text.contains("Typed"));
            return;
        }
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        QVERIFY(text.contains("Typed"));
        QVERIFY(f.form->SRichViewEdit->isModified());
        QVERIFY(f.form->SRichViewEdit->canUndo());
        // Opening another document still asks about them.
        asked = 0;
        Dialogs::setAnswerer([&asked](const Dialogs::Request &) {
            ++asked;
            return Dialogs::Answer::Cancel;
        });
        QVERIFY(!f.form->LoadFromDatabase("System", 2, -1, QString(), 0, false));
        QCOMPARE(asked, 1);
        // Undo removing the typed text shows the undo history survived the refused replacement.
        f.form->SRichViewEdit->undo();
        QVERIFY(!f.form->SRichViewEdit->document().plainText().contains("Typed"));
    }

    void updatePages_data()
    {
        QTest::addColumn<int>("button"); // 1 updated, 2 deleted, 3 new
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("update");
        // The expected headings are written exactly as each page writes them, capitals included.
        QTest::newRow("updated") << 1 << "Updated documents" << 3;
        QTest::newRow("deleted") << 2 << "Deleted Documents" << 2;
        QTest::newRow("new") << 3 << "New Documents" << 1;
        QTest::newRow("new, no rows") << 3 << "New Documents" << 7;
    }
    void updatePages()
    {
        QFETCH(int, button);
        QFETCH(QString, heading);
        QFETCH(int, update);
        MainWindowFixture f;
        RightsLevel = 1;
        // Gives the deleted document a history row at update 2, so the deleted page at update 2
        // has a row.
        const int deletedDoc = f.queryInt("select IDDOKUMENTY as N from DOKUMENTY where SMAZANO = 1");
        execSql(f.data->ZConnection1,
                QString("insert into HISTORIE (IDDOKUMENTY, AKTUALIZACE) values (%1, 2)").arg(deletedDoc));
        // A document is opened first, so the page replacing it shows as fDocId becoming -1.
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        const Counts expected = expectedCounts(f.data->ZConnection1).value(update);
        // The expected number of links is the count that matches the button pressed.
        const int rows = button == 1 ? expected.updated : button == 2 ? expected.deleted : expected.created;

        answerSetUp(
            [&](TSetUpForm *form) {
                form->SpinEdit1->setValue(update);
                (button == 1 ? form->BitBtn1 : button == 2 ? form->BitBtn2 : form->BitBtn3)->click();
            },
            false);
        f.form->SetUpActionExecute();

        QCOMPARE(CurrentDocInfo->fDocId, -1);
        const RVDocument &page = f.form->SRichViewEdit->document();
        QVERIFY(page.itemCount() > 0);
        QCOMPARE(page.itemText(0), heading);
        // The heading is the first item, at text style 2; every tagged link below it uses style 4.
        QCOMPARE(page.item(0)->textStyle, 2);
        QStringList tags;
        for (int i = 1; i < page.itemCount(); ++i) {
            // Every bullet on the page uses the document glyph.
            if (page.item(i)->kind == RVItemKind::Bullet)
                QCOMPARE(page.item(i)->imageIndex, int(Glyphs::Document));
            if (!page.itemTag(i).isEmpty()) {
                QCOMPARE(page.item(i)->textStyle, 4);
                // section(':', 1) takes only the second field, so the tag must be "1:" followed by
                // text with no further colon. For example, "1:12\\Name" passes, while "1:12:x"
                // fails because it rebuilds as "1:12".
                QCOMPARE(page.itemTag(i), QString("1:%1").arg(page.itemTag(i).section(':', 1)));
                // Each tag ends with a backslash and the link's own text.
                QVERIFY(page.itemTag(i).endsWith("\\" + page.itemText(i)));
                tags.append(page.itemTag(i));
            }
        }
        QCOMPARE(tags.size(), rows);
        if (button == 2 && update == 2)
            QVERIFY(tags.first().startsWith(QString("1:%1\\").arg(deletedDoc)));
    }
};

QTEST_MAIN(TstSetUp)
#include "tst_setup.moc"

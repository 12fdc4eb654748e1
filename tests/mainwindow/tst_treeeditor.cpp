// The tree editor on the demo tree: top level "Zákony" (5 children: the
// folders "Novely zákonů" with 4 items and "Prováděcí předpisy" with 3, then 3
// documents), "Vyhlášky" (4), "Metodické pokyny" (5: 2 folders, 3 documents),
// "Formuláře" (3 documents).
#include "app/Units.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/EditTreeUnit.h"
#include "platform/Dialogs.h"
#include "platform/VelmarError.h"
#include "store/TreeEdit.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/WhenModal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Answers every message box with Answer and records its texts.
struct ScriptedBoxes {
    // Every question's text, in the order asked; tests compare either the whole list or only its
    // last entry.
    QStringList texts;
    // The answerer captures this, so the object must outlive every box asked while it is
    // installed; a test keeps it on the stack for the rest of its body.
    explicit ScriptedBoxes(Dialogs::Answer answer)
    {
        // Each message box is answered at once with the same answer, so no box is shown and the
        // test never blocks.
        Dialogs::setAnswerer([this, answer](const Dialogs::Request &r) {
            texts.append(r.text);
            return answer;
        });
    }
    // Clearing the answerer gives Dialogs its real boxes back and drops the captured this before
    // the object dies; cleanup() does the same after each test.
    ~ScriptedBoxes() { Dialogs::setAnswerer({}); }
};

// Member order matters: f is built first because form takes the fixture's main window as its
// parent, and members are destroyed in reverse, so form goes before the fixture.
struct Editor {
    MainWindowFixture f;
    TTreeForm form{f.form.get()};

    // These three calls fill the document boxes, read the top level and set the English texts; the
    // tests rely on all three having run before their first step.
    Editor()
    {
        form.FillDocList();
        form.RefreshTree();
        form.ChangeLang();
    }
    TDocTreeModel *model() const { return form.VirtualStringTree1->treeModel(); }

    // The node reached by captions from the top level.
    QModelIndex node(const QStringList &path) const
    {
        // An invalid index stands for the top level, so an empty path yields it unchanged. For
        // {"Zákony", "Novely zákonů"}, the walk finds "Zákony" at top-level row 0, then "Novely
        // zákonů" at row 0 beneath it.
        QModelIndex at;
        for (const QString &caption : path) {
            QModelIndex found;
            // The scan stops at the first match, so if two siblings share a caption, the upper one
            // is chosen.
            for (int r = 0; r < model()->rowCount(at) && !found.isValid(); ++r)
                if (model()->NodeData(model()->index(r, 0, at))->fText == caption)
                    found = model()->index(r, 0, at);
            // A caption with no matching child ends the walk with an invalid index instead of a
            // partial path.
            if (!found.isValid())
                return {};
            at = found;
        }
        return at;
    }
    // Making the row current is what the form reacts to: its name and document fields follow the
    // current item.
    void select(const QModelIndex &index) const
    {
        form.VirtualStringTree1->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The fID is the node's STROM row id, which is also what its children store in IDPREDKA; the
    // top level's parent id is 0.
    int idOf(const QStringList &path) const { return model()->NodeData(node(path))->fID; }

    // Captions of ParentID's children by position.
    QStringList childrenInDb(int parentId) const
    {
        // Ordering by PORADI makes list index i the item at position i+1.
        DbQuery q(f.data->ZConnection1);
        q.setSql("select NAZEV from STROM where IDPREDKA = :P order by PORADI").bind("P", parentId);
        QStringList names;
        for (q.open(); !q.eof(); q.next())
            names.append(q.asString("NAZEV"));
        return names;
    }
    // Every parent's children sit at positions 1..n.
    bool positionsAreOneToN() const
    {
        // A parent is counted as bad unless its positions start at 1, the largest equals the
        // count, and none repeat. Positions 1,2,4 fail because 4 ≠ 3; positions 1,1,3 fail because
        // only 2 are distinct out of 3.
        return f.queryInt("select count(*) as N from (select IDPREDKA from STROM group by IDPREDKA "
                          "having min(PORADI) <> 1 or max(PORADI) <> count(*) or count(distinct PORADI) <> count(*))")
            == 0;
    }
    // Every STROM row, ordered by id and joined by "|", so two equal snapshots mean no row was
    // added, removed or changed, ids included.
    QString snapshot() const
    {
        DbQuery q(f.data->ZConnection1);
        q.setSql("select IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV from STROM order by IDSTROM");
        QString all;
        for (q.open(); !q.eof(); q.next())
            all += QStringLiteral("%1|%2|%3|%4|%5\n")
                       .arg(q.asInt("IDSTROM"))
                       .arg(q.asInt("IDPREDKA"))
                       .arg(q.asInt("PORADI"))
                       .arg(q.asInt("IDDOKUMENTY"))
                       .arg(q.asString("NAZEV"));
        return all;
    }
    // The nodes the view has read agree with the database, position by position.
    void verifyViewMatchesDb(const QModelIndex &parent = {}, int parentId = 0) const
    {
        // Compares one level at a time, starting from parent id 0 at the top level, then recurses
        // only into rows the model says have children.
        const QStringList names = childrenInDb(parentId);
        QStringList shown;
        for (int r = 0; r < model()->rowCount(parent); ++r)
            shown.append(model()->NodeData(model()->index(r, 0, parent))->fText);
        QCOMPARE(shown, names);
        for (int r = 0; r < model()->rowCount(parent); ++r) {
            const QModelIndex child = model()->index(r, 0, parent);
            // The child's fID is its STROM id, so it becomes the IDPREDKA for the next level's
            // query.
            if (model()->hasChildren(child))
                verifyViewMatchesDb(child, model()->NodeData(child)->fID);
        }
    }
};

} // namespace

// Each slot builds its own Editor or fixture, so the tree edits made by one slot don't carry into
// the next.
class TstTreeEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    // Runs after every slot, including failed ones, so a later slot always starts with the real
    // boxes.
    void cleanup() { Dialogs::setAnswerer({}); }

    // The demo tree has four top-level rows, and the editor adds no rows beyond them.
    void opensWithTheTopLevelOnly()
    {
        Editor e;
        QCOMPARE(e.model()->rowCount(), 4); // no favourites or history roots
        QVERIFY(!e.model()->FavoritesRoot().isValid());
        QCOMPARE(e.form.windowTitle(), QStringLiteral("Tree Editor"));
        QCOMPARE(e.form.AddSpeedButton->text(), QStringLiteral("Add"));
        QCOMPARE(e.form.UpSpeedButton->toolTip(), QStringLiteral("Move an item in tree up"));
        QCOMPARE(e.form.CloseButton->text(), QStringLiteral("Close"));
        QVERIFY(e.form.DocComboBox->findText("DOC-OLD") < 0); // deleted documents are not offered
        QCOMPARE(e.form.IDComboBox->findText("0"), -1);        // nor the template page
    }

    // Switching to Czech and calling ChangeLang again shows that every text is set anew, not only
    // when the form is built.
    void everyControlHasItsText()
    {
        Editor e;
        SetCurrentLanguage(QStringLiteral("Czech"));
        e.form.ChangeLang();
        QCOMPARE(e.form.windowTitle(), QStringLiteral("Editor stromu"));
        QCOMPARE(e.form.DelSpeedButton->text(), QStringLiteral("Odebrat"));
        QCOMPARE(e.form.RightSpeedButton->toolTip(), QStringLiteral("Posunout položku ve stromu doprava"));
        QCOMPARE(e.form.FindLabel->text(), QStringLiteral("Hledat ve stromu"));
        for (QToolButton *button : e.form.findChildren<QToolButton *>())
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->text()));
        for (QLabel *label : e.form.findChildren<QLabel *>())
            QVERIFY(!label->text().isEmpty());
        // Later slots compare English texts, so the language is switched back.
        SetCurrentLanguage(QStringLiteral("English (US)"));
    }

    // poradi is the new item's expected position, one past the parent's current count: "Zákony"
    // has 5 children, so 6; the top level and "Vyhlášky" have 4, so 5; an item with no children
    // gives 1.
    void addKeepsPositions_data()
    {
        QTest::addColumn<QStringList>("parent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("poradi");
        QTest::newRow("under a leaf") << QStringList{"Formuláře", "Plná moc"} << "Příloha" << 1;
        QTest::newRow("end of a level") << QStringList{"Zákony"} << "Nový zákon" << 6;
        QTest::newRow("top level") << QStringList{} << "Nová složka" << 5;
        QTest::newRow("a quote") << QStringList{"Vyhlášky"} << "Vyhláška 'o psech'" << 5;
        QTest::newRow("empty name") << QStringList{"Vyhlášky"} << "" << 5;
    }
    void addKeepsPositions()
    {
        QFETCH(QStringList, parent);
        QFETCH(QString, name);
        QFETCH(int, poradi);
        Editor e;
        // An empty path gives an invalid index and selects nothing, which makes Add put the new
        // item at the end of the top level.
        const QModelIndex p = e.node(parent);
        if (!parent.isEmpty())
            e.select(p);
        e.form.DocComboBox->setCurrentIndex(-1); // focusing picked the item's own document
        const int parentId = parent.isEmpty() ? 0 : e.idOf(parent);
        e.form.TreeEdit->setText(name);
        e.form.AddSpeedButtonClick();
        // QStringList::value returns an empty string when the index is out of range, so for the
        // empty-name row it is the size check that proves a row was added.
        QCOMPARE(e.childrenInDb(parentId).value(poradi - 1), name);
        QCOMPARE(e.childrenInDb(parentId).size(), poradi);
        // With no document picked, the new row's IDDOKUMENTY is 0.
        QCOMPARE(e.f.queryInt(QStringLiteral("select IDDOKUMENTY as N from STROM where IDPREDKA = %1 and PORADI = %2")
                                  .arg(parentId)
                                  .arg(poradi)),
                 0); // no document picked
        QVERIFY(e.positionsAreOneToN());
        e.verifyViewMatchesDb();
    }

    void addStoresThePickedDocument()
    {
        Editor e;
        // Nothing is selected, so the linked item goes to the end of the top level, where node()
        // finds it by caption.
        e.form.DocComboBox->setCurrentIndex(e.form.DocComboBox->findText("DOC003"));
        e.form.TreeEdit->setText("Odkaz");
        e.form.AddSpeedButtonClick();
        QCOMPARE(e.f.queryInt("select IDDOKUMENTY as N from STROM where NAZEV = 'Odkaz'"), 3);
        const QModelIndex added = e.node({"Odkaz"});
        QCOMPARE(TDocTreeModel::ImageIndex(*e.model()->NodeData(added)), 5);
    }

    void typedOverDocumentBoxMeansNoDocument()
    {
        Editor e;
        e.form.DocComboBox->setCurrentIndex(e.form.DocComboBox->findText("DOC003"));
        // Typing over the box leaves text that matches no document, so the earlier pick no longer
        // counts.
        e.form.DocComboBox->setEditText("DOC");
        QCOMPARE(e.form.ChosenDocID(), 0);
    }

    // Each row targets an edge case: there is no previous sibling, no next sibling, no parent to
    // leave, no sibling to move under, or no item at all.
    void movesAtTheEndsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("move");
        QTest::newRow("up on a first child") << QStringList{"Zákony", "Novely zákonů"} << "up";
        QTest::newRow("down on a last child") << QStringList{"Formuláře", "Plná moc"} << "down";
        QTest::newRow("left on the top level") << QStringList{"Vyhlášky"} << "left";
        QTest::newRow("right on a first child") << QStringList{"Zákony"} << "right";
        QTest::newRow("nothing selected") << QStringList{} << "up";
    }
    void movesAtTheEndsChangeNothing()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, move);
        Editor e;
        if (!path.isEmpty())
            e.select(e.node(path));
        // The snapshot covers every row, so even a renumbering that leaves the order intact would
        // show up.
        const QString before = e.snapshot();
        if (move == "up")
            e.form.UpSpeedButtonClick();
        else if (move == "down")
            e.form.DownSpeedButtonClick();
        else if (move == "left")
            e.form.LeftSpeedButtonClick();
        else
            e.form.RightSpeedButtonClick();
        QCOMPARE(e.snapshot(), before);
        e.verifyViewMatchesDb();
    }

    // The "Zákony" children start as Novely zákonů, Prováděcí předpisy, Zákon o archivnictví,
    // Zákon o správním řízení, Zákon o ochraně osobních údajů.
    void upAndDownSwapNeighbours()
    {
        Editor e;
        const int zakony = e.idOf({"Zákony"});
        e.select(e.node({"Zákony", "Zákon o správním řízení"}));
        // The first Up swaps position 4 with 3, and the second swaps 3 with 2; the second works
        // only because the moved item stays current after the first.
        e.form.UpSpeedButtonClick();
        e.form.UpSpeedButtonClick();
        QCOMPARE(e.childrenInDb(zakony),
                 QStringList({"Novely zákonů", "Zákon o správním řízení", "Prováděcí předpisy",
                              "Zákon o archivnictví", "Zákon o ochraně osobních údajů"}));
        e.form.DownSpeedButtonClick(); // the moved item stays selected
        QCOMPARE(e.childrenInDb(zakony).value(2), QStringLiteral("Zákon o správním řízení"));
        QVERIFY(e.positionsAreOneToN());
        e.verifyViewMatchesDb();
    }

    // The item leaves position 2 of 5 under its parent and lands directly after that parent, at
    // top-level position 4, so "Formuláře" shifts from 4 to 5.
    void leftMovesBelowTheParent()
    {
        Editor e;
        const QStringList parent{"Metodické pokyny"}; // position 3 of 4
        const int parentId = e.idOf(parent);
        e.select(e.node({"Metodické pokyny", "Pokyny pro kraje"})); // position 2 of 5
        e.form.LeftSpeedButtonClick();
        QCOMPARE(e.childrenInDb(0), QStringList({"Zákony", "Vyhlášky", "Metodické pokyny", "Pokyny pro kraje",
                                                 "Formuláře"}));
        // The three items that followed it each move up one place, keeping the parent's positions
        // at 1..4.
        QCOMPARE(e.childrenInDb(parentId),
                 QStringList({"Pokyny pro obce", "Pokyn ke spisové službě", "Pokyn k ochraně údajů",
                              "Pokyn ke kontrole"}));
        QVERIFY(e.positionsAreOneToN());
        e.verifyViewMatchesDb();
        // Its children went with it.
        QCOMPARE(e.model()->rowCount(e.node({"Pokyny pro kraje"})), 3);
    }

    void rightMovesUnderThePreviousSibling_data()
    {
        QTest::addColumn<bool>("siblingExpanded");
        QTest::newRow("sibling collapsed") << false;
        QTest::newRow("sibling expanded") << true;
    }
    // "Zákon o archivnictví" sits at position 3, so its previous sibling is "Prováděcí předpisy"
    // at 2; the item is appended there as the fourth child, and the two items after it in "Zákony"
    // move up.
    void rightMovesUnderThePreviousSibling()
    {
        QFETCH(bool, siblingExpanded);
        Editor e;
        const int zakony = e.idOf({"Zákony"});
        const QModelIndex sibling = e.node({"Zákony", "Prováděcí předpisy"}); // 3 children
        // When the sibling is expanded, its child rows are in the view before the move, so the
        // view must add the appended row there as well.
        if (siblingExpanded)
            e.form.VirtualStringTree1->expand(sibling);
        const int siblingId = e.model()->NodeData(sibling)->fID;
        e.select(e.node({"Zákony", "Zákon o archivnictví"})); // position 3
        e.form.RightSpeedButtonClick();
        QCOMPARE(e.childrenInDb(zakony),
                 QStringList({"Novely zákonů", "Prováděcí předpisy", "Zákon o správním řízení",
                              "Zákon o ochraně osobních údajů"}));
        QCOMPARE(e.childrenInDb(siblingId).size(), 4);
        QCOMPARE(e.childrenInDb(siblingId).last(), QStringLiteral("Zákon o archivnictví"));
        QVERIFY(e.positionsAreOneToN());
        e.verifyViewMatchesDb();
    }

    // The snapshot is equal only if moving back restores the same position numbers and keeps the
    // same row id, which means the move updates the row instead of inserting a new one.
    void rightIntoALeafThenLeftBack()
    {
        Editor e;
        const QString before = e.snapshot();
        e.select(e.node({"Formuláře", "Oznámení změny"}));
        e.form.RightSpeedButtonClick(); // under "Žádost o vydání rozhodnutí", which had no children
        QCOMPARE(e.childrenInDb(e.idOf({"Formuláře", "Žádost o vydání rozhodnutí"})),
                 QStringList({"Oznámení změny"}));
        e.verifyViewMatchesDb();
        e.select(e.node({"Formuláře", "Žádost o vydání rozhodnutí", "Oznámení změny"}));
        e.form.LeftSpeedButtonClick();
        QCOMPARE(e.snapshot(), before);
        e.verifyViewMatchesDb();
    }

    // Expanding the folder first puts its four rows in the view, so the row count afterwards shows
    // that the view dropped the deleted one as well.
    void deleteClosesTheGap()
    {
        Editor e;
        const QStringList folder{"Zákony", "Novely zákonů"};
        const int folderId = e.idOf(folder);
        e.form.VirtualStringTree1->expand(e.node(folder));
        e.select(e.node({"Zákony", "Novely zákonů", "Novely zákonů – část 2"})); // position 2 of 4
        // Yes confirms the delete, and the recorded texts show exactly one question was asked.
        ScriptedBoxes boxes(Dialogs::Answer::Yes);
        e.form.DelSpeedButtonClick();
        QCOMPARE(boxes.texts, QStringList{"Opravdu odstranit"});
        QCOMPARE(e.childrenInDb(folderId), QStringList({"Novely zákonů – část 1", "Novely zákonů – část 3",
                                                        "Zákon o archivnictví (odkaz)"}));
        QCOMPARE(e.model()->rowCount(e.node(folder)), 3);
        // The document stays.
        QCOMPARE(e.f.queryInt("select count(*) as N from DOKUMENTY where FILENAME = 'DOC002'"), 1);
        QVERIFY(e.positionsAreOneToN());
        e.verifyViewMatchesDb();
    }

    // The new item "Prázdná" ends up at top-level position 5, so deleting it tests removal at the
    // last position of a level that has no parent row.
    void deleteAtTheTopLevel()
    {
        Editor e;
        e.form.TreeEdit->setText("Prázdná");
        e.form.AddSpeedButtonClick(); // nothing selected: at the end of the top level
        e.select(e.node({"Vyhlášky"}));
        ScriptedBoxes boxes(Dialogs::Answer::Yes);
        e.form.DelSpeedButtonClick(); // has children: refused
        QCOMPARE(boxes.texts.last(), QStringLiteral("Nelze odstranit, položka má pod sebou další větvení"));
        e.select(e.node({"Prázdná"}));
        e.form.DelSpeedButtonClick();
        QCOMPARE(e.childrenInDb(0).size(), 4);
        QVERIFY(e.positionsAreOneToN());
        e.verifyViewMatchesDb();
        e.select(e.node({"Formuláře"}));
        e.form.DelSpeedButtonClick(); // has children: refused
        QCOMPARE(boxes.texts.last(), QStringLiteral("Nelze odstranit, položka má pod sebou další větvení"));
        QCOMPARE(e.childrenInDb(0).size(), 4);
    }

    // The trigger rejects any update that changes IDPREDKA, so the move throws partway through,
    // and an equal snapshot shows that the statements before the failure were undone too.
    void aMoveThatFailsHalfwayChangesNothing()
    {
        Editor e;
        // The third statement of a move out (the new parent) fails.
        execSql(e.f.data->ZConnection1, "CREATE EXCEPTION E_NO_MOVE 'no move'");
        execSql(e.f.data->ZConnection1, "CREATE TRIGGER T_NO_MOVE FOR STROM BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.IDPREDKA <> OLD.IDPREDKA) THEN EXCEPTION E_NO_MOVE; END");
        const QString before = e.snapshot();
        const int parent = e.idOf({"Metodické pokyny"});
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 MoveTreeItemOut(e.idOf({"Metodické pokyny", "Pokyny pro kraje"}), parent, 0));
        QCOMPARE(e.snapshot(), before);
    }

    // An id the demo tree doesn't contain: the delete must neither throw nor renumber the
    // remaining rows.
    void deletingARowThatIsGoneChangesNothing()
    {
        Editor e;
        const QString before = e.snapshot();
        DeleteTreeItem(99999);
        QCOMPARE(e.snapshot(), before);
    }

    void deleteAnsweredNoChangesNothing()
    {
        Editor e;
        e.select(e.node({"Formuláře", "Plná moc"}));
        const QString before = e.snapshot();
        // No is the only answer given, so the test also confirms the view still shows all three
        // children.
        ScriptedBoxes boxes(Dialogs::Answer::No);
        e.form.DelSpeedButtonClick();
        QCOMPARE(boxes.texts, QStringList{"Opravdu odstranit"});
        QCOMPARE(e.snapshot(), before);
        QCOMPARE(e.model()->rowCount(e.node({"Formuláře"})), 3);
    }

    void applyRenamesWithAQuote()
    {
        Editor e;
        e.select(e.node({"Formuláře", "Plná moc"}));
        const int docBefore = e.form.ChosenDocID();
        QVERIFY(docBefore > 0);
        // Selecting a folder leaves the document box on its previous row, so Apply writes that
        // document into the folder's row; the IDDOKUMENTY check below asserts exactly that.
        e.select(e.node({"Formuláře"})); // a folder: no document in the list, the box keeps its row
        QCOMPARE(e.form.ChosenDocID(), docBefore);
        QCOMPARE(e.form.TreeEdit->text(), QStringLiteral("Formuláře"));
        e.form.TreeEdit->setText("Formuláře 'vzory'");
        e.form.ApplySpeedButtonClick();
        // "Formuláře" is at top-level position 4, which is index 3; the quote in the new name is
        // stored exactly as typed.
        QCOMPARE(e.childrenInDb(0).value(3), QStringLiteral("Formuláře 'vzory'"));
        QCOMPARE(e.f.queryInt(QStringLiteral("select IDDOKUMENTY as N from STROM where PORADI = 4 and IDPREDKA = 0")),
                 docBefore);
        QCOMPARE(e.model()->NodeData(e.model()->index(3, 0))->fText, QStringLiteral("Formuláře 'vzory'"));
    }

    void refreshReadsTheTopLevelAgain()
    {
        Editor e;
        DbQuery q(e.f.data->ZConnection1);
        // The rename is made in the database behind the view's back, so the new name can only come
        // from the refresh reading it again.
        q.setSql("update STROM set NAZEV = 'Jiné' where IDPREDKA = 0 and PORADI = 1").exec();
        e.form.RefreshTreeSpeedButtonClick();
        QCOMPARE(e.model()->rowCount(), 4);
        QCOMPARE(e.model()->NodeData(e.model()->index(0, 0))->fText, QStringLiteral("Jiné"));
    }

    void searchSelectsInTheEditorsTree()
    {
        Editor e;
        e.form.SearchTreeEdit->setText("Plná");
        e.form.FindSpeedButtonClick();
        const QModelIndex found = e.form.SelectedNode();
        QVERIFY(found.isValid());
        QCOMPARE(e.model()->NodeData(found)->fText, QStringLiteral("Plná moc"));
    }

    // The hit becomes the current item and the fields follow it; Apply renames
    // the item whose name is shown, not the one current before the search.
    void aSearchHitIsWhatApplyWrites()
    {
        Editor e;
        e.select(e.node({"Formuláře"})); // the search looks below the current item
        QCOMPARE(e.form.TreeEdit->text(), QStringLiteral("Formuláře"));
        e.form.SearchTreeEdit->setText("Plná");
        e.form.FindSpeedButtonClick();
        const QModelIndex hit = e.node({"Formuláře", "Plná moc"});
        QCOMPARE(e.form.VirtualStringTree1->currentIndex(), hit);
        QCOMPARE(e.form.TreeEdit->text(), QStringLiteral("Plná moc"));
        e.form.TreeEdit->setText("Plná moc (vzor)");
        e.form.ApplySpeedButtonClick();
        QCOMPARE(e.model()->NodeData(hit)->fText, QStringLiteral("Plná moc (vzor)"));
        // Exactly one row keeps the old folder name and exactly one has the new name, so Apply
        // changed only the search hit.
        QCOMPARE(e.f.queryInt("select count(*) as N from STROM where NAZEV = 'Formuláře'"), 1);
        QCOMPARE(e.f.queryInt("select count(*) as N from STROM where NAZEV = 'Plná moc (vzor)'"), 1);
    }

    void enterInTheSearchBoxSearches()
    {
        Editor e;
        e.form.show();
        e.form.SearchTreeEdit->setText("Plná");
        e.form.SearchTreeEdit->setFocus();
        QTest::keyClick(e.form.SearchTreeEdit, Qt::Key_Return);
        // Return in the search box must not trigger the dialog's default button; the form still
        // being visible shows the dialog stayed open.
        QVERIFY(e.form.isVisible()); // not taken for the close button
        QVERIFY(e.form.SelectedNode().isValid());
        QCOMPARE(e.model()->NodeData(e.form.SelectedNode())->fText, QStringLiteral("Plná moc"));
    }

    void closingReturnsFalse_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("close button") << true;
        QTest::newRow("close box") << false;
    }
    void closingReturnsFalse()
    {
        QFETCH(bool, byButton);
        MainWindowFixture f;
        RightsLevel = 1;
        QString title;
        // whenModal runs once the editor is open as a modal dialog; it records the title and then
        // closes the dialog either with the Close button or as the close box does.
        whenModal([&](QDialog *dialog) {
            auto *form = qobject_cast<TTreeForm *>(dialog);
            title = dialog->windowTitle();
            if (form && byButton)
                form->CloseButton->click();
            else
                dialog->reject();
        });
        QVERIFY(!ShowTreeEditor(f.form.get()));
        QCOMPARE(title, QStringLiteral("Tree Editor"));
        // The global TreeForm is cleared once the editor closes.
        QCOMPARE(TreeForm, nullptr);
    }

    void theActionOpensTheEditor()
    {
        MainWindowFixture f;
        bool opened = false;
        whenModal([&](QDialog *dialog) {
            // While the editor is open, the global TreeForm points at the dialog being shown.
            opened = qobject_cast<TTreeForm *>(dialog) != nullptr && TreeForm == dialog;
            dialog->reject();
        });
        f.form->TreeEditorActionExecute();
        QVERIFY(opened);
    }
};

// Builds the application object and runs each private slot in order, with cleanup() after every
// one.
QTEST_MAIN(TstTreeEditor)
#include "tst_treeeditor.moc"

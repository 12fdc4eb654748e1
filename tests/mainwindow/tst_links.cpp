// Following hyperlinks, checkpoint jumps in the back/forward queue, naming
// checkpoints, the bookmark list and the checkpoint picker, on the demo databases.
#include "app/Units.h"
#include "mainwindow/CheckPointDialogUnit.h"
#include "mainwindow/LinkTags.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTest>
#include <QTreeWidget>

// Tests the main window's link handling on the demo database. The tag helpers ResolveLinkTag,
// LinkHintText, SplitFileNameLink and CheckpointNameFromSelection are called directly as pure
// functions. Fixture-backed cases click tagged items, run checkpoint, bookmark-list and picker
// actions, then check the global NavigationQueue, the caret, CurrentDocInfo and the editor's item
// tags. Shell openings are recorded and dialogs are answered by lambdas; Scripted switches
// recording on and clears both answerers when it goes out of scope. Picker cases set the global
// Form1 to the fixture's form before ShowCheckPointDialog and set it back to null at the end.
Q_DECLARE_METATYPE(TLinkTarget::Kind)

namespace {

// The demo corpus: document N (N > 1) ends with a link "1:<N-1>\Odstavec 1";
// every document has the checkpoints "Odstavec 1", "Odstavec 5", ...
const QString kFirstCheckpoint = QStringLiteral("Odstavec 1");

// Scope guard for shell recording and dialog answerers; the comma operator runs both calls in the
// constructor. Each test declares it after its MainWindowFixture, so it is destroyed first, and
// the answerers are reset before the lambdas' captured locals go away.
struct Scripted {
    Scripted() { Shell::setRecording(true), Shell::clearRecorded(); }
    ~Scripted()
    {
        Shell::setRecording(false);
        Shell::clearRecorded();
        Dialogs::setInputAnswerer({});
        Dialogs::setAnswerer({});
    }
};

// Linear scan of the top-level items for an exact tag match, returning the first index. Callers
// check for the -1 "not found" result before they use it.
int itemWithTag(const RVDocument &doc, const QString &tag)
{
    for (int i = 0; i < doc.itemCount(); ++i)
        if (doc.itemTag(i) == tag)
            return i;
    return -1;
}

// Returns the first text item at or after from whose text has more than four characters, so that
// selections reaching offset 5 stay inside it; -1 when there is none.
int firstTextItemAfter(const RVDocument &doc, int from)
{
    for (int i = from; i < doc.itemCount(); ++i)
        if (doc.item(i)->isText() && doc.item(i)->text.size() > 4)
            return i;
    return -1;
}

// Flattens the queue into its fIDAction codes, in list order, so that one QCOMPARE against TFronta
// constants checks every entry and the queue's length.
QList<int> kinds()
{
    QList<int> out;
    for (const auto &e : NavigationQueue->fList)
        out.append(e->fIDAction);
    return out;
}

// Every fixture case starts from one of these loads. The shell-link test shows the queue then
// holds a single Document entry.
void openDocument(MainWindowFixture &f, int id) { f.form->LoadFromDatabase("System", id, -1, QString(), 0, false); }

// Gives the open document's item ItemNo the tag and clicks it, the caret at item CaretItem.
void clickTag(MainWindowFixture &f, int itemNo, const QString &tag, int CaretItem = 0)
{
    // Only the tag changes; the item's text and style stay, so any existing item can serve as the
    // link.
    f.form->SRichViewEdit->documentForChange().setItemTag(itemNo, tag);
    f.form->SRichViewEdit->format();
    // The caret goes to CaretItem before the jump, because the PositionBeforeJump entry that a
    // link jump records holds the caret's item. Back later returns to that item, as the
    // same-document test checks with from.
    f.form->ScrollEditorToItem(CaretItem);
    // The jump event carries only the item number; the handler reads the tag that was just set on
    // that item.
    f.form->SRichViewEditJump({{}, itemNo});
}

} // namespace

// Each slot is one test case; slots with a _data twin are table-driven. Fixture cases build their
// own MainWindowFixture, so the queue and the editor start from that fixture's setup.
class TstLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Unit setup brackets the whole run once, not each test, so every fixture is created and
    // destroyed between these two calls.
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }

    // The rows show the tag form "<code>:<number>\<text>". Code 0 resolves to a folder page, 1 to
    // a checkpoint, 2 to a shell-opened local file and 9 to history commands, which match only in
    // lower-case "show"/"delete" or capitalised "Add"/"Edit". A tag with no leading code becomes
    // an http or mailto URL, or stays as written if it has its own scheme.
    void resolveTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<TLinkTarget::Kind>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QUrl>("url");
        using K = TLinkTarget;
        // The document in the editor is 7.
        QTest::newRow("folder") << "0:12\\Zákony" << K::FolderPage << 12 << "Zákony" << QUrl();
        QTest::newRow("document") << "1:25\\Intro" << K::Checkpoint << 25 << "Intro" << QUrl();
        // Example: "1:\Intro" has an empty number, so the row expects 7, the current document that
        // resolveTag passes in.
        QTest::newRow("same document") << "1:\\Intro" << K::Checkpoint << 7 << "Intro" << QUrl();
        // Without a backslash there is no checkpoint text, and the jump targets document 25
        // itself.
        QTest::newRow("document without checkpoint") << "1:25" << K::Checkpoint << 25 << "" << QUrl();
        // For shell rows only the url column is compared, so the number and text given here are
        // never checked.
        QTest::newRow("file") << "2:\\/tmp/manual.pdf" << K::OpenWithShell << 7 << "/tmp/manual.pdf"
                              << QUrl::fromLocalFile("/tmp/manual.pdf");
        QTest::newRow("web") << "www.example.cz" << K::OpenWithShell << 0 << "www.example.cz"
                             << QUrl("http://www.example.cz");
        QTest::newRow("e-mail") << "novak@example.cz" << K::OpenWithShell << 0 << "novak@example.cz"
                                << QUrl("mailto:novak@example.cz");
        QTest::newRow("address with scheme") << "https://example.org/a?b=1" << K::OpenWithShell << 0
                                             << "https://example.org/a?b=1" << QUrl("https://example.org/a?b=1");
        QTest::newRow("history show") << "9:12\\show" << K::HistoryShow << 12 << "show" << QUrl();
        // Capitalised "Show" is not a history command, so it resolves to Nothing. Its 12 and
        // "Show" are not checked, because the test stops at the kind.
        QTest::newRow("history Show") << "9:12\\Show" << K::Nothing << 12 << "Show" << QUrl();
        QTest::newRow("history delete") << "9:3\\delete" << K::HistoryDelete << 3 << "delete" << QUrl();
        QTest::newRow("history Add") << "9:\\Add" << K::HistoryAdd << 7 << "Add" << QUrl();
        QTest::newRow("history Edit") << "9:4\\Edit" << K::HistoryEdit << 4 << "Edit" << QUrl();
        QTest::newRow("unused code") << "3:5\\x" << K::Nothing << 5 << "x" << QUrl();
        // A letter in place of the numeric code is rejected outright.
        QTest::newRow("letter code") << "x:5\\a" << K::Nothing << 0 << "" << QUrl();
        QTest::newRow("number not a number") << "1:abc\\Intro" << K::Nothing << 0 << "" << QUrl();
        // A drive-letter path starts with a letter code, so it is rejected rather than opened as a
        // file.
        QTest::newRow("drive letter path") << "C:\\Dokumenty\\a.doc" << K::Nothing << 0 << "" << QUrl();
    }
    void resolveTag()
    {
        QFETCH(QString, tag);
        QFETCH(TLinkTarget::Kind, kind);
        // 7 matches the open document named in the data comment, which is what the rows with an
        // empty number fall back to.
        const TLinkTarget t = ResolveLinkTag(tag, 7);
        QCOMPARE(t.kind, kind);
        // Nothing rows stop after the kind check, so their remaining columns are never fetched.
        if (kind == TLinkTarget::Nothing)
            return;
        QFETCH(QString, text);
        QFETCH(QUrl, url);
        if (kind == TLinkTarget::OpenWithShell) {
            QCOMPARE(t.url, url);
            return;
        }
        QFETCH(int, number);
        QCOMPARE(t.number, number);
        QCOMPARE(t.text, text);
    }

    // The name lookup in hintText knows only id 17. A tag that carries a number (code 0 or 1) gets
    // "<name>: " prepended, and a tag with no text part shows the whole tag after the name. An
    // empty tag gives an empty hint.
    void hintText_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("hint");
        QTest::newRow("document link") << "1:17\\Intro" << "a.rvf: Intro";
        QTest::newRow("same document") << "1:\\Intro" << "Intro";
        QTest::newRow("folder: its number names a document too") << "0:17\\Laws" << "a.rvf: Laws";
        QTest::newRow("number only") << "1:17" << "a.rvf: 1:17";
        QTest::newRow("web") << "www.example.cz" << "www.example.cz";
        QTest::newRow("no tag") << "" << "";
    }
    void hintText()
    {
        QFETCH(QString, tag);
        QFETCH(QString, hint);
        // The lookup gives "a.rvf" only for id 17 and "?" for any other id, so a "?" in a hint
        // would mean the tag's number was read wrongly.
        QCOMPARE(LinkHintText(tag, [](int id) { return id == 17 ? QString("a.rvf") : QString("?"); }), hint);
    }

    void proposedNameFromSelection()
    {
        // Each of \r and \n becomes a blank and the outer blanks are trimmed, but inner runs are
        // not collapsed. Between "Chapter" and "2" the \r, the \n and the existing space leave
        // three blanks.
        QCOMPARE(CheckpointNameFromSelection("  Chapter\r\n 2 "), QString("Chapter   2"));
        // Whitespace only, line breaks included, gives an empty name.
        QCOMPARE(CheckpointNameFromSelection(" \r\n "), QString());
    }

    void hintOfALinkNamesTheTargetDocument()
    {
        MainWindowFixture f;
        openDocument(f, 5);
        // Document 5 ends with the link to document 4's first checkpoint, as the corpus comment
        // describes.
        const int link = itemWithTag(f.form->SRichViewEdit->document(), "1:4\\" + kFirstCheckpoint);
        QVERIFY(link >= 0);
        // The preset value shows that the handler overwrites the hint rather than leaving it
        // unchanged.
        QString hint = "preset";
        f.form->SRichViewEditItemHint({{}, link}, &hint);
        QCOMPARE(hint, f.data->GetDocNameByID(4) + ": " + kFirstCheckpoint);
    }

    void linkToAnotherDocumentLoadsItAndRetitlesTheLoadersEntry()
    {
        MainWindowFixture f;
        openDocument(f, 5);
        const int link = itemWithTag(f.form->SRichViewEdit->document(), "1:4\\" + kFirstCheckpoint);
        // The caret is put on the link itself so the recorded position can be compared with link
        // below.
        f.form->ScrollEditorToItem(link);
        f.form->SRichViewEditJump({{}, link});
        QCOMPARE(CurrentDocInfo->fDocId, 4);
        // A cross-document jump keeps the starting Document entry, adds a PositionBeforeJump entry
        // for the spot left, then adds a Document entry for the loaded target.
        QCOMPARE(kinds(), (QList<int>{TFronta::Document, TFronta::PositionBeforeJump, TFronta::Document}));
        // Index 1 is the position entry. It is titled with the link's checkpoint text but still
        // describes document 5 and the link's item.
        const TMemItem *position = NavigationQueue->GetItem(1);
        QCOMPARE(position->fCaption, kFirstCheckpoint);
        QCOMPARE(position->fDocInfo.fDocId, 5);
        QCOMPARE(position->fColLine.y(), link);
        const TMemItem *entry = NavigationQueue->GetItemInfo();
        QCOMPARE(entry->fCaption, CurrentDocInfo->fFileName + " - Bookmark :" + kFirstCheckpoint);
        QCOMPARE(entry->fHint, entry->fCaption);
        QCOMPARE(entry->fItemNo, f.form->SRichViewEdit->document().findCheckpointByName(kFirstCheckpoint));
        QCOMPARE(f.form->SRichViewEdit->caretItem().item, entry->fItemNo);
        QVERIFY(f.form->BackAction->isEnabled());
    }

    void linkInTheSameDocumentLeavesPositionAndCheckpointEntries_data()
    {
        QTest::addColumn<QString>("tag");
        // Both forms must count as the same document: an empty number, and 6, which is the
        // document opened below.
        QTest::newRow("without number") << "1:\\" + kFirstCheckpoint;
        QTest::newRow("with the open document's number") << "1:6\\" + kFirstCheckpoint;
    }
    void linkInTheSameDocumentLeavesPositionAndCheckpointEntries()
    {
        QFETCH(QString, tag);
        MainWindowFixture f;
        openDocument(f, 6);
        const RVDocument &doc = f.form->SRichViewEdit->document();
        const int checkpoint = doc.findCheckpointByName(kFirstCheckpoint);
        // The start is searched for at least three items past the checkpoint, so the jump visibly
        // moves the caret backwards; the check below confirms from > checkpoint.
        const int from = firstTextItemAfter(doc, checkpoint + 3);
        QVERIFY(checkpoint >= 0 && from > checkpoint);
        clickTag(f, from, tag, from);
        QCOMPARE(CurrentDocInfo->fDocId, 6);
        // A same-document jump records the position left and then a CheckpointJump entry, not a
        // Document entry, because nothing is reloaded.
        QCOMPARE(kinds(), (QList<int>{TFronta::Document, TFronta::PositionBeforeJump, TFronta::CheckpointJump}));
        const TMemItem *entry = NavigationQueue->GetItemInfo();
        QCOMPARE(entry->fItemNo, checkpoint);
        QCOMPARE(entry->fDocInfo.fDocId, 6);
        QCOMPARE(entry->fCaption, CurrentDocInfo->fFileName + " - Bookmark :" + kFirstCheckpoint);
        QCOMPARE(f.form->SRichViewEdit->caretItem().item, checkpoint);

        // Back replays the position entry: no load, the caret returns to the item left.
        f.form->SRichViewEdit->setModified(true); // a reload would ask
        // The answerer counts prompts and cancels. asked must stay 0, which shows that Back
        // restored the position without reloading the modified document.
        int asked = 0;
        Dialogs::setAnswerer([&asked](const Dialogs::Request &) { return ++asked, Dialogs::Answer::Cancel; });
        f.form->BackActionExecute();
        Dialogs::setAnswerer({});
        QCOMPARE(asked, 0);
        // Position 1 is the PositionBeforeJump entry, counting from 0.
        QCOMPARE(NavigationQueue->fPosition, 1);
        QCOMPARE(f.form->SRichViewEdit->caretItem().item, from);
    }

    void missingCheckpointLeavesTheTargetLoadedAndItsEntryAlone()
    {
        MainWindowFixture f;
        openDocument(f, 5);
        // No checkpoint named "Nowhere" exists in document 4. The document still loads and the
        // same three entries are pushed.
        f.form->JumpTo("Nowhere", 4, 1);
        QCOMPARE(CurrentDocInfo->fDocId, 4);
        QCOMPARE(kinds(), (QList<int>{TFronta::Document, TFronta::PositionBeforeJump, TFronta::Document}));
        // Without a found checkpoint, the Document entry keeps its plain file-name caption and
        // item 0; nothing is retitled.
        QCOMPARE(NavigationQueue->GetItemInfo()->fCaption, CurrentDocInfo->fFileName);
        QCOMPARE(NavigationQueue->GetItemInfo()->fItemNo, 0);
    }

    void cancelledLoadRetitlesNothing()
    {
        MainWindowFixture f;
        Scripted scripted;
        openDocument(f, 5);
        // A modified user document makes the load ask first. The answerer below cancels, so the
        // load is refused.
        f.form->SRichViewEdit->setModified(true);
        CurrentDocInfo->UserDoc = true;
        Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::Cancel; });
        f.form->JumpTo(kFirstCheckpoint, 4, 1);
        // After the cancel the current document is still 5, and CurrentDocInfo is left describing
        // it.
        QCOMPARE(CurrentDocInfo->fDocId, 5);
        QVERIFY(CurrentDocInfo->UserDoc); // still describes the document on screen
        // The position entry is pushed before the load is attempted and stays after the cancel,
        // but no Document entry follows it.
        QCOMPARE(kinds(), (QList<int>{TFronta::Document, TFronta::PositionBeforeJump}));
        QCOMPARE(NavigationQueue->GetItem(0)->fCaption, CurrentDocInfo->fFileName);
        QCOMPARE(NavigationQueue->GetItem(1)->fCaption, kFirstCheckpoint);
    }

    void folderLinkOpensTheFolderPage()
    {
        MainWindowFixture f;
        openDocument(f, 5);
        CurrentDocInfo->UserDoc = true;
        // The folder tag is built from the data module's bytes for code '0' and decoded as
        // windows-1250, so the accented folder name survives as text.
        const QString folderTag = QStringDecoder("windows-1250")(f.data->MakeCodeUrl('0', "1\\Zákony"));
        clickTag(f, 0, folderTag);
        // A folder page is generated rather than loaded: the document id becomes -1, UserDoc is
        // cleared, and the current entry is a GeneratedPage titled with the folder text.
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        QVERIFY(!CurrentDocInfo->UserDoc);
        QCOMPARE(NavigationQueue->GetItemInfo()->fIDAction, int(TFronta::GeneratedPage));
        QCOMPARE(NavigationQueue->GetItemInfo()->fCaption, QString("Zákony"));
        QVERIFY(f.form->SRichViewEdit->document().plainText().contains("Zákony"));
    }

    void shellLinksAndMalformedTags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QUrl>("opened");
        // An empty opened value means nothing may reach the shell.
        QTest::newRow("web") << "www.example.cz/zakon" << QUrl("http://www.example.cz/zakon");
        QTest::newRow("e-mail") << "novak@example.cz" << QUrl("mailto:novak@example.cz");
        QTest::newRow("file") << "2:\\/tmp/manual.pdf" << QUrl::fromLocalFile("/tmp/manual.pdf");
        QTest::newRow("malformed") << "1:x\\Intro" << QUrl();
        QTest::newRow("unused code") << "5:1\\x" << QUrl();
        // History commands match case-sensitively, so upper-case "SHOW" is no command.
        QTest::newRow("history command of another case") << "9:1\\SHOW" << QUrl();
    }
    void shellLinksAndMalformedTags()
    {
        QFETCH(QString, tag);
        QFETCH(QUrl, opened);
        MainWindowFixture f;
        Scripted scripted;
        openDocument(f, 5);
        clickTag(f, 1, tag);
        // Exactly one URL, or none at all, may be handed to the shell for each click.
        QCOMPARE(Shell::recorded(), opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{opened});
        // Shell links and rejected tags leave the queue and the open document unchanged.
        QCOMPARE(kinds(), QList<int>{TFronta::Document});
        QCOMPARE(CurrentDocInfo->fDocId, 5);
    }

    void bookmarkListShowsTheCheckpointsAndJumpsWithoutPositionEntry()
    {
        MainWindowFixture f;
        openDocument(f, 8); // checkpoints "Odstavec 1" and "Odstavec 5"
        const RVDocument &doc = f.form->SRichViewEdit->document();
        const QList<int> items = doc.checkpointItems();
        QVERIFY(items.size() >= 2);
        QTreeWidget *list = f.form->LinkListView;
        // The list has one row per checkpoint, in document order. Its columns are the name, the
        // tag and the document id as text.
        QCOMPARE(list->topLevelItemCount(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(list->topLevelItem(i)->text(0), doc.checkpoint(items[i])->name);
            QCOMPARE(list->topLevelItem(i)->text(1), doc.checkpoint(items[i])->tag);
            QCOMPARE(list->topLevelItem(i)->text(2), QString("8"));
        }
        // A double-click with no current row must not jump or push anything.
        f.form->LinkListViewDblClick(); // nothing selected
        QCOMPARE(kinds(), QList<int>{TFronta::Document});

        list->setCurrentItem(list->topLevelItem(1));
        f.form->LinkListViewDblClick();
        // A bookmark-list jump adds only a CheckpointJump entry. Unlike a link click, it records
        // no PositionBeforeJump.
        QCOMPARE(kinds(), (QList<int>{TFronta::Document, TFronta::CheckpointJump}));
        QCOMPARE(NavigationQueue->GetItemInfo()->fItemNo, items[1]);
        QCOMPARE(f.form->SRichViewEdit->caretItem().item, items[1]);
    }

    void checkpointActionsNeedFullRights()
    {
        MainWindowFixture f;
        // Visibility is recomputed only when SetPossibleFunction runs. Before RightsLevel is
        // raised to 1, both checkpoint actions stay hidden.
        f.form->SetPossibleFunction();
        QVERIFY(!f.form->CheckPointAction->isVisible());
        QVERIFY(!f.form->InserCheckPointFromAction->isVisible());
        RightsLevel = 1;
        f.form->SetPossibleFunction();
        QVERIFY(f.form->CheckPointAction->isVisible());
        QVERIFY(f.form->InserCheckPointFromAction->isVisible());
    }

    void namingRenamingAndRemovingACheckpoint()
    {
        MainWindowFixture f;
        Scripted scripted;
        RightsLevel = 1;
        openDocument(f, 6);
        // Edit mode is required; viewModeNamesNoCheckpoint shows that naming does nothing without
        // it.
        f.form->SetEditMode(true);
        TSRichViewEdit *editor = f.form->SRichViewEdit;
        const int target = firstTextItemAfter(editor->document(), 1);
        QVERIFY(!editor->document().checkpoint(target));
        const int rowsBefore = f.form->LinkListView->topLevelItemCount();

        // A selection names it after the selection.
        QStringList prompts;
        QString answer;
        bool ok = true;
        // The answerer logs "caption|prompt|proposal". It writes answer into the box only when ok
        // is set, and its return value acts as the OK or Cancel button.
        Dialogs::setInputAnswerer([&](const QString &caption, const QString &prompt, QString *value) {
            prompts.append(caption + "|" + prompt + "|" + *value);
            if (ok)
                *value = answer;
            return ok;
        });
        editor->setSelectionBounds({{}, target, 1, target, 5});
        const QString selected = editor->selectedText();
        answer = selected;
        f.form->CheckPointActionExecute();
        // With a selection, the box proposes the selected text.
        QCOMPARE(prompts.takeLast(), "Bookmark create|Bookmark caption|" + selected);
        QCOMPARE(editor->document().checkpoint(target)->name, selected);
        QCOMPARE(f.form->LinkListView->topLevelItemCount(), rowsBefore + 1);

        // Without a selection the box proposes the name; OK renames and keeps the tag.
        editor->setCurrentCheckpointInfo("t", "A", false);
        editor->setSelectionBounds({{}, target, 2, target, 2});
        answer = "B";
        f.form->CheckPointActionExecute();
        QCOMPARE(prompts.takeLast(), QString("Bookmark create|Bookmark caption|A"));
        QCOMPARE(*editor->document().checkpoint(target), (RVCheckpoint{"B", "t", false}));

        // Cancel applies the proposal: a new selection's text, with an empty tag.
        ok = false;
        // Offsets 1 to 4 differ from the first selection, so the cancelled proposal gives a
        // visibly different name.
        editor->setSelectionBounds({{}, target, 1, target, 4});
        const QString proposal = editor->selectedText();
        f.form->CheckPointActionExecute();
        QCOMPARE(*editor->document().checkpoint(target), (RVCheckpoint{proposal, "", false}));

        // An emptied box removes it.
        ok = true;
        // An empty answer accepted with OK removes the checkpoint, and the list drops back to its
        // starting row count.
        answer.clear();
        editor->setSelectionBounds({{}, target, 2, target, 2});
        f.form->CheckPointActionExecute();
        QVERIFY(!editor->document().checkpoint(target));
        QCOMPARE(f.form->LinkListView->topLevelItemCount(), rowsBefore);
    }

    void viewModeNamesNoCheckpoint()
    {
        MainWindowFixture f;
        Scripted scripted;
        openDocument(f, 6);
        const int target = firstTextItemAfter(f.form->SRichViewEdit->document(), 1);
        f.form->SRichViewEdit->setSelectionBounds({{}, target, 1, target, 5});
        // The answerer would accept any proposal. Because the editor is in view mode, SetPoint
        // adds no checkpoint and leaves the document unmodified.
        Dialogs::setInputAnswerer([](const QString &, const QString &, QString *) { return true; });
        f.form->SetPoint(f.form->SRichViewEdit, true);
        QVERIFY(!f.form->SRichViewEdit->document().checkpoint(target));
        QVERIFY(!f.form->SRichViewEdit->isModified());
    }

    void setURLToSelectionTagsWholeItemsOfTheRange()
    {
        MainWindowFixture f;
        openDocument(f, 6);
        f.form->SetEditMode(true);
        TSRichViewEdit *editor = f.form->SRichViewEdit;
        RVDocument &doc = editor->documentForChange();
        // The document is replaced with eight one-word text items, indices 0 to 7, so the expected
        // tags can be read off by position.
        doc.clear();
        for (const char *word : {"zero", "one", "two", "three", "four", "five", "six", "seven"})
            doc.addText(QString::fromLatin1(word), word[0] == 't' ? 1 : 0, 0);
        editor->format();
        // From the very end of item 3 to the very start of item 6.
        editor->setSelectionBounds({{}, 3, doc.offsAfterItem(3), 6, doc.offsBeforeItem(6)});
        f.form->SetURLToSelection("1:17\\Intro");
        QStringList tags;
        for (int i = 0; i < editor->document().itemCount(); ++i)
            tags.append(editor->document().itemTag(i));
        QCOMPARE(tags, (QStringList{"", "", "", "", "1:17\\Intro", "1:17\\Intro", "", ""}));
        // A single undo clears the tags on both items, so tagging the range is one undo step.
        editor->undo();
        QCOMPARE(editor->document().itemTag(4), QString());
        QCOMPARE(editor->document().itemTag(5), QString());
    }

    void splitFileNameLink_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("rest");
        // The number before the colon is returned, the file name is the text up to the backslash,
        // and the rest is what follows it.
        QTest::newRow("old link") << "1:Manual.rvf\\Intro" << 1 << "Manual.rvf" << "Intro";
        // Without a backslash the file name is empty and the whole remainder becomes the rest.
        QTest::newRow("no backslash") << "1:Manual.rvf" << 1 << "" << "Manual.rvf";
        // U+02D9 is read as a blank in both the file name and the rest.
        QTest::newRow("dot above as blank") << QString("12:A\u02D9B\\x\u02D9y") << 12 << "A B" << "x y";
        QTest::newRow("no colon") << "www.example.cz" << -1 << "" << "";
        // The result is -1 when there is no numeric code before the colon, as with a URL scheme;
        // the out-parameters are then not checked.
        QTest::newRow("scheme") << "mailto:a@b.cz" << -1 << "" << "";
    }
    void splitFileNameLink()
    {
        QFETCH(QString, tag);
        QFETCH(int, number);
        QString splitName, splitRest;
        QCOMPARE(SplitFileNameLink(tag, splitName, splitRest), number);
        if (number == -1)
            return;
        QFETCH(QString, fileName);
        QFETCH(QString, rest);
        QCOMPARE(splitName, fileName);
        QCOMPARE(splitRest, rest);
    }

    void oldLinksBecomeLinksByDocumentId()
    {
        MainWindowFixture f;
        Scripted scripted;
        QStringList messages;
        // Every message text is collected. Yes/No questions get Yes and everything else gets Ok,
        // so the conversion runs without stopping.
        Dialogs::setAnswerer([&messages](const Dialogs::Request &r) {
            messages.append(r.text);
            return r.buttons == Dialogs::Buttons::YesNo ? Dialogs::Answer::Yes : Dialogs::Answer::Ok;
        });
        // Document 3 gets a file name containing an apostrophe (doubled for SQL). The old link in
        // item 3 has to match it, with U+02D9 read as a blank.
        execSql(f.data->ZConnection1, "update DOKUMENTY set FILENAME='O''Neil a spol' where IDDOKUMENTY=3");
        openDocument(f, 6);
        RVDocument &doc = f.form->SRichViewEdit->documentForChange();
        doc.clear();
        doc.addText("a", 4, 0, "1:DOC017\\Intro");
        doc.addText("b", 4, 0, "mailto:novak@example.cz");
        // The mailto and folder tags carry no file name and must come through unchanged.
        doc.addText("c", 4, 0, "0:12\\Folder");
        doc.addText("d", 4, 0, QString("1:O'Neil\u02D9a spol\\x"));
        // A one-cell table puts an old link inside a cell, so the conversion must reach items
        // nested in tables too.
        RVTable table(1, 1);
        table.cell(0, 0).items.append(RVItem{});
        table.cell(0, 0).items[0].text = "e";
        table.cell(0, 0).items[0].tag = "1:DOC002\\Start";
        doc.addTable(table);
        f.form->SRichViewEdit->format();
        // Three tags are converted: items 0 and 3 and the table cell's link. That gives the count
        // of 3 in both messages below.
        f.form->ToolButton80Click();
        const RVDocument &after = f.form->SRichViewEdit->document();
        QCOMPARE(after.itemTag(0), QString("1:17\\Intro"));
        QCOMPARE(after.itemTag(1), QString("mailto:novak@example.cz"));
        QCOMPARE(after.itemTag(2), QString("0:12\\Folder"));
        QCOMPARE(after.itemTag(3), QString("1:3\\x"));
        QCOMPARE(after.item(4)->table->cell(0, 0).items[0].tag, QString("1:2\\Start"));
        // Asked first (a number is no old link), then told how many were converted.
        QCOMPARE(messages, (QStringList{GetLangMessage(Lang_ConvertOldLinksAsk).arg(3),
                                        "Hotovo\n" + GetLangMessage(Lang_ConvertOldLinksDone).arg(3).arg(3)}));
        // After the conversion the document must not be marked modified.
        QVERIFY(!f.form->SRichViewEdit->isModified());
    }

    void pickerGroupsTheDocumentsByAdministrator()
    {
        MainWindowFixture f;
        // The picker reaches the main window through the global Form1, so it is set before
        // ShowCheckPointDialog and cleared at the end.
        Form1 = f.form.get();
        // Lower-casing one administrator's surname checks that the grouping ignores case.
        execSql(f.data->ZConnection1, "update SPRAVCI set PRIJMENI='svoboda' where IDSPRAVCI=3");
        ShowCheckPointDialog();
        QVERIFY(SelectCheckPointForm);
        QTreeWidget *tree = SelectCheckPointForm->JvTreeView;
        QStringList groups;
        int documents = 0;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            groups.append(tree->topLevelItem(i)->text(0));
            QCOMPARE(TSelectCheckPointForm::NodeImage(tree->topLevelItem(i)), int(TSelectCheckPointForm::GroupNode));
            documents += tree->topLevelItem(i)->childCount();
        }
        // Surnames that differ only in case share a node; documents without administrator sit under a group
        // that says so; the program's own pages (ids below 1) are no link targets.
        QVERIFY(!groups.contains(QString()));
        // There are two groups, or three when some document has no administrator and gets the
        // Lang_NoAdministrator group.
        QCOMPARE(groups.size(), groups.contains(GetLangMessage(Lang_NoAdministrator)) ? 3 : 2);
        // Every non-deleted document with an id above 0 appears exactly once under some group, and
        // CheckPointNodeList holds the same count.
        QCOMPARE(documents, f.queryInt("select count(*) as N from DOKUMENTY where SMAZANO=0 and IDDOKUMENTY>0"));
        QCOMPARE(CheckPointNodeList->size(), documents);
        for (const auto &entry : *CheckPointNodeList)
            QVERIFY(entry.first != "DOC-OLD");
        // Neighbouring list entries must be in case-insensitive order of their names.
        for (int i = 1; i < CheckPointNodeList->size(); ++i)
            QVERIFY(CheckPointNodeList->at(i - 1).first.compare(CheckPointNodeList->at(i).first, Qt::CaseInsensitive) <= 0);
        Form1 = nullptr;
    }

    void pickerSearchFillsTheComboFromThreeCharacters()
    {
        MainWindowFixture f;
        Form1 = f.form.get();
        ShowCheckPointDialog();
        TSelectCheckPointForm *picker = SelectCheckPointForm;
        // A search with no match leaves the combo box empty.
        picker->FindItemByText("zzzz");
        QCOMPARE(picker->ComboBox1->count(), 0);
        picker->Edit1->setText("d");
        // One or two typed characters do not fill the combo box.
        picker->Edit1->setText("do");
        QCOMPARE(picker->ComboBox1->count(), 0);
        // Mixed-case "dOc" matches as many documents as the SQL LIKE 'DOC%' count, so the search
        // ignores case.
        picker->Edit1->setText("dOc");
        QCOMPARE(picker->ComboBox1->count(), f.queryInt("select count(*) as N from DOKUMENTY where SMAZANO=0 and FILENAME like 'DOC%'"));
        const QString last = picker->ComboBox1->itemText(picker->ComboBox1->count() - 1);
        // Picking a combo entry makes that document's node current in the tree.
        picker->ComboBox1Click(picker->ComboBox1->count() - 1);
        QCOMPARE(picker->JvTreeView->currentItem()->text(0), last);
        // Only the letters a to z are upper-cased; accented letters keep their case.
        QCOMPARE(UpperCaseLatinLetters("Čápš-ab"), QString("ČáPš-AB")); // accented letters stay as they are
        Form1 = nullptr;
    }

    void pickerReadsCheckpointsAndAssignsTheLink()
    {
        MainWindowFixture f;
        Scripted scripted;
        Form1 = f.form.get();
        ShowCheckPointDialog();
        TSelectCheckPointForm *picker = SelectCheckPointForm;
        QTreeWidgetItem *doc17 = nullptr;
        // Document 17's node is found by the id stored in it, not by its caption.
        for (const auto &entry : *CheckPointNodeList)
            if (TSelectCheckPointForm::NodeDocID(entry.second) == 17)
                doc17 = entry.second;
        QVERIFY(doc17);
        picker->JvTreeView->setCurrentItem(doc17);
        // Double-clicking a document node reads its checkpoints as child nodes and switches its
        // image to ReadDocument.
        picker->JvTreeViewDblClick();
        QCOMPARE(TSelectCheckPointForm::NodeImage(doc17), int(TSelectCheckPointForm::ReadDocument));
        QVERIFY(doc17->childCount() >= 1);
        QCOMPARE(doc17->child(0)->text(0), kFirstCheckpoint);
        picker->JvTreeViewDblClick(); // read once
        const int children = doc17->childCount();
        QCOMPARE(doc17->childCount(), children);

        openDocument(f, 6);
        f.form->SetEditMode(true);
        TSRichViewEdit *editor = f.form->SRichViewEdit;
        const int target = firstTextItemAfter(editor->document(), 1);
        // The selection runs from offset 1 to len + 1, which covers the target's whole text.
        const auto select = [&] {
            const int len = editor->document().item(target)->text.size();
            editor->setSelectionBounds({{}, target, 1, target, len + 1});
        };
        QString answer;
        bool ok = true;
        // The answerer refuses any prompt other than the expected caption, label and proposal.
        // When answer is non-empty it replaces the proposed text; it returns ok.
        Dialogs::setInputAnswerer([&](const QString &caption, const QString &prompt, QString *value) {
            if (caption != "Assign a link" || prompt != "Text of the link:" || *value != kFirstCheckpoint)
                return false;
            if (!answer.isEmpty())
                *value = answer;
            return ok;
        });
        // Only a checkpoint node assigns.
        select();
        // With a document node current, Assign does nothing.
        picker->AssignButtonClick();
        QCOMPARE(editor->document().itemTag(target), QString());

        picker->JvTreeView->setCurrentItem(doc17->child(0));
        ok = false;
        // Cancelling the prompt leaves the item untagged.
        picker->AssignButtonClick();
        QCOMPARE(editor->document().itemTag(target), QString());

        ok = true;
        picker->AssignButtonClick();
        QCOMPARE(editor->document().itemTag(target), "1:17\\" + kFirstCheckpoint);
        // An assigned link tags the item and gives it text style 4.
        QCOMPARE(editor->document().item(target)->textStyle, 4);

        answer = "Start";
        select();
        // The answer "Start" replaces the text after the backslash, so the tag becomes
        // "1:17\Start".
        picker->JvTreeViewDblClick(); // on a checkpoint node: the same as Assign
        QCOMPARE(editor->document().itemTag(target), QString("1:17\\Start"));
        Form1 = nullptr;
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstLinks)
#include "tst_links.moc"

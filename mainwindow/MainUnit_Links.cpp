// Hyperlinks and checkpoints of the paged editor: following a link, checkpoint
// jumps in the navigation queue, naming checkpoints, the bookmark list and the
// link the checkpoint picker writes onto the selection.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/CheckPointDialogUnit.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/Fronta.h"
#include "mainwindow/Glyphs.h"
#include "mainwindow/LinkTags.h"
#include "mainwindow/MainUnit.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "store/DocumentRows.h"
#include "store/FileNameLinks.h"

#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>

namespace {
// Sub-items of a bookmark row: the checkpoint's tag, then the id of the document.
constexpr int TagColumn = 1;
// Column indexes in LinkListView; double-clicking a row reads the document id back from
// DocIDColumn.
constexpr int DocIDColumn = 2;
} // namespace

bool TForm1::openLinkedPage(int DocID, int StromId, const QString &AText)
{
    // A tag may name a document that does not exist: no empty page, no entry for it.
    bool exists = true;
    // The existence check runs only for a positive DocID. A failed read returns false without any
    // message.
    if (DocID > 0 && !ReadOffThread(VelmarData->ZConnection1, [&](const DbConnection &connection) {
            exists = ReadDocumentRow(connection, DocID, false).found;
        }))
        return false;
    if (!exists) {
        Dialogs::message(GetLangMessage(Mess_DocumentNotExist), this);
        return false;
    }
    // The page is always opened from the "System" database.
    return LoadFromDatabase(QStringLiteral("System"), DocID, StromId, AText, 0, false, false);
}

void TForm1::connectLinks()
{
    // Three columns, two of them hidden: they carry each checkpoint's tag and document id
    // alongside the visible name.
    LinkListView->setColumnCount(3);
    LinkListView->setColumnHidden(TagColumn, true);
    LinkListView->setColumnHidden(DocIDColumn, true);
    LinkListView->headerItem()->setText(0, QStringLiteral("Link"));
    LinkListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LinkListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(LinkListView, &QTreeWidget::itemDoubleClicked, this, [this] { LinkListViewDblClick(); });
    connect(SRichViewEdit, &TSRichViewEdit::jump, this, [this](const RVItemRef &item) { SRichViewEditJump(item); });
    connect(SRichViewEdit, &TSRichViewEdit::itemHint, this,
            [this](const RVItemRef &item, QString *hint) { SRichViewEditItemHint(item, hint); }, Qt::DirectConnection);
    connect(CheckPointAction, &QAction::triggered, this, [this] { CheckPointActionExecute(); });
    connect(InserCheckPointFromAction, &QAction::triggered, this, [this] { InserCheckPointFromActionExecute(); });
}

void TForm1::SRichViewEditJump(const RVItemRef &item)
{
    const QString tag = SRichViewEdit->document().itemTag(item.item, item.path);
    // The tag is resolved relative to the current document's id, then handled according to the
    // kind of its target.
    const TLinkTarget target = ResolveLinkTag(tag, CurrentDocInfo->fDocId);
    switch (target.kind) {
    case TLinkTarget::OpenWithShell:
        Shell::open(target.url); // a place that cannot be opened shows nothing
        break;
    case TLinkTarget::FolderPage:
        // A folder page is opened with no document id, using the target's number as the tree id.
        if (openLinkedPage(0, target.number, target.text))
            SRichViewEdit->viewport()->update();
        break;
    case TLinkTarget::Checkpoint: JumpTo(target.text, target.number, 1); break;
    case TLinkTarget::HistoryShow: LoadHistory(target.number, CurrentDocInfo->fDocId, false); break;
    case TLinkTarget::HistoryDelete: DeleteHistory(target.number); break;
    case TLinkTarget::HistoryAdd: AddHistory(); break;
    case TLinkTarget::HistoryEdit: EditHistory(target.number); break;
    case TLinkTarget::Nothing: break;
    }
}

void TForm1::JumpTo(const QString &PointName, int DocID, int FunctID)
{
    // No position entry is added when there is no document, or when FunctID is -1, as it is for a
    // jump from the bookmark list.
    if (CurrentDocInfo->fDocId != -1 && FunctID != -1) {
        // The place left: the caret's top-level item, which the position entry scrolls back to.
        const RVItemRef caret = SRichViewEdit->caretItem();
        // Inside a table the path is not empty, and its first element gives the top-level item.
        const int line = caret.path.isEmpty() ? caret.item : caret.path.first().item;
        NavigationQueue->AddJump(line, SRichViewEdit->caretColumn(), PointName, *CurrentDocInfo);
    }
    // The selection is taken before another document may be loaded. Its end offset is later stored
    // in the entry's position.
    const RVSelection selection = SRichViewEdit->selectionBounds(true);

    bool loaded = false;
    if (DocID != -1 && DocID != CurrentDocInfo->fDocId) {
        if (!openLinkedPage(DocID, -1, QString())) {
            UpdateFronta(); // the position entry stands; there is no loaded entry to retitle
            return;
        }
        loaded = true;
    }

    const int itemNo = SRichViewEdit->document().findCheckpointByName(PointName);
    if (itemNo < 0) {
        UpdateFronta();
        return;
    }
    TMemItem *entry = nullptr;
    // After a load, the entry that opening the document added gets the checkpoint's details.
    // Otherwise a new checkpoint-jump entry is added.
    if (loaded) {
        entry = NavigationQueue->GetItemInfo();
    } else {
        auto item = std::make_unique<TMemItem>();
        item->fIDAction = TFronta::CheckpointJump;
        item->Keep(*CurrentDocInfo);
        entry = item.get();
        NavigationQueue->AddJump(std::move(item));
    }
    entry->fPos.setX(selection.endOffs);
    entry->fItemNo = itemNo;
    ScrollEditorToItem(itemNo);
    entry->fCaption =
        CurrentDocInfo->fFileName + QStringLiteral(" - ") + GetLangMessage(Lang_Bookmark) + QStringLiteral(" :") + PointName;
    entry->fHint = entry->fCaption;
    UpdateFronta();
}

void TForm1::SetURLToSelection(const QString &URL)
{
    if (SRichViewEdit->isReadOnly())
        return; // an editing operation, as every other change of the text
    const RVSelection s = SRichViewEdit->selectionBounds(true);
    if (!s.isValid())
        return;
    const RVDocument &doc = SRichViewEdit->document();
    int first = s.startItem, last = s.endItem;
    // Edge items the selection only touches are dropped. A selection from the end of item 3 to the
    // start of item 6 tags only items 4 and 5.
    if (s.startOffs >= doc.offsAfterItem(first, s.path))
        ++first;
    if (s.endOffs <= doc.offsBeforeItem(last, s.path))
        --last;
    if (first > last)
        return;
    // All the tag changes form one undo step.
    SRichViewEdit->beginUndoGroup();
    for (int i = first; i <= last; ++i)
        SRichViewEdit->setItemTagEd(i, URL, s.path);
    SRichViewEdit->endUndoGroup();
}

void TForm1::SRichViewEditItemHint(const RVItemRef &item, QString *HintText)
{
    const QString tag = SRichViewEdit->document().itemTag(item.item, item.path);
    // Document names are looked up by id for the hint. An empty hint leaves the editor's own hint
    // as it is.
    const QString hint = LinkHintText(tag, [](int DocID) { return VelmarData->GetDocNameByID(DocID); });
    if (!hint.isEmpty())
        *HintText = hint;
}

void TForm1::SetPoint(TSRichViewEdit *Rich, bool Auto)
{
    if (Rich->isReadOnly())
        return;
    Rich->document(); // brings the model in step with the edits first
    const RVCheckpoint *existing = Rich->currentCheckpoint();
    // The proposed name comes from the selected text. Only when that is empty do the existing
    // checkpoint's name and tag take its place.
    QString name = CheckpointNameFromSelection(Rich->selectedText());
    QString tag;
    if (name.isEmpty() && existing) {
        name = existing->name;
        tag = existing->tag;
    }
    if (!Auto) {
        QString edited = name;
        if (Dialogs::inputText(GetLangMessage(Lang_BookMarkCreate), GetLangMessage(Lang_BookMarkCaption), &edited,
                               this))
            name = edited; // Cancel goes on with the proposal
    }
    // An empty final name removes the checkpoint at the caret instead of naming it.
    if (name.isEmpty())
        Rich->removeCurrentCheckpoint();
    else
        Rich->setCurrentCheckpointInfo(tag, name, false);
}

void TForm1::CheckPointActionExecute()
{
    SetPoint(SRichViewEdit, false);
    // The bookmark list is rebuilt, so it shows the new or removed checkpoint.
    ShowLinks();
}

void TForm1::ShowLinks()
{
    // Updates are switched off while the list is cleared and refilled, so it is drawn only once.
    LinkListView->setUpdatesEnabled(false);
    LinkListView->clear();
    FillCheckpointList(LinkListView, SRichViewEdit->document());
    LinkListView->setUpdatesEnabled(true);
}

bool TForm1::FillCheckpointList(QTreeWidget *ListView, const RVDocument &RVData)
{
    // Every row gets the current document's id in the hidden column. The return value tells
    // whether any checkpoint was found.
    const QList<TCheckpointRow> rows = CheckpointRows(RVData);
    const QString docID = QString::number(CurrentDocInfo->fDocId);
    for (const TCheckpointRow &row : rows) {
        auto *item = new QTreeWidgetItem(ListView, {row.name, row.tag, docID});
        item->setIcon(0, Glyphs::icon(Glyphs::Bookmark));
    }
    return !rows.isEmpty();
}

void TForm1::LinkListViewDblClick()
{
    const QList<QTreeWidgetItem *> selected = LinkListView->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem *row = selected.first();
    // FunctID -1 keeps JumpTo from adding a position entry for a jump from the list.
    JumpTo(row->text(0), row->text(DocIDColumn).toInt(), -1);
}

void TForm1::InserCheckPointFromActionExecute() { ShowCheckPointDialog(); }

void TForm1::ToolButton80Click()
{
    // The modified state is saved first, so the conversion and the formatting do not mark the
    // document as edited.
    const bool modified = SRichViewEdit->isModified();
    ConvertFileNameLinks(SRichViewEdit->documentForChange().items(), [](const QString &FileName) {
        return GetDocIDByFileName(FileName, VelmarData->ZConnection1);
    });
    SRichViewEdit->format();
    SRichViewEdit->setModified(modified); // the conversion leaves the modified state alone
    Dialogs::message(QStringLiteral("Hotovo"), this);
}

// Back, forward and the visited-places menu; the favourites action.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/Fronta.h"
#include "mainwindow/MainUnit.h"
#include "store/Data.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QScopeGuard>

// Records each shown page as an entry of NavigationQueue and replays entries for back, forward and
// the history menu. Remember and RememberUpdate copy the current document record into a new
// TMemItem and hand it to AddJump; they skip when Restore is set. replayAt moves fPosition to the
// chosen entry and calls SetDocumentAction, which picks how to show the entry by its fIDAction. A
// scope guard then puts the position back if nothing was shown, and refreshes the buttons and the
// history menu through UpdateFronta. The favourites action adds the current document to HeartList
// and disables itself once it is there.
void TForm1::Remember(bool Restore, int StromID, const QString &Text)
{
    if (Restore)
        return;
    auto item = std::make_unique<TMemItem>();
    item->Keep(*CurrentDocInfo);
    // A record with no stored document (id 0 or below) is a generated page: there is no file name,
    // so the caption comes from Text.
    if (CurrentDocInfo->fDocId <= 0) {
        item->fIDAction = TFronta::GeneratedPage;
        item->fCaption = Text;
    } else {
        item->fIDAction = TFronta::Document;
        item->fCaption = CurrentDocInfo->fFileName;
    }
    item->fHint = item->fCaption;
    item->fStromID = StromID;
    item->fItemNo = 0;
    NavigationQueue->AddJump(std::move(item));
}

void TForm1::RememberUpdate(bool Restore)
{
    if (Restore)
        return;
    auto item = std::make_unique<TMemItem>();
    item->Keep(*CurrentDocInfo);
    item->fIDAction = TFronta::UpdateOverview;
    item->fCaption = CurrentDocInfo->fFileName + QStringLiteral(" - ") + GetLangMessage(Lang_OverviewDocumentUpdates);
    item->fHint = item->fCaption;
    item->fStromID = -1;
    item->fItemNo = -1;
    NavigationQueue->AddJump(std::move(item));
}

void TForm1::UpdateFronta()
{
    const bool back = NavigationQueue->isPreviousItem();
    BackAction->setEnabled(back);
    BackAction->setToolTip(back ? GetLangMessage(fronta_back) + ' ' + NavigationQueue->GetPreviousItemInfo()->fHint
                                : QString());
    const bool forward = NavigationQueue->isNextItem();
    ForwardAction->setEnabled(forward);
    ForwardAction->setToolTip(
        forward ? GetLangMessage(fronta_Forward) + ' ' + NavigationQueue->GetNextItemInfo()->fHint : QString());
    NavigationQueue->FillMenu(HistoryPopupMenu, [this](int index) { HistoryOnClick(index); });
}

// Back and Forward step one entry from fPosition. replayAt ignores a step past either end; for
// example, Back at position 0 asks for -1 and does nothing.
void TForm1::BackActionExecute() { replayAt(NavigationQueue->fPosition - 1); }

void TForm1::ForwardActionExecute() { replayAt(NavigationQueue->fPosition + 1); }

void TForm1::HistoryActionExecute() { HistoryPopupMenu->popup(QCursor::pos()); }

void TForm1::HistoryOnClick(int index) { replayAt(index); }

void TForm1::replayAt(int index)
{
    if (index < 0 || index >= NavigationQueue->Count())
        return;
    const int before = NavigationQueue->fPosition;
    NavigationQueue->fPosition = index;
    // A replay that did not happen (kept by the unsaved-changes question, a
    // read that failed or was stopped) leaves the queue where it was.
    bool done = false;
    // The guard runs on every exit, including an exception thrown by SetDocumentAction. done is
    // still false then, so the position goes back to before.
    const auto restore = qScopeGuard([&] {
        if (!done)
            NavigationQueue->fPosition = before;
        UpdateFronta();
    });
    done = SetDocumentAction(NavigationQueue->GetItemInfo());
}

bool TForm1::SetDocumentAction(TMemItem *MemItem)
{
    if (!MemItem)
        return false;
    bool done = false;
    // Kinds not listed here fall to default and report false, so replayAt restores the queue
    // position.
    switch (MemItem->fIDAction) {
    case TFronta::UpdateOverview:
        // The record becomes the entry's only together with the page.
        done = showOverview(MemItem->fDocInfo, MemItem->fDocInfo.fDocId, true);
        break;
    case TFronta::HistoryVersion:
        done = showVersion(MemItem->fDocInfo, MemItem->fUpdateNo, true);
        break;
    case TFronta::Document:
    case TFronta::GeneratedPage:
    case TFronta::CheckpointJump:
        done = LoadFromDatabase(MemItem->fDocInfo.fdatabase, MemItem->fDocInfo.fDocId, MemItem->fStromID,
                                MemItem->fCaption, MemItem->fItemNo, true, MemItem->fDocInfo.UserDoc);
        break;
    case TFronta::PositionBeforeJump:
        done = ChangePosition(MemItem);
        break;
    default:
        break;
    }
    UpdateFronta();
    return done;
}

bool TForm1::ChangePosition(TMemItem *MemItem)
{
    // The document is loaded only when the entry names a different one from the record shown now.
    // A failed load returns false before any scrolling; otherwise the editor scrolls to the item
    // kept in fColLine's y.
    if (MemItem->fDocInfo.fDocId != CurrentDocInfo->fDocId &&
        !LoadFromDatabase(MemItem->fDocInfo.fdatabase, MemItem->fDocInfo.fDocId, MemItem->fStromID,
                          MemItem->fCaption, MemItem->fItemNo, true, MemItem->fDocInfo.UserDoc))
        return false;
    ScrollEditorToItem(MemItem->fColLine.y());
    UpdateFronta();
    return true;
}

void TForm1::AddToHeartActionExecute()
{
    // Type and database are set only when Add returns an item.
    if (TItem *item = HeartList->Add(CurrentDocInfo->fDocId, CurrentDocInfo->fFileName, CurrentDocInfo->fdatabase)) {
        item->fTyp = CurrentDocInfo->fTypDoc;
        item->fDatabase = CurrentDocInfo->fdatabase;
    }
    RefreshFavoritesNode();
    // Once the document is in the list, the lookup finds it and the action is disabled.
    AddToHeartAction->setEnabled(IsPosibleAddToHeart(CurrentDocInfo->fDocId, CurrentDocInfo->fdatabase));
}

bool TForm1::IsPosibleAddToHeart(int DocID, const QString &Database)
{
    return HeartList->FindItemByID(DocID, Database) == nullptr;
}

// Back, forward and the visited-places menu; the favourites action.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/Fronta.h"
#include "mainwindow/MainUnit.h"
#include "store/Data.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

void TForm1::Remember(bool Restore, int StromID, const QString &Text)
{
    if (Restore)
        return;
    auto item = std::make_unique<TMemItem>();
    item->fDocInfo.Assign(*CurrentDocInfo);
    item->fDocInfo.UserDoc = CurrentDocInfo->UserDoc; // a replay opens it as it was opened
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
    item->fDocInfo.Assign(*CurrentDocInfo);
    item->fDocInfo.UserDoc = CurrentDocInfo->UserDoc;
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
    // A replay the unsaved-changes question kept back leaves the queue where it was.
    if (!SetDocumentAction(NavigationQueue->GetItemInfo()))
        NavigationQueue->fPosition = before;
    UpdateFronta();
}

bool TForm1::SetDocumentAction(TMemItem *MemItem)
{
    if (!MemItem)
        return false;
    bool done = false;
    switch (MemItem->fIDAction) {
    case TFronta::UpdateOverview:
    case TFronta::HistoryVersion:
        // The record changes only once the editor's content may go.
        if (!MayReplaceDocument())
            break;
        CurrentDocInfo->Assign(MemItem->fDocInfo);
        CurrentDocInfo->UserDoc = MemItem->fDocInfo.UserDoc;
        done = MemItem->fIDAction == TFronta::UpdateOverview
                   ? GetHistoryList(MemItem->fDocInfo.fDocId, true)
                   : LoadHistory(MemItem->fUpdateNo, MemItem->fDocInfo.fDocId, true);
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
    if (TItem *item = HeartList->Add(CurrentDocInfo->fDocId, CurrentDocInfo->fFileName, CurrentDocInfo->fdatabase)) {
        item->fTyp = CurrentDocInfo->fTypDoc;
        item->fDatabase = CurrentDocInfo->fdatabase;
    }
    RefreshFavoritesNode();
    AddToHeartAction->setEnabled(IsPosibleAddToHeart(CurrentDocInfo->fDocId, CurrentDocInfo->fdatabase));
}

bool TForm1::IsPosibleAddToHeart(int DocID, const QString &Database)
{
    return HeartList->FindItemByID(DocID, Database) == nullptr;
}

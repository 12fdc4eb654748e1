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

void TForm1::BackActionExecute() { SetDocumentAction(NavigationQueue->PreviousItem()); }

void TForm1::ForwardActionExecute() { SetDocumentAction(NavigationQueue->NextItem()); }

void TForm1::HistoryActionExecute() { HistoryPopupMenu->popup(QCursor::pos()); }

void TForm1::HistoryOnClick(int index)
{
    NavigationQueue->fPosition = index;
    SetDocumentAction(NavigationQueue->GetItemInfo());
}

void TForm1::SetDocumentAction(TMemItem *MemItem)
{
    if (!MemItem)
        return;
    switch (MemItem->fIDAction) {
    case TFronta::UpdateOverview:
        CurrentDocInfo->Assign(MemItem->fDocInfo);
        GetHistoryList(MemItem->fDocInfo.fDocId, true);
        break;
    case TFronta::HistoryVersion:
        CurrentDocInfo->Assign(MemItem->fDocInfo);
        LoadHistory(MemItem->fUpdateNo, MemItem->fDocInfo.fDocId, true);
        break;
    case TFronta::Document:
    case TFronta::GeneratedPage:
    case TFronta::CheckpointJump:
        LoadFromDatabase(MemItem->fDocInfo.fdatabase, MemItem->fDocInfo.fDocId, MemItem->fStromID,
                         MemItem->fCaption, MemItem->fItemNo, true);
        break;
    case TFronta::PositionBeforeJump:
        ChangePosition(MemItem);
        break;
    default:
        break;
    }
    UpdateFronta();
}

void TForm1::ChangePosition(TMemItem *MemItem)
{
    if (MemItem->fDocInfo.fDocId != CurrentDocInfo->fDocId)
        LoadFromDatabase(MemItem->fDocInfo.fdatabase, MemItem->fDocInfo.fDocId, MemItem->fStromID,
                         MemItem->fCaption, MemItem->fItemNo, true);
    ScrollEditorToItem(MemItem->fColLine.y());
    UpdateFronta();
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

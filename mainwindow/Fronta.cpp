/*
 * Keeps a browser-like back/forward list of visited places in one global queue. fList owns the
 * entries and fPosition marks the current one. Adding a jump cuts off everything ahead of the
 * current entry, while NextItem and PreviousItem move fPosition and return the entry there. The
 * queue can be listed as captions or rebuilt into a menu whose actions carry each entry's index.
 * Fronta_Initialization must run before the static-looking AddJump overload, which goes through
 * NavigationQueue.
 */
#include "mainwindow/Fronta.h"

#include "mainwindow/Glyphs.h"

#include <QAction>
#include <QMenu>

TFronta *NavigationQueue = nullptr;

void TFronta::AddJump(std::unique_ptr<TMemItem> MemItem)
{
    // Forward history is dropped. With fPosition 2 of 5 entries, entries 3 and 4 go, and the new
    // entry becomes index 3. On an empty queue fPosition -1 cuts nothing and the first entry
    // becomes 0.
    DestroyNextItem(fPosition + 1);
    fList.push_back(std::move(MemItem));
    fPosition = Count() - 1;
}

void TFronta::AddJump(int Line, int Pos, const QString &Name, const TDocInfo_ &DocInfo)
{
    auto item = std::make_unique<TMemItem>();
    item->fIDAction = PositionBeforeJump;
    item->fCaption = Name;
    item->fHint = Name;
    item->Keep(DocInfo);
    item->fColLine = QPoint(Pos, Line);
    item->fPos.setX(-1);
    item->fItemNo = -1;
    // This appends to the global queue, not to this object.
    NavigationQueue->AddJump(std::move(item));
}

void TFronta::DestroyNextItem(int Index)
{
    while (Count() > 0 && Count() - 1 >= Index)
        fList.pop_back();
    // A cut below the current entry leaves fPosition at Count(), which GetItem treats as no entry
    // until the next append.
    if (Count() < fPosition)
        fPosition = Count();
}

TMemItem *TFronta::NextItem()
{
    if (!isNextItem())
        return nullptr;
    // The position moves first, so the returned entry becomes the current one.
    return GetItem(++fPosition);
}

TMemItem *TFronta::PreviousItem()
{
    if (fPosition <= 0)
        return nullptr;
    return GetItem(--fPosition);
}

TMemItem *TFronta::GetPreviousItemInfo() const { return fPosition <= 0 ? nullptr : GetItem(fPosition - 1); }

// No check is needed here, because GetItem returns null past the end.
TMemItem *TFronta::GetNextItemInfo() const { return GetItem(fPosition + 1); }

TMemItem *TFronta::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? fList[static_cast<size_t>(Index)].get() : nullptr;
}

void TFronta::FillStringList(TStringList *List) const
{
    if (!List)
        return;
    List->clear();
    for (const auto &item : fList)
        List->append({item->fCaption, item.get()});
}

int TFronta::GetImageIndex(int IDAction)
{
    switch (IDAction) {
    case Document: return Glyphs::Document;
    case GeneratedPage: return Glyphs::Tree;
    case UpdateOverview: return Glyphs::UpdateOverview;
    case CheckpointJump: return Glyphs::Bookmark;
    case HistoryVersion: return Glyphs::Document;
    case PositionBeforeJump: return Glyphs::Checkpoint;
    default: return -1;
    }
}

void TFronta::FillMenu(QMenu *Items, const std::function<void(int)> &OnClick) const
{
    if (!Items)
        return;
    Items->clear();
    for (int i = 0; i < Count(); ++i) {
        const TMemItem &item = *fList[static_cast<size_t>(i)];
        QAction *action = Items->addAction(item.fCaption);
        action->setToolTip(item.fHint);
        action->setStatusTip(item.fHint);
        // The index is also stored as the action's data, so the action can identify its entry on
        // its own.
        action->setData(i);
        if (i == fPosition) {
            action->setCheckable(true);
            action->setChecked(true);
        } else {
            action->setIcon(Glyphs::icon(GetImageIndex(item.fIDAction)));
        }
        // The lambda captures i by value, and the connection ends with the action or the menu.
        QObject::connect(action, &QAction::triggered, Items, [OnClick, i] { OnClick(i); });
    }
}

void Fronta_Initialization() { NavigationQueue = new TFronta; }

void Fronta_Finalization()
{
    delete NavigationQueue;
    NavigationQueue = nullptr;
}

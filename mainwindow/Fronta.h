#pragma once

#include "mainwindow/DocPropertyUnit.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

// One place in the back/forward queue.
class TMemItem {
public:
    int fStromID = -1;
    int fUpdateNo = -1; // IDHistorie of a history version
    bool fUpdated = false;
    int fItemNo = -1;   // item to scroll to on replay
    QPoint fPos;        // X: column of a checkpoint jump, -1 for a position entry
    QPoint fColLine;    // position entry: X column, Y item of the caret line
    QString fCaption;
    QString fHint;
    int fIDAction = -1; // kind, see TFronta::Kind
    TDocInfo_ fDocInfo; // the entry's own copy of the document record

    // The entry keeps the whole record but its history version, the
    // user-document flag and the facts of the overview page included, so that
    // a replay shows and saves the document as it was when the entry was made.
    void Keep(const TDocInfo_ &Info)
    {
        fDocInfo.CopyFrom(Info);
        fDocInfo.fHistorie.reset();
    }
};

// The back/forward queue of visited places, like a browser's history.
class TFronta {
public:
    enum Kind { Document = 1, GeneratedPage = 2, UpdateOverview = 3, CheckpointJump = 4, HistoryVersion = 5,
                PositionBeforeJump = 6 };

    // Drops every entry after the current one, appends the entry and makes it current.
    void AddJump(std::unique_ptr<TMemItem> MemItem);
    // A position entry (kind 6), always appended to NavigationQueue.
    void AddJump(int Line, int Pos, const QString &Name, const TDocInfo_ &DocInfo);
    void DestroyNextItem(int Index);
    TMemItem *NextItem();
    TMemItem *PreviousItem();
    bool isNextItem() const { return fPosition < Count() - 1; }
    bool isPreviousItem() const { return fPosition > 0; }
    TMemItem *GetPreviousItemInfo() const;
    TMemItem *GetNextItemInfo() const;
    TMemItem *GetItemInfo() const { return GetItem(fPosition); }
    TMemItem *GetItem(int Index) const;
    // Captions with their entries, oldest first; the queue keeps owning the entries.
    using TStringList = QList<QPair<QString, TMemItem *>>;
    // Clears List and adds every entry's caption with the entry; nothing without a list.
    void FillStringList(TStringList *List) const;
    static int GetImageIndex(int IDAction);
    // Rebuilds Items: every entry oldest first; the current one checked without a picture.
    void FillMenu(QMenu *Items, const std::function<void(int index)> &OnClick) const;

    int Count() const { return static_cast<int>(fList.size()); }

    int fPosition = -1;
    std::vector<std::unique_ptr<TMemItem>> fList;
};

extern TFronta *NavigationQueue;

void Fronta_Initialization();
void Fronta_Finalization();

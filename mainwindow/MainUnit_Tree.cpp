// The document tree of the left pane and its name search.
#include "mainwindow/DocListView.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/MainUnit.h"
#include "filters/SearchText.h"
#include "platform/CursorGuard.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "store/TreePlaces.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

void TForm1::RefreshTree(TDocTreeView *Tree)
{
    CursorGuard wait(Qt::BusyCursor);
    Tree->treeModel()->Refresh();
}

void TForm1::ClearTree() { VirtualStringTree1->treeModel()->Clear(); }

void TForm1::RefreshFavoritesNode()
{
    TDocTreeModel *model = VirtualStringTree1->treeModel();
    model->ReinitNode(model->FavoritesRoot());
}

void TForm1::RefreshHistoryNode()
{
    TDocTreeModel *model = VirtualStringTree1->treeModel();
    model->ReinitNode(model->HistoryRoot());
}

void TForm1::VirtualStringTree1FocusChanged(const QModelIndex &Node, const QModelIndex &Previous)
{
    // The view picks a current node by itself when it gets the keyboard focus:
    // that is not the user opening a document.
    if (VirtualStringTree1->FocusingNow())
        return;
    const TMyNodeData *data = VirtualStringTree1->treeModel()->NodeData(Node);
    if (!data)
        return;
    const TMyNodeData node = *data; // the loader may rebuild the tree's list nodes
    const QPersistentModelIndex previous(Previous);
    // A favourite or history entry of a user document opens it as the user's own.
    bool loaded = false;
    try {
        loaded = LoadFromDatabase(node.fDatabase, node.fDocID, node.fID, node.fText, 0, false,
                                  TVelmarData::IsUserDatabase(node.fDatabase));
    } catch (...) {
        QMetaObject::invokeMethod(
            this, [this, previous] { VirtualStringTree1->RestoreCurrent(previous); }, Qt::QueuedConnection);
        throw;
    }
    if (loaded)
        return;
    // The editor kept its document: the tree goes back to the node it came from,
    // once the click that moved it is over.
    QMetaObject::invokeMethod(
        this, [this, previous] { VirtualStringTree1->RestoreCurrent(previous); }, Qt::QueuedConnection);
}

void TForm1::VirtualStringTree1KeyPress()
{
    const QModelIndex first = VirtualStringTree1->FirstSelected();
    if (!first.isValid())
        return;
    const TMyNodeData *data = VirtualStringTree1->treeModel()->NodeData(first);
    if (data && data->fDocID > 0)
        LoadFromDatabase(QStringLiteral("System"), data->fDocID, -1, QString(), 0, false, false);
}

void TForm1::FindDocInTree(TDocTreeView *Tree, const QString &SearchText)
{
    RequireValidSearchText(SearchText, SearchTextLimits::TreeSearch);
    SearchAborted = false;
    TDocTreeModel *model = Tree->treeModel();
    const TMyNodeData *focused = model->NodeData(Tree->currentIndex());
    const int parentId = focused ? focused->fID : 0;
    const bool underFocused = focused != nullptr;
    const DbConnection &connection = VelmarData->ZConnection1;
    // Each match is reached along its own way down instead of walking the tree to it.
    TTreePlaces places(connection);
    TIArray ids;
    const bool read = ReadOffThread(connection, [&](const DbConnection &worker) {
        ids = TVelmarData::FindStromIDsByName(worker, SearchText, underFocused ? &parentId : nullptr);
        places.ReadThrough(worker);
        places.Load(ids);
    });
    places.ReadThrough(connection);
    if (!read)
        return; // the tree stays as it was
    {
        CursorGuard wait(Qt::BusyCursor);
        Tree->clearSelection();
        Tree->collapseAll();
        // Persistent indexes: a refresh while events are let through invalidates them instead of leaving them dangling.
        QList<QPersistentModelIndex> found;
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        for (int id : ids) {
            if (SearchAborted)
                break;
            const QPersistentModelIndex start(Tree->currentIndex());
            const QModelIndex at = NodeAtPlace(*model, places.WayOf(id), id, start);
            if (at.isValid())
                found.append(QPersistentModelIndex(at));
            else if (!places.PathOf(id).isEmpty())
                FindTreeItem(Tree, id, start, found); // the tree shows an older state of the table
            if (sinceEvents.elapsed() >= 10) {
                QCoreApplication::processEvents();
                sinceEvents.restart();
            }
        }
        for (const QPersistentModelIndex &node : found) {
            if (!node.isValid())
                continue;
            Tree->selectionModel()->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            Tree->expandRecursively(node);
            Tree->scrollTo(node, QAbstractItemView::EnsureVisible);
        }
    }
    SearchAborted = false;
}

QModelIndex TForm1::NodeAtPlace(TDocTreeModel &model, const QList<int> &path, int ID, const QModelIndex &start)
{
    QModelIndex at;
    for (int row : path) {
        if (row >= model.rowCount(at))
            return {};
        at = model.index(row, 0, at);
    }
    const TMyNodeData *data = model.NodeData(at);
    if (!data || data->fID != ID)
        return {};
    // The walk starts at the first child of the start node: the node must come after it.
    if (start.isValid()) {
        QModelIndex up = at.parent();
        while (up.isValid() && up != start)
            up = up.parent();
        if (up != start)
            return {};
    }
    return at;
}

void TForm1::FindTreeItem(TDocTreeView *Tree, int ID, const QModelIndex &Node, QList<QPersistentModelIndex> &List)
{
    constexpr int NodesBetweenEvents = 500; // a walk through a large tree stays responsive
    TDocTreeModel *model = Tree->treeModel();
    int walked = 0;
    for (QModelIndex at = model->index(0, 0, Node); at.isValid(); at = model->NextInPreOrder(at)) {
        const TMyNodeData *data = model->NodeData(at);
        if (data && data->fID == ID) {
            List.append(QPersistentModelIndex(at));
            return;
        }
        if (++walked % NodesBetweenEvents == 0) {
            const QPersistentModelIndex place(at);
            QCoreApplication::processEvents();
            if (!place.isValid() || SearchAborted)
                return; // the tree was rebuilt meanwhile, or the search was stopped
            at = place;
        }
    }
}

void TForm1::SearchTreeEditKeyPress()
{
    FindDocInTree(VirtualStringTree1, SearchTreeEdit->text());
    SearchTreeEdit->selectAll();
}

void TForm1::UnderWordToolButton2Click()
{
    if (!SearchTreeEdit->text().contains('%'))
        SearchTreeEdit->setText('%' + SearchTreeEdit->text());
}

void TForm1::UpdatetreeToolButtonClick() { RefreshTree(VirtualStringTree1); }

void TForm1::FindSpeedButtonClick() { FindAction->trigger(); }

void TForm1::ShowTreeActionExecute()
{
    PageControl1->setCurrentIndex(0);
    UpdateThumbPanel();
    if (VirtualStringTree1->treeModel()->RootNodeCount() == 0)
        RefreshTree(VirtualStringTree1);
}

void TForm1::FollowShownDocument()
{
    const TDocInfo_ &d = *CurrentDocInfo;
    DocListView->FollowDocument(TVelmarData::IsSystemDatabase(d.fdatabase) ? d.fDocId : -1);
    UserDocListView->FollowDocument(TVelmarData::IsUserDatabase(d.fdatabase) ? d.fDocId : -1);
    followShownDocumentInTree();
    SRichViewEditCaretMove(SRichViewEdit->caretLine(), SRichViewEdit->caretColumn());
}

void TForm1::followShownDocumentInTree()
{
    TDocTreeView *tree = VirtualStringTree1;
    const TDocInfo_ &d = *CurrentDocInfo;
    const TMyNodeData *node = tree->treeModel()->NodeData(tree->currentIndex());
    if (node) {
        const bool openedThrough = node->fID > 0 && node->fID == ShownStromId;
        const bool names = node->fDocID > 0 && node->fDocID == d.fDocId && node->fDatabase == d.fdatabase;
        if (openedThrough || names)
            return;
    }
    QModelIndex shown;
    try {
        shown = shownTreeNode();
    } catch (const DatabaseError &) {
        // Only the selection is at stake: it shows nothing rather than another document.
    }
    tree->RestoreCurrent(QPersistentModelIndex(shown));
    if (shown.isValid())
        tree->scrollTo(shown); // opens the nodes above it
}

QModelIndex TForm1::shownTreeNode()
{
    TDocTreeModel &model = *VirtualStringTree1->treeModel();
    if (model.RootNodeCount() == 0)
        return {}; // the tree is not read yet: its first read comes with the page
    const TDocInfo_ &d = *CurrentDocInfo;
    TTreePlaces places(VelmarData->ZConnection1);
    QList<int> rows;
    if (ShownStromId > 0)
        rows = {ShownStromId};
    else if (d.fDocId > 0 && TVelmarData::IsSystemDatabase(d.fdatabase))
        rows = places.RowsOfDocument(d.fDocId);
    places.Load(rows);
    // The way down as the rows give it: the model checks it level by level
    // against the rows it shows, and counting a big folder's rows in the
    // database would hold the window for tens of milliseconds.
    for (int row : std::as_const(rows)) {
        const QModelIndex at = NodeAtPlace(model, places.WayOf(row), row, {});
        if (at.isValid())
            return at;
    }
    return {};
}

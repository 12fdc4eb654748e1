/*
 * Builds the document tree lazily: each Node records whether its own record and its children have
 * been read, and index, rowCount and hasChildren read them on first request through InitNode and
 * InitChildren. The top level holds the STROM rows followed by m_listRoots extra roots for
 * favourites and history, whose children come from HeartList and HistoryList instead of the
 * database. STROM children are filled a whole level at once where possible, and a position left
 * unfilled reads its own record later. The editing calls keep row numbers consistent through
 * renumber and announce each change with the model's begin and end calls. The view emits Enter as
 * a signal and keeps the current node it picks on gaining focus from counting as the user's
 * choice.
 */
#include "mainwindow/DocTreeModel.h"

#include "lang/LANG_Lokalize.h"
#include "mainwindow/Glyphs.h"
#include "store/DocumentRows.h"

#include <QKeyEvent>

#include <algorithm>

TDocTreeModel::TDocTreeModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
    // The root has no record of its own. Marking it read keeps InitNode and InitChildren from
    // querying for it, so its children come only from Refresh or Clear.
    m_root->initialized = true;
    m_root->childrenInitialized = true;
}

TDocTreeModel::~TDocTreeModel() = default;

void TDocTreeModel::makeChildren(Node *node, int count)
{
    node->children.clear();
    // A negative count gives no children. Each child is a placeholder until InitNode or fillLevel
    // gives it its record.
    node->childCount = std::max(0, count);
    for (int i = 0; i < node->childCount; ++i) {
        auto child = std::make_unique<Node>();
        child->parent = node;
        child->row = i;
        node->children.push_back(std::move(child));
    }
    node->childrenInitialized = true;
}

void TDocTreeModel::renumber(Node *node)
{
    node->childCount = static_cast<int>(node->children.size());
    for (int i = 0; i < node->childCount; ++i)
        node->children[static_cast<size_t>(i)]->row = i;
}

int TDocTreeModel::stromChildCount(const Node *node) const
{
    // The last m_listRoots top-level children are the list roots, not STROM rows. For example, 5
    // top-level children with both roots on give 3 STROM rows.
    return node == m_root.get() ? node->childCount - m_listRoots : node->childCount;
}

void TDocTreeModel::Refresh()
{
    beginResetModel();
    // Every placeholder, list roots included, exists before the prefetch, so fillLevel can index
    // straight into the children.
    makeChildren(m_root.get(), VelmarData->GetTreeNodeCount(0) + m_listRoots);
    prefetchLevel(m_root.get());
    endResetModel();
}

void TDocTreeModel::prefetchLevel(Node *node) const
{
    if (stromChildCount(node) > 0)
        fillLevel(node, ReadTreeLevel(VelmarData->ZConnection1, node == m_root.get() ? 0 : node->data.fID));
}

void TDocTreeModel::fillLevel(Node *node, const QList<TreeLevelRow> &rows) const
{
    const int stromChildren = stromChildCount(node);
    for (const TreeLevelRow &row : rows) {
        // Poradi is 1-based. Positions beyond the counted STROM rows are skipped, so they never
        // reach the list roots or go out of range.
        if (row.Poradi < 1 || row.Poradi > stromChildren)
            continue;
        Node *child = node->children[static_cast<size_t>(row.Poradi - 1)].get();
        if (child->initialized)
            continue; // two rows at one position: the first one the database gave
        child->initialized = true;
        child->data = {row.IDDokumenty, row.IDSTROM, row.NAZEV, QStringLiteral("System")};
        child->hasChildren = row.HasChildren;
    }
}

void TDocTreeModel::Clear()
{
    beginResetModel();
    makeChildren(m_root.get(), 0);
    endResetModel();
}

TDocTreeModel::Node *TDocTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

void TDocTreeModel::InitNode(Node *node) const
{
    if (node->initialized)
        return;
    node->initialized = true;
    const int level = node->parent == m_root.get() ? 0 : node->parent->data.fID;
    TMyNodeData &d = node->data;
    const int topLevelRows = stromChildCount(m_root.get());
    // Top-level positions past the STROM rows are the list roots: the first is favourites with id
    // -1, the next history with id -2.
    if (level == 0 && node->row >= topLevelRows) {
        const bool favorites = node->row == topLevelRows;
        d.fID = favorites ? -1 : -2;
        d.fDocID = d.fID;
        d.fText = GetLangMessage(favorites ? Lang_Favorites : Lang_History);
        d.fDatabase = QStringLiteral("System");
        node->hasChildren = true;
        (favorites ? HeartList : HistoryList)->fNode = node;
        return;
    }
    // A child of a list root takes its entry at position row+1 from that list.
    if (level == -1 || level == -2) {
        const TMyList *list = level == -1 ? HeartList : HistoryList;
        list->GetParams(node->row + 1, d.fID, d.fText, d.fDatabase, d.fDocID);
        return;
    }
    // A STROM node that no level read has filled is read on its own. The count query decides only
    // whether it shows an expander.
    VelmarData->GetTreeNodeNameID(level, node->row + 1, d.fText, d.fID, d.fDocID, d.fDatabase);
    node->hasChildren = VelmarData->GetTreeNodeCount(d.fID) > 0;
}

void TDocTreeModel::InitChildren(Node *node) const
{
    if (node->childrenInitialized)
        return;
    InitNode(node);
    if (!node->hasChildren) {
        makeChildren(node, 0);
    } else if (node->data.fID >= 0) {
        // The level's rows are its children: their number is the child count.
        const QList<TreeLevelRow> rows = ReadTreeLevel(VelmarData->ZConnection1, node->data.fID);
        makeChildren(node, int(rows.size()));
        fillLevel(node, rows);
    } else {
        // A list root's children are placeholders, one per list entry, each read from the list by
        // InitNode.
        makeChildren(node, (node->data.fID == -2 ? HistoryList : HeartList)->Count());
    }
}

const TMyNodeData *TDocTreeModel::NodeData(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    Node *node = nodeOf(index);
    InitNode(node);
    return &node->data;
}

QModelIndex TDocTreeModel::FavoritesRoot() const
{
    // There is no list root without m_listRoots or with fewer than two top-level children.
    // Favourites is second to last: with 5 top-level children it is row 3.
    if (m_listRoots == 0 || m_root->childCount < 2)
        return QModelIndex();
    const int row = m_root->childCount - 2;
    return createIndex(row, 0, m_root->children[static_cast<size_t>(row)].get());
}

QModelIndex TDocTreeModel::HistoryRoot() const
{
    if (m_listRoots == 0 || m_root->childCount < 2)
        return QModelIndex();
    // History is always the last top-level row.
    const int row = m_root->childCount - 1;
    return createIndex(row, 0, m_root->children[static_cast<size_t>(row)].get());
}

void TDocTreeModel::SetNodeText(const QModelIndex &index, const QString &text)
{
    if (!index.isValid())
        return;
    Node *node = nodeOf(index);
    if (!node->initialized)
        return; // it reads its caption when first shown
    node->data.fText = text;
    Q_EMIT dataChanged(index, index);
}

void TDocTreeModel::ReinitNode(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    Node *node = nodeOf(index);
    // The old children are removed as one block and the new placeholders inserted as one, so views
    // drop every index into the old subtree before its nodes are freed.
    if (node->childCount > 0) {
        beginRemoveRows(index, 0, node->childCount - 1);
        makeChildren(node, 0);
        endRemoveRows();
    }
    node->initialized = false;
    node->childrenInitialized = false;
    // Clearing the flags and the record makes InitNode read the node afresh. Its new children are
    // counted here, not prefetched, so each is read singly when shown.
    node->data = TMyNodeData();
    InitNode(node);
    int count = 0;
    if (node->hasChildren)
        count = node->data.fID >= 0 ? VelmarData->GetTreeNodeCount(node->data.fID)
                                    : (node->data.fID == -2 ? HistoryList : HeartList)->Count();
    if (count > 0) {
        beginInsertRows(index, 0, count - 1);
        makeChildren(node, count);
        endInsertRows();
    } else {
        makeChildren(node, 0);
    }
    Q_EMIT dataChanged(index, index);
}

void TDocTreeModel::ReadNodeAgain(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    Node *node = nodeOf(index);
    node->initialized = false;
    node->data = TMyNodeData();
    InitNode(node);
    // A node that already has children listed keeps its expander, even if the fresh read says it
    // has none.
    node->hasChildren = node->hasChildren || node->childCount > 0;
    Q_EMIT dataChanged(index, index);
}

QModelIndex TDocTreeModel::AppendChild(const QModelIndex &Parent)
{
    Node *node = nodeOf(Parent);
    if (!node->childrenInitialized) {
        // Its first read counts the new row as well.
        node->hasChildren = true;
        Q_EMIT dataChanged(Parent, Parent);
        return QModelIndex();
    }
    // For the root this is after the last STROM row, before the list roots. renumber then shifts
    // those roots down by one.
    const int row = stromChildCount(node);
    beginInsertRows(Parent, row, row);
    auto child = std::make_unique<Node>();
    child->parent = node;
    node->children.insert(node->children.begin() + row, std::move(child));
    renumber(node);
    node->hasChildren = true;
    endInsertRows();
    return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex TDocTreeModel::MoveNode(const QModelIndex &index, const QModelIndex &NewParent, int BeforeRow)
{
    if (!index.isValid())
        return QModelIndex();
    Node *node = nodeOf(index);
    Node *from = node->parent;
    Node *to = nodeOf(NewParent);
    const QModelIndex oldParent = index.parent();
    const int row = node->row;
    // The target has not read its children, so the node is only removed, which frees it and its
    // subtree. The target reads it from the database with its other rows.
    if (!to->childrenInitialized) {
        beginRemoveRows(oldParent, row, row);
        from->children.erase(from->children.begin() + row);
        renumber(from);
        from->hasChildren = from->childCount > 0;
        endRemoveRows();
        to->hasChildren = true;
        // The target's index is built only so the view redraws its expander.
        const QModelIndex target = NewParent.isValid() ? createIndex(to->row, 0, to) : QModelIndex();
        if (target.isValid())
            Q_EMIT dataChanged(target, target);
        return QModelIndex();
    }
    // BeforeRow counts rows as before the move. Values out of range go to the start or to the end.
    BeforeRow = std::clamp(BeforeRow, 0, to->childCount);
    if (!beginMoveRows(oldParent, row, row, NewParent, BeforeRow))
        return index; // the node is there already, or would go under itself
    std::unique_ptr<Node> taken = std::move(from->children[static_cast<size_t>(row)]);
    from->children.erase(from->children.begin() + row);
    // Within one parent, taking the node out first shifts the later rows up: moving row 1 before
    // row 4 puts it at row 3.
    const int at = (from == to && BeforeRow > row) ? BeforeRow - 1 : BeforeRow;
    taken->parent = to;
    to->children.insert(to->children.begin() + at, std::move(taken));
    renumber(from);
    renumber(to);
    from->hasChildren = from->childCount > 0;
    to->hasChildren = true;
    endMoveRows();
    // node still points to the moved Node, so the new index is built from it at its new row.
    return createIndex(at, 0, node);
}

QModelIndex TDocTreeModel::NextInPreOrder(const QModelIndex &index) const
{
    // Each rowCount call reads that node's children, so a full walk reads the whole tree.
    if (rowCount(index) > 0)
        return this->index(0, 0, index);
    QModelIndex current = index;
    while (current.isValid()) {
        const QModelIndex parentIndex = current.parent();
        // Climbs until an ancestor has a next sibling. After the last node it reaches the invalid
        // top index and returns it.
        if (current.row() + 1 < rowCount(parentIndex))
            return this->index(current.row() + 1, 0, parentIndex);
        current = parentIndex;
    }
    return QModelIndex();
}

int TDocTreeModel::ImageIndex(const TMyNodeData &data)
{
    // Goes by document id alone: 0 is a folder, -1 and -2 are the list roots, and any other id is
    // a document.
    switch (data.fDocID) {
    case 0: return Glyphs::FolderNode;
    case -2: return Glyphs::HistoryRoot;
    case -1: return Glyphs::FavoritesRoot;
    default: return Glyphs::DocumentNode;
    }
}

QModelIndex TDocTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    Node *node = nodeOf(parent);
    InitChildren(node);
    // InitChildren runs first so that childCount is known. Only column 0 exists.
    if (column != 0 || row < 0 || row >= node->childCount)
        return QModelIndex();
    return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex TDocTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    Node *p = nodeOf(child)->parent;
    // Top-level nodes get the invalid index as parent, as the root is never exposed as an index.
    if (!p || p == m_root.get())
        return QModelIndex();
    return createIndex(p->row, 0, p);
}

int TDocTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    Node *node = nodeOf(parent);
    InitChildren(node);
    return node->childCount;
}

int TDocTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool TDocTreeModel::hasChildren(const QModelIndex &parent) const
{
    Node *node = nodeOf(parent);
    // The root's children are known from Refresh or Clear, so no read is needed.
    if (node == m_root.get())
        return m_root->childCount > 0;
    InitNode(node);
    return node->hasChildren;
}

QVariant TDocTreeModel::data(const QModelIndex &index, int role) const
{
    // Reads the node's record on first display.
    const TMyNodeData *d = NodeData(index);
    if (!d)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return d->fText;
    if (role == Qt::DecorationRole)
        return Glyphs::icon(ImageIndex(*d));
    return QVariant();
}

// ---------------------------------------------------------------- view

TDocTreeView::TDocTreeView(QWidget *parent) : QTreeView(parent), m_model(new TDocTreeModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

namespace {
// Row numbers from the top level down: compared as lists they give the tree's order.
QList<int> rowPath(QModelIndex index)
{
    QList<int> rows;
    for (; index.isValid(); index = index.parent())
        rows.prepend(index.row());
    return rows;
}
} // namespace

QModelIndex TDocTreeView::FirstSelected() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return QModelIndex();
    // Lists compare element by element, so [0, 2] comes before [1]: a node deep in the first
    // branch precedes the second top-level node.
    return *std::min_element(selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return rowPath(a) < rowPath(b);
    });
}

void TDocTreeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Q_EMIT enterPressed();
    QTreeView::keyPressEvent(event);
}

void TDocTreeView::RestoreCurrent(const QPersistentModelIndex &Node)
{
    // FocusingNow reports true while this runs, so selection changes made here can be told apart
    // from the user's.
    m_focusing = true;
    if (Node.isValid())
        selectionModel()->setCurrentIndex(Node, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    m_focusing = false;
}

void TDocTreeView::focusInEvent(QFocusEvent *event)
{
    const bool hadCurrent = currentIndex().isValid();
    // The base class may pick a current node while m_focusing is set, so that pick too can be told
    // apart from the user's.
    m_focusing = true;
    QTreeView::focusInEvent(event);
    // The node the view picked by itself is dropped again, so that the user's
    // first click on it still opens it.
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    m_focusing = false;
}

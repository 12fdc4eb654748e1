#pragma once

#include "store/Data.h"
#include "store/DocumentRows.h"

#include <QAbstractItemModel>
#include <QTreeView>

#include <memory>
#include <vector>

// The document tree: the STROM rows under their parents, then (unless turned
// off) the favourites root (-1) and the history root (-2) with the entries of
// their lists. Nodes are read from the database only when the view first needs them.
class TDocTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TDocTreeModel(QObject *parent = nullptr);
    ~TDocTreeModel() override;

    // Whether the favourites and history roots follow the top-level rows (set before Refresh).
    void SetListRoots(bool on) { m_listRoots = on ? 2 : 0; }

    // Clears every node and reads the number of top-level rows again.
    void Refresh();
    void Clear();
    int RootNodeCount() const { return m_root->childCount; }

    // The node's record, read on first use; nullptr for an invalid index.
    const TMyNodeData *NodeData(const QModelIndex &index) const;
    QModelIndex FavoritesRoot() const;
    QModelIndex HistoryRoot() const;
    // A new caption for a node already read (the list roots after a language change).
    void SetNodeText(const QModelIndex &index, const QString &text);
    // Reads the node again and rebuilds its children (after its list changed).
    void ReinitNode(const QModelIndex &index);
    // Reads the node's own record again, keeping its children.
    void ReadNodeAgain(const QModelIndex &index);
    // One more STROM child at the end of Parent's rows (the row the database
    // has just got); the new node's index, or an invalid index when Parent's
    // children are not read yet (they are read with it when first needed).
    QModelIndex AppendChild(const QModelIndex &Parent);
    // Moves the node with its subtree under NewParent before row BeforeRow
    // (numbered as before the move). When NewParent's children are not read
    // yet the node only leaves its place and NewParent reads it with the rest.
    // The node's new index, or an invalid one.
    QModelIndex MoveNode(const QModelIndex &index, const QModelIndex &NewParent, int BeforeRow);

    // The next node of a pre-order walk through the whole tree, reading nodes as it goes.
    QModelIndex NextInPreOrder(const QModelIndex &index) const;

    // Picture index by the node's document id: folder, roots, document.
    static int ImageIndex(const TMyNodeData &data);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Node {
        Node *parent = nullptr;
        int row = 0;
        bool initialized = false;
        bool hasChildren = false;
        bool childrenInitialized = false;
        int childCount = 0;
        TMyNodeData data;
        std::vector<std::unique_ptr<Node>> children;
    };

    Node *nodeOf(const QModelIndex &index) const;
    void InitNode(Node *node) const;
    void InitChildren(Node *node) const;
    static void makeChildren(Node *node, int count);
    static void renumber(Node *node);
    int stromChildCount(const Node *node) const;
    // Reads a whole STROM level in one statement and gives each child at
    // position Poradi its row; a position without a row is read on its own later.
    void prefetchLevel(Node *node) const;
    // Gives each child at position Poradi its row from a level already read.
    void fillLevel(Node *node, const QList<TreeLevelRow> &rows) const;

    std::unique_ptr<Node> m_root;
    int m_listRoots = 2; // the favourites and history roots at the end of the top level
};

// The tree view: Enter is reported as a signal, and the current node that the
// view picks by itself when it gets the keyboard focus is not a user's choice.
class TDocTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TDocTreeView(QWidget *parent = nullptr);
    TDocTreeModel *treeModel() const { return m_model; }
    bool FocusingNow() const { return m_focusing; }
    // The first selected node in tree order (not the first one the user picked); invalid when none is.
    QModelIndex FirstSelected() const;
    // Makes Node current and selected again without it counting as the user's choice.
    void RestoreCurrent(const QPersistentModelIndex &Node);

Q_SIGNALS:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    TDocTreeModel *m_model;
    bool m_focusing = false;
};

#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QModelIndex>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;
class TDocTreeView;
class TForm1;

// The tree editor: restructures the shared database's document tree. Every
// change is written at once; the dialog only closes.
class TTreeForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int CloseResult = 11;

    // MainWindow lends its tree search; it may be null (no search then).
    explicit TTreeForm(TForm1 *MainWindow, QWidget *parent = nullptr);

    void FillDocList();
    void ChangeLang();
    // Clears the tree and reads its top-level rows again.
    void RefreshTree();
    void UpdateTreeItem(const QString &Nazev, int DocID, int IDStrom);

    void VirtualStringTree1FocusChanged(const QModelIndex &Node);
    void AddSpeedButtonClick();
    void DelSpeedButtonClick();
    void ApplySpeedButtonClick();
    void UpSpeedButtonClick();
    void DownSpeedButtonClick();
    void LeftSpeedButtonClick();
    void RightSpeedButtonClick();
    void ExpandAllSpeedButtonClick();
    void CollapseAllSpeedButtonClick();
    void RefreshTreeSpeedButtonClick() { RefreshTree(); }
    void FindSpeedButtonClick();
    void SearchTreeEditKeyPress() { FindSpeedButtonClick(); }

    // The item the buttons act on: the first selected one in tree order.
    QModelIndex SelectedNode() const;
    // The document picked in the document box; 0 when none is picked (or its text was typed over).
    int ChosenDocID() const;

    TDocTreeView *VirtualStringTree1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLineEdit *TreeEdit = nullptr;
    QComboBox *DocComboBox = nullptr;
    QComboBox *IDComboBox = nullptr; // hidden: the document ids, row for row
    QToolButton *AddSpeedButton = nullptr;
    QToolButton *DelSpeedButton = nullptr;
    QToolButton *ApplySpeedButton = nullptr;
    QToolButton *UpSpeedButton = nullptr;
    QToolButton *DownSpeedButton = nullptr;
    QToolButton *LeftSpeedButton = nullptr;
    QToolButton *RightSpeedButton = nullptr;
    QToolButton *ExpandAllSpeedButton = nullptr;
    QToolButton *CollapseAllSpeedButton = nullptr;
    QToolButton *RefreshTreeSpeedButton = nullptr;
    QLineEdit *SearchTreeEdit = nullptr;
    QToolButton *FindSpeedButton = nullptr;
    QLabel *FindLabel = nullptr;
    QLabel *DocLabel = nullptr;
    QLabel *TreeLabel = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    void buildLayout();
    // Swaps the selected item with its sibling Step rows away (-1 up, +1 down).
    void swapWithSibling(int Step);
    void focusNode(const QModelIndex &Node);

    TForm1 *m_mainWindow = nullptr;
    QPersistentModelIndex m_fieldsNode; // the item the name and document fields were read from
};

// The dialog while it is open, null otherwise.
extern TTreeForm *TreeForm;

// Creates, fills, localizes and shows the tree editor modally; true only for
// modal result 1, which none of its controls gives.
bool ShowTreeEditor(TForm1 *MainWindow);

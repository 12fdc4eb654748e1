#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class RVDocument;

// The document nodes of the picker's tree by caption (the node is the "object").
using TCheckPointNodeList = QList<QPair<QString, QTreeWidgetItem *>>;

// The checkpoint picker: every shared document that is not deleted, grouped under
// its administrator's surname. Double-clicking a document reads its checkpoints;
// Assign turns the main editor's selection into a link to the chosen checkpoint.
class TSelectCheckPointForm : public QWidget {
    Q_OBJECT
public:
    // Node kinds, kept as the node's image index.
    enum NodeImage { GroupNode = 0, UnreadDocument = 1, ReadDocument = 2, CheckpointNode = 3 };

    explicit TSelectCheckPointForm(QWidget *parent = nullptr);
    ~TSelectCheckPointForm() override;

    void FillTree();
    void AssignButtonClick();
    void JvTreeViewDblClick();
    void FindItemByText(const QString &Text);
    void ChangeLanguage();
    void Edit1Change();
    void ComboBox1Click(int index);
    void CloseButtonClick();

    static int NodeImage(const QTreeWidgetItem *node);
    static int NodeDocID(const QTreeWidgetItem *node);

    QWidget *Panel1 = nullptr;
    QPushButton *CloseButton = nullptr;
    QTreeWidget *JvTreeView = nullptr;
    QWidget *Panel2 = nullptr;
    RVDocument *RichView = nullptr; // reads a document's checkpoints; never shown
    QStatusBar *StatusBar1 = nullptr;
    QPushButton *AssignButton = nullptr;
    QLabel *FindLabel = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
};

extern TSelectCheckPointForm *SelectCheckPointForm;
extern TCheckPointNodeList *CheckPointNodeList;

// Shows the picker (made on first use, then kept hidden between uses) and refills its tree.
void ShowCheckPointDialog();

// Search text and entry compared with only a to z made capitals.
QString UpperCaseLatinLetters(const QString &text);

void CheckPointDialogUnit_Initialization();
void CheckPointDialogUnit_Finalization();

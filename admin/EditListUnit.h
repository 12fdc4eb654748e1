#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TMyList;

// Deletes and reorders the entries of List in place; every press is final
// (the list's file is written later, by its owner).
void ShowListEditor(TMyList &List);

class TEditListForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int CloseResult = 11;

    explicit TEditListForm(TMyList &List, QWidget *parent = nullptr);

    void DeleteButtonClick();
    void MoveUpButtonClick();
    void MoveDownButtonClick();

    QListWidget *ListBox1 = nullptr;
    QPushButton *DeleteButton = nullptr, *MoveUpButton = nullptr, *MoveDownButton = nullptr,
                *CloseButton = nullptr;

private:
    int SelectedRow() const; // -1 when none
    // Row i of the box stays entry i of the list.
    void Move(int From, int To);

    TMyList &m_list;
};

// The dialog while ShowListEditor runs, else null.
extern TEditListForm *EditListForm;

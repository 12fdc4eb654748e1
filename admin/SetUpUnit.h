#pragma once

#include "store/HistoryRows.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;
class TMyList;

// Writes the documents of one update, of one kind, into the main window's editor.
using UpdateListWriter = std::function<void(UpdateReportKind Kind, int Act)>;

// The settings dialog: edits the favourites and the history, the maximum
// history length and (rights level 1) shows the statistics of one update.
// OK (result 1) puts the lists back and writes the options file at once;
// Cancel (result 2) changes nothing.
// FullRights: rights level 1; OptionFile: the data folder's "Option.ini".
int ShowSetUp(QWidget *Parent, bool FullRights, const QString &OptionFile, const UpdateListWriter &WriteList = {});

class TSetUpForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int OkResult = 1;
    static constexpr int CancelResult = 2;

    explicit TSetUpForm(QWidget *parent = nullptr);

    void ChangeLanguage();
    // Shows the two lists, the maximum history length and the highest update
    // number; the update page only at rights level 1.
    void Fill(bool FullRights);
    // After OK: the dialog's state into the lists and the options, then the
    // options file is written.
    void Apply(const QString &OptionFile);

    int GetMaxAct() const;
    int GetAct(int act) const;
    int GetNewCount(int act) const;
    int GetSmazano(int act) const;
    int GetCountIDDOc(int IDDoc) const;

    void ZjistitNumersBitBtnClick();
    void BitBtn1Click(); // updated documents
    void BitBtn2Click(); // deleted documents
    void BitBtn3Click(); // new documents
    void DelFavSpeedButtonClick();
    void DelHisSpeedButtonClick();
    void MoveUpFavSpeedButtonClick();
    void MoveDownFavSpeedButtonClick();
    void MoveUpHisSpeedButtonClick();
    void MoveDownHisSpeedButtonClick();

    void reject() override; // closing the window is Cancel

    UpdateListWriter WriteList;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *AktualizaceTabSheet = nullptr;

    QListWidget *favoriteListBox = nullptr;
    QToolButton *DelFavSpeedButton = nullptr, *MoveUpFavSpeedButton = nullptr, *MoveDownFavSpeedButton = nullptr;
    QLabel *FavoritesLabel = nullptr;
    QListWidget *HistoryListBox = nullptr;
    QToolButton *DelHisSpeedButton = nullptr, *MoveUpHisSpeedButton = nullptr, *MoveDownHisSpeedButton = nullptr;
    QLabel *HistoryLabel = nullptr, *HisCntLabel = nullptr;
    QSpinBox *MaxCntHisSpinEdit = nullptr;
    QLabel *Label1 = nullptr;

    QSpinBox *SpinEdit1 = nullptr;
    QLabel *UpdateLabel = nullptr;
    QPushButton *ZjistitNumersBitBtn = nullptr;
    QLabel *ActPanel = nullptr, *DelPanel = nullptr, *NewPanel = nullptr;
    QLabel *ActDocLabel = nullptr, *DeletedDocLabel = nullptr, *NewDocLabel = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;

    QPushButton *OkButton = nullptr;
    QPushButton *StornoButton = nullptr;

private:
    QWidget *buildDocumentsPage();
    QWidget *buildUpdatePage();
    void writeList(UpdateReportKind Kind);

    int m_okMaxHistoryCnt = 0; // the spin boxes as OK was pressed
    int m_okUpdateNumber = 0;
};

extern TSetUpForm *SetUpForm; // while the dialog is open

// Rows of a list box that shows a TMyList: the caption, with the entry's item.
void FillListBox(QListWidget *Box, const TMyList &List);
// The list becomes the box's rows in the box's order; items left out are freed.
void ApplyListBox(const QListWidget *Box, TMyList &List);
// The selected row moves by Delta (-1 or 1) and stays selected; nothing at an end.
void MoveSelectedRow(QListWidget *Box, int Delta);
void DeleteSelectedRow(QListWidget *Box);

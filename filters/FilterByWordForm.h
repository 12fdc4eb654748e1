#pragma once

#include "filters/Filter_ByWordUnit.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What the word dialog keeps between runs.
struct TFilterByWordFormState {
    QStringList History; // the combo box's items
    bool ShowResult = false;
    bool OnlyFirstRec = false;
    bool CompleteWord = false;
    bool IndividualWord = false;
    bool DifferentChar = false;
    int DirectionItemIndex = 1;
    bool HasPosition = false;
    QPoint Position;
    QString ActiveControl; // object name of the focused control
};

// The dialog state in the user's settings: QSettings "Kvan"/"VELMAR",
// group "find/FilterByWordForm".
class TFilterByWordFormStorage {
public:
    TFilterByWordFormState Load() const;
    void Save(const TFilterByWordFormState &state) const;
};

// The word filter's dialog: search text with its history and the options of
// the full-text search.
class TFilterByWordForm : public QDialog {
    Q_OBJECT
public:
    explicit TFilterByWordForm(QWidget *parent = nullptr);

    void SetState(const TFilterByWordFormState &state);
    TFilterByWordFormState State() const;
    void SetSearchText(const QString &text);
    QString SearchText() const;
    TWordSearchOptions Options() const; // tick states, enabled or not

    QLabel *FindLabel = nullptr;
    QComboBox *SerchCombo = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QCheckBox *ShowResultCheckBox = nullptr;
    QCheckBox *OnlyFirstRecCheck = nullptr;
    QCheckBox *CompleteWord = nullptr;
    QCheckBox *IndividualWord = nullptr;
    QCheckBox *DifferentChar = nullptr;
    QGroupBox *Direction = nullptr; // hidden; kept for the registry field only

    void SerchComboChange();
    void ShowResultCheckBoxClick();
    void OKButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int DirectionItemIndex() const;
    void SetDirectionItemIndex(int index);

    QRadioButton *m_up = nullptr;
    QRadioButton *m_down = nullptr;
    QString m_activeControl;
};

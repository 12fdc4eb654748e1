#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SRichViewEdit;

// The paged editor's search tool window: a small window that stays open beside
// the editor and finds text in it from the caret, forward or up, while the
// editor stays usable. A search without a hit says so on the window's status
// line instead of a message box.
class RVSearchToolWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RVSearchToolWindow(QWidget *parent = nullptr);

    void setEditor(SRichViewEdit *editor);
    // Takes the texts of the editor layer's current language.
    void localize();

    // Finds the next hit of the text box's text; false when there is none.
    bool findNext();

    QLineEdit *textBox() const { return m_text; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QCheckBox *wholeWordBox() const { return m_wholeWord; }
    QCheckBox *upBox() const { return m_up; }
    QString status() const;

protected:
    // The first showing places the window over its main window, not in a corner of the screen.
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false;
    SRichViewEdit *m_editor = nullptr;
    QLabel *m_what;
    QLineEdit *m_text;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_up;
    QPushButton *m_find;
    QPushButton *m_close;
    QLabel *m_status;
};

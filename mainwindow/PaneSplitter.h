#pragma once

#include <QSplitter>

class QToolButton;

// The splitter between the left pane and the main pane: a 12-pixel handle with
// a button that moves the border to the left (minimizes the left pane, or
// brings a maximized one back) and one that moves it to the right (maximizes
// the left pane, or brings a minimized one back).
class TPaneSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TPaneSplitter(QWidget *parent = nullptr);

    bool Minimized() const { return sizes().value(0) == 0; }
    bool Maximized() const { return sizes().value(1) == 0 && sizes().value(0) > 0; }
    void Minimize();
    void Maximize();
    // The left pane at Width (the last width it had when Width is 0), the rest to the main pane.
    void Restore(int Width = 0);
    void MoveLeft();
    void MoveRight();

    QToolButton *MinimizeButton() const;
    QToolButton *MaximizeButton() const;

protected:
    QSplitterHandle *createHandle() override;

private:
    void rememberWidth();
    int m_width = 218;
};

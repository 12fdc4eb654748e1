#pragma once

#include <QTabBar>
#include <QTabWidget>

// The page control's tab bar: a change made while it handles an input event is the user's.
class TPageTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;
    bool HandlingUserInput() const { return m_userInput; }
    // Runs an input handler with changes counted as the user's.
    template <typename Handler> void asUser(Handler handler)
    {
        const bool outer = m_userInput;
        m_userInput = true;
        handler();
        m_userInput = outer;
    }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *event) override;
#endif

private:
    bool m_userInput = false;
};

// The left pane's page control: reports the pages the user turns to (mouse,
// keyboard, wheel), not the ones the program shows by itself.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

Q_SIGNALS:
    void userPageChanged(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TPageTabBar *m_bar;
};

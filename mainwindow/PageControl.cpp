#include "mainwindow/PageControl.h"

void TPageTabBar::mousePressEvent(QMouseEvent *event)
{
    asUser([&] { QTabBar::mousePressEvent(event); });
}

void TPageTabBar::keyPressEvent(QKeyEvent *event)
{
    asUser([&] { QTabBar::keyPressEvent(event); });
}

#if QT_CONFIG(wheelevent)
void TPageTabBar::wheelEvent(QWheelEvent *event)
{
    asUser([&] { QTabBar::wheelEvent(event); });
}
#endif

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent), m_bar(new TPageTabBar(this))
{
    setTabBar(m_bar);
    // Emitted once the page is shown, still inside the tab bar's input handler.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_bar->HandlingUserInput())
            Q_EMIT userPageChanged(index);
    });
}

void TPageControl::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and its kin turn pages from the page control itself.
    m_bar->asUser([&] { QTabWidget::keyPressEvent(event); });
}

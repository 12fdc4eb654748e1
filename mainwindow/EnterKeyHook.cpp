/*
 * Swallows Return and Enter key presses aimed at one widget and runs a stored handler instead. The
 * hook is the widget's child, so it is destroyed along with the widget.
 */
#include "mainwindow/EnterKeyHook.h"

#include <QKeyEvent>
#include <QWidget>

TEnterKeyHook::TEnterKeyHook(QWidget *target, std::function<void()> handler)
    : QObject(target), m_handler(std::move(handler))
{
    target->installEventFilter(this);
}

bool TEnterKeyHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_handler();
            // Returning true consumes the key, so the widget's own Enter handling never runs.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

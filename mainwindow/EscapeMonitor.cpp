/*
 * Watches every key event in the application for Esc. It keeps a pressed flag that Poll reads and
 * clears, and a held flag that makes Poll wait until the key is released.
 */
#include "mainwindow/EscapeMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

TEscapeMonitor::TEscapeMonitor() { QCoreApplication::instance()->installEventFilter(this); }

TEscapeMonitor::~TEscapeMonitor()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TEscapeMonitor::Poll()
{
    if (m_held)
        return false;
    const bool seen = m_pressed;
    m_pressed = false;
    return seen;
}

bool TEscapeMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            const bool press = event->type() == QEvent::KeyPress;
            // A release never clears m_pressed, so a press stays recorded until Poll reports it.
            if (press)
                m_pressed = true;
            // Auto-repeat events arrive while the key is still down, so only real presses and
            // releases change the held state.
            if (!key->isAutoRepeat())
                m_held = press;
        }
    }
    return QObject::eventFilter(watched, event);
}

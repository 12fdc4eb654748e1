/*
 * Counts live guards in a file-wide counter and, only when a GUI application exists, pushes an
 * override cursor that the destructor pops.
 */
#include "platform/CursorGuard.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int guards = 0;
}

CursorGuard::CursorGuard(Qt::CursorShape shape)
{
    ++guards;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        m_set = true;
    }
}

CursorGuard::~CursorGuard()
{
    --guards;
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

int CursorGuard::depth() { return guards; }

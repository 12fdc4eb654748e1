/*
 * Runs the given release on a pool thread, then hands unused heap pages back to the system.
 */
#include "mainwindow/FreedMemory.h"

#include <QThreadPool>

#include <malloc.h>

void FreedMemory::GiveBack(std::function<void()> free)
{
    QThreadPool::globalInstance()->start([free = std::move(free)]() mutable {
        if (free)
            free();
        free = {};
        malloc_trim(0);
    });
}

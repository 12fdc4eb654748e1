/*
 * Closes windows from the top down, asking topmost() again after each close; the walk stops as
 * soon as the same window is still on top.
 */
#include "platform/ModalWindows.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace {
// The open popup or modal window above all others.
QWidget *topmost()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}
} // namespace

int CloseModalWindows()
{
    int closed = 0;
    while (QWidget *window = topmost()) {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
        // Checked before counting, so a window that stayed open is not counted.
        if (window == topmost())
            break;
        ++closed;
    }
    return closed;
}

bool ModalWindowOpen() { return topmost() != nullptr; }

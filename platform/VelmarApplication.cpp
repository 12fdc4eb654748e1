/*
 * Installs DialogSizing as an event filter for the whole application and catches any
 * std::exception thrown from an event handler, showing its text through Dialogs::error.
 */
#include "platform/VelmarApplication.h"

#include "platform/DialogSizing.h"
#include "platform/Dialogs.h"
#include "platform/VelmarError.h"

VelmarApplication::VelmarApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installEventFilter(new DialogSizing(this));
}

bool VelmarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showException(e);
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void VelmarApplication::showException(const std::exception &e)
{
    // A VelmarError shows its QString message; any other exception shows what() decoded as local
    // 8-bit text.
    if (const auto *v = dynamic_cast<const VelmarError *>(&e))
        Dialogs::error(v->message());
    else
        Dialogs::error(QString::fromLocal8Bit(e.what()));
}

#include "platform/DialogSizing.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

namespace {
// Room the window frame takes beside the title: its icon and three buttons.
constexpr int FrameButtonsWidth = 140;
const char *const FittedProperty = "velmarDialogFitted";
} // namespace

int DialogSizing::titleWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true); // title bars commonly use a bold face: measure the wider one
    return QFontMetrics(font).horizontalAdvance(title) + FrameButtonsWidth;
}

void DialogSizing::fit(QDialog *dialog)
{
    for (QTabWidget *tabs : dialog->findChildren<QTabWidget *>()) {
        tabs->tabBar()->setElideMode(Qt::ElideNone);
        tabs->setUsesScrollButtons(false);
    }
    if (QLayout *layout = dialog->layout())
        layout->activate();
    QSize wanted = dialog->size().expandedTo(dialog->minimumSizeHint());
    wanted.setWidth(qMax(wanted.width(), titleWidth(dialog->windowTitle())));
    if (const QScreen *screen = dialog->screen()) {
        const QSize available = screen->availableGeometry().size();
        wanted = wanted.boundedTo(available);
    }
    QLayout *layout = dialog->layout();
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        // The layout fixes the size to its own hint at every activation: the title's
        // width goes into the layout as an empty strut, so the dialog keeps it.
        if (wanted.width() > layout->sizeHint().width()) {
            auto *strut = new QSpacerItem(wanted.width() - layout->contentsMargins().left()
                                              - layout->contentsMargins().right(),
                                          0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            if (auto *grid = qobject_cast<QGridLayout *>(layout))
                grid->addItem(strut, grid->rowCount(), 0, 1, grid->columnCount());
            else
                layout->addItem(strut);
            layout->activate();
        }
    } else if (wanted != dialog->size())
        dialog->resize(wanted);
}

bool DialogSizing::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && !dialog->property(FittedProperty).toBool()) {
            dialog->setProperty(FittedProperty, true);
            fit(dialog);
        }
    }
    return QObject::eventFilter(watched, event);
}

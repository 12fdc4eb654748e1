/*
 * Shows a centred hint label on the editor's viewport while nothing is open, and places it again
 * whenever the viewport is resized while it is visible.
 */
#include "mainwindow/StartHint.h"

#include <QAbstractScrollArea>
#include <QEvent>

TStartHint::TStartHint(QAbstractScrollArea *editor) : QLabel(editor->viewport())
{
    setObjectName(QStringLiteral("StartHint"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // Clicks pass through the hint to the editor beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMargin(16);
    setStyleSheet(QStringLiteral("QLabel { background: palette(base); color: palette(text); "
                                 "border: 1px solid palette(mid); border-radius: 6px; }"));
    QFont bigger = font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.2);
    setFont(bigger);
    editor->viewport()->installEventFilter(this);
    hide();
}

void TStartHint::Follow(bool nothingOpen)
{
    setVisible(nothingOpen);
    if (nothingOpen) {
        place();
        raise();
    }
}

bool TStartHint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void TStartHint::place()
{
    const QWidget *area = parentWidget();
    // The hint is at most 520 wide, with 20 spare at each side. A 400-wide viewport gives a width
    // of 360 at x 20, and the top sits a quarter of the way down but never above 20.
    const int width = std::min(area->width() - 40, 520);
    const int height = heightForWidth(width);
    setGeometry((area->width() - width) / 2, std::max(20, area->height() / 4 - height / 2), width, height);
}

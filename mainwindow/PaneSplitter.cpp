/*
 * A horizontal splitter whose every handle carries two arrow buttons that call MoveLeft and
 * MoveRight on the splitter. Those two switch the left pane between minimized, maximized and a
 * remembered width. rememberWidth records that width after each drag and before every Minimize or
 * Maximize, but only while both panes are visible. Restore can therefore always go back to the
 * last layout that showed both panes.
 */
#include "mainwindow/PaneSplitter.h"

#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both as the splitter's handle width and as the buttons' width, so the buttons fill the
// handle across.
constexpr int HandleWidth = 12;

class PaneHandle : public QSplitterHandle {
public:
    PaneHandle(TPaneSplitter *splitter) : QSplitterHandle(Qt::Horizontal, splitter)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        layout->addStretch();
        // The lambdas keep the splitter pointer, so a click acts on the splitter that created this
        // handle through createHandle.
        left = button(Qt::LeftArrow, "MinimizeButton", [splitter] { splitter->MoveLeft(); });
        right = button(Qt::RightArrow, "MaximizeButton", [splitter] { splitter->MoveRight(); });
        layout->addWidget(left);
        layout->addWidget(right);
        layout->addStretch();
    }

    QToolButton *left = nullptr;
    QToolButton *right = nullptr;

private:
    template <typename F> QToolButton *button(Qt::ArrowType arrow, const char *name, F onClick)
    {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(arrow);
        b->setAutoRaise(true);
        b->setFixedSize(HandleWidth, 24);
        b->setCursor(Qt::ArrowCursor);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, onClick);
        return b;
    }
};

} // namespace

TPaneSplitter::TPaneSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(HandleWidth);
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this] { rememberWidth(); });
}

QSplitterHandle *TPaneSplitter::createHandle() { return new PaneHandle(this); }

QToolButton *TPaneSplitter::MinimizeButton() const
{
    // handle(1) is the handle between the first and second pane. The cast holds because
    // createHandle makes every handle a PaneHandle. With fewer than two widgets there is no such
    // border, and nullptr is returned.
    return count() > 1 ? static_cast<PaneHandle *>(handle(1))->left : nullptr;
}

QToolButton *TPaneSplitter::MaximizeButton() const
{
    return count() > 1 ? static_cast<PaneHandle *>(handle(1))->right : nullptr;
}

void TPaneSplitter::rememberWidth()
{
    const QList<int> s = sizes();
    // A collapsed pane is never remembered. After Minimize the sizes are {0, 800}, so m_width
    // keeps the earlier width and Restore brings it back.
    if (s.value(0) > 0 && s.value(1) > 0)
        m_width = s.value(0);
}

void TPaneSplitter::Minimize()
{
    rememberWidth();
    const QList<int> s = sizes();
    // The total width is kept and handed to the main pane: {218, 600} becomes {0, 818}.
    setSizes({0, s.value(0) + s.value(1)});
}

void TPaneSplitter::Maximize()
{
    rememberWidth();
    const QList<int> s = sizes();
    setSizes({s.value(0) + s.value(1), 0});
}

void TPaneSplitter::Restore(int Width)
{
    if (Width > 0)
        m_width = Width;
    const QList<int> s = sizes();
    const int total = s.value(0) + s.value(1);
    // With sizes {0, 818} and m_width 218 the result is {218, 600}. A remembered width larger than
    // the total leaves the main pane at 0 rather than negative.
    setSizes({m_width, std::max(0, total - m_width)});
}

void TPaneSplitter::MoveLeft()
{
    // From a normal or minimized state this minimizes. Minimizing again changes nothing, because
    // rememberWidth skips a zero-width left pane.
    if (Maximized())
        Restore();
    else
        Minimize();
}

void TPaneSplitter::MoveRight()
{
    // The mirror of MoveLeft: a minimized pane comes back to its remembered width, and any other
    // state maximizes.
    if (Minimized())
        Restore();
    else
        Maximize();
}

#include "mainwindow/PathViewer.h"

#include "mainwindow/Glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TPathViewer::TPathViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdresarkPathViewer"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    m_nextButton = new QToolButton(this);
    m_nextButton->setObjectName(QStringLiteral("PathNextButton"));
    m_nextButton->setIcon(Glyphs::icon(Glyphs::PathButton));
    m_nextButton->setAutoRaise(true);
    m_nextButton->hide();
    m_dropButton = new QToolButton(this);
    m_dropButton->setObjectName(QStringLiteral("PathDropButton"));
    m_dropButton->setArrowType(Qt::DownArrow);
    m_dropButton->setAutoRaise(true);
    auto *frame = new QWidget(this);
    m_elementsLayout = new QHBoxLayout(frame);
    m_elementsLayout->setContentsMargins(0, 0, 0, 0);
    m_elementsLayout->setSpacing(0);
    layout->addWidget(m_nextButton);
    layout->addWidget(frame, 1);
    layout->addWidget(m_dropButton);
    // A signal-to-signal connection: the button's click is re-emitted as the viewer's own signal.
    connect(m_nextButton, &QToolButton::clicked, this, &TPathViewer::BtnClick);
    connect(m_dropButton, &QToolButton::clicked, this, &TPathViewer::DropBtnClick);
}

void TPathViewer::setPath(const QString &path)
{
    // An empty path gives no elements; splitting it would give one empty element and an empty
    // button.
    m_elements = path.isEmpty() ? QStringList() : path.split('\\');
    rebuild();
}

void TPathViewer::setButtonVisible(bool visible) { m_nextButton->setVisible(visible); }

bool TPathViewer::buttonVisible() const { return !m_nextButton->isHidden(); }

void TPathViewer::rebuild()
{
    while (QLayoutItem *item = m_elementsLayout->takeAt(0)) {
        // The trailing stretch item has no widget, so this deletes a null pointer, which does
        // nothing.
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_elements.size(); ++i) {
        if (i > 0)
            m_elementsLayout->addWidget(new QLabel(QStringLiteral(" \\ ")));
        auto *element = new QToolButton;
        element->setText(m_elements[i]);
        element->setAutoRaise(true);
        // The last element gets the document icon and the others get folder icons. With three
        // elements the icons are folder, folder, document.
        element->setIcon(Glyphs::icon(i + 1 < m_elements.size() ? Glyphs::Folder : Glyphs::Document));
        element->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // i is captured by value, so each button reports its own index even after later rebuilds.
        connect(element, &QToolButton::clicked, this, [this, i] { Q_EMIT PathClick(i); });
        m_elementsLayout->addWidget(element);
    }
    // Added after the elements so that they stay packed to the left of the frame.
    m_elementsLayout->addStretch(1);
}

void TPathViewer::setButtonHints(const QString &nextPath, const QString &allPaths)
{
    m_nextButton->setToolTip(nextPath);
    m_dropButton->setToolTip(allPaths);
}

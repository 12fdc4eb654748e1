#include "platform/richview/RVRuler.h"

#include "platform/richview/SRichViewEdit.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kThickness = 22;
constexpr int kGrip = 4;
} // namespace

RVRuler::RVRuler(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
{
    setMouseTracking(true);
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
}

QSize RVRuler::sizeHint() const { return {kThickness, kThickness}; }

void RVRuler::setEditor(SRichViewEdit *editor)
{
    m_editor = editor;
    auto repaint = [this] { update(); };
    connect(editor, &SRichViewEdit::zoomChanged, this, repaint);
    connect(editor, &SRichViewEdit::pageScrolled, this, repaint);
    connect(editor, &SRichViewEdit::modifiedChanged, this, repaint);
    connect(editor, &SRichViewEdit::changed, this, repaint);
    update();
}

void RVRuler::setUnits(RVUnit units)
{
    m_units = units;
    update();
}

double RVRuler::pageStart() const
{
    if (!m_editor)
        return 0;
    const int page = m_editor->scrolledPage();
    const QRect r = m_editor->pageRect(page);
    const QPoint origin = m_editor->viewport()->mapTo(window(), r.topLeft()) - mapTo(window(), QPoint(0, 0));
    return m_orientation == Qt::Horizontal ? origin.x() : origin.y();
}

double RVRuler::toRuler(double twips) const
{
    const double zoom = m_editor ? m_editor->zoomPercent() / 100.0 : 1.0;
    return pageStart() + RVUnits::twipsToPixels(twips) * zoom;
}

double RVRuler::toTwips(double rulerPos) const
{
    const double zoom = m_editor ? m_editor->zoomPercent() / 100.0 : 1.0;
    return RVUnits::pixelsToTwips((rulerPos - pageStart()) / zoom);
}

int RVRuler::marginAt(double pos) const
{
    if (!m_editor)
        return 0;
    const RVPageSetup &p = m_editor->document().pageSetup();
    const bool h = m_orientation == Qt::Horizontal;
    const double first = toRuler(h ? p.leftMargin : p.topMargin);
    const double second = toRuler(h ? p.width - p.rightMargin : p.height - p.bottomMargin);
    if (std::abs(pos - first) <= kGrip)
        return 1;
    if (std::abs(pos - second) <= kGrip)
        return 2;
    return 0;
}

void RVRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
    if (!m_editor)
        return;
    const RVPageSetup &page = m_editor->document().pageSetup();
    const bool h = m_orientation == Qt::Horizontal;
    const double length = h ? page.width : page.height;
    const double m1 = h ? page.leftMargin : page.topMargin;
    const double m2 = length - (h ? page.rightMargin : page.bottomMargin);
    auto band = [&](double from, double to, const QColor &c) {
        const double a = toRuler(from), b = toRuler(to);
        p.fillRect(h ? QRectF(a, 3, b - a, height() - 6) : QRectF(3, a, width() - 6, b - a), c);
    };
    band(0, length, palette().color(QPalette::Midlight));
    band(m1, m2, Qt::white);
    // Marks every unit, with a number every whole unit (every 10 for small units).
    const double perUnit = RVUnits::twipsPerUnit(m_units);
    const double zoom = m_editor->zoomPercent() / 100.0;
    int numberEvery = 1;
    while (RVUnits::twipsToPixels(perUnit * numberEvery) * zoom < 28)
        numberEvery *= m_units == RVUnit::Inches ? 2 : 5;
    QFont f = font();
    f.setPointSizeF(7);
    p.setFont(f);
    p.setPen(palette().color(QPalette::Text));
    for (int i = 0; i * perUnit <= length; ++i) {
        const double at = toRuler(i * perUnit);
        const bool numbered = i % numberEvery == 0;
        if (!numbered && RVUnits::twipsToPixels(perUnit) * zoom < 4)
            continue;
        const double tick = numbered ? 0 : 6;
        if (h) {
            if (numbered && i > 0)
                p.drawText(QRectF(at - 15, 3, 30, height() - 6), Qt::AlignCenter, QString::number(i));
            else
                p.drawLine(QPointF(at, 6 + tick / 2), QPointF(at, height() - 6 - tick / 2));
        } else {
            if (numbered && i > 0)
                p.drawText(QRectF(3, at - 8, width() - 6, 16), Qt::AlignCenter, QString::number(i));
            else
                p.drawLine(QPointF(6 + tick / 2, at), QPointF(width() - 6 - tick / 2, at));
        }
    }
    if (m_dragging) {
        p.setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
        if (h)
            p.drawLine(QPointF(m_dragPos, 0), QPointF(m_dragPos, height()));
        else
            p.drawLine(QPointF(0, m_dragPos), QPointF(width(), m_dragPos));
    }
}

void RVRuler::mousePressEvent(QMouseEvent *e)
{
    if (!m_editor || m_editor->isReadOnly() || e->button() != Qt::LeftButton)
        return;
    const double pos = m_orientation == Qt::Horizontal ? e->position().x() : e->position().y();
    m_dragging = marginAt(pos);
    m_dragPos = pos;
}

void RVRuler::mouseMoveEvent(QMouseEvent *e)
{
    const double pos = m_orientation == Qt::Horizontal ? e->position().x() : e->position().y();
    if (m_dragging) {
        m_dragPos = pos;
        update();
        return;
    }
    const bool grip = m_editor && !m_editor->isReadOnly() && marginAt(pos);
    setCursor(grip ? (m_orientation == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor) : Qt::ArrowCursor);
}

void RVRuler::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_dragging)
        return;
    const int which = m_dragging;
    m_dragging = 0;
    const double pos = m_orientation == Qt::Horizontal ? e->position().x() : e->position().y();
    RVPageSetup page = m_editor->document().pageSetup();
    const bool h = m_orientation == Qt::Horizontal;
    const int length = h ? page.width : page.height;
    const int at = std::clamp(int(std::lround(toTwips(pos))), 0, length);
    int &first = h ? page.leftMargin : page.topMargin;
    int &second = h ? page.rightMargin : page.bottomMargin;
    // At least 1 cm of text stays between the margins.
    if (which == 1)
        first = std::clamp(at, 0, length - second - 567);
    else
        second = std::clamp(length - at, 0, length - first - 567);
    if (!(page == m_editor->document().pageSetup())) {
        m_editor->setPageSetup(page);
        m_editor->setModified(true);
    }
    update();
}

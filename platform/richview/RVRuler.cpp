/*
 * Provides a horizontal or vertical ruler widget bound to an SRichViewEdit. It maps page twips to
 * its own pixels through the scrolled page's position and the editor's zoom. It paints the page,
 * its margins and the unit marks, and when horizontal also the caret paragraph's indents and tab
 * stops. A press records which part partAt hit, moves only store and repaint the drag position,
 * and the release commits the change through the page setup or RVEditCommands. Every editor change
 * signal just repaints, since everything shown is recomputed from the editor on each paint.
 */
#include "platform/richview/RVRuler.h"

#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVPageLanguage.h"
#include "platform/richview/SRichViewEdit.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {
// Depth of the ruler across its direction, in pixels.
constexpr int kThickness = 22;
// Pixels on either side of a marker or margin that still count as a hit.
constexpr int kGrip = 4;
constexpr int kBand = 8;      // height of the indent markers' bands at the top and bottom
constexpr int kDragOff = 12;  // a stop dragged this far beyond the ruler goes
// 567 twips is one centimetre.
constexpr int kMinText = 567; // text width an indent or margin always leaves

using Text = RVPageLanguage::Text;
// Hints in the order of hints().
const Text kHintTexts[] = {Text::LeftMarginHint, Text::RightMarginHint, Text::TopMarginHint, Text::BottomMarginHint,
                           Text::LeftIndentHint, Text::FirstIndentHint, Text::RightIndentHint, Text::TabStopHint,
                           Text::LeftTab,        Text::CenterTab,       Text::RightTab,        Text::DecimalTab};
// Indexes into m_hints. hTabKinds is the first of the four tab-kind hints, and the current kind
// (Left, Center, Right, Decimal as 0 to 3) is added to it.
enum Hint { hLeftMargin, hRightMargin, hTopMargin, hBottomMargin, hLeftIndent, hFirstIndent, hRightIndent, hTabStop,
            hTabKinds };
} // namespace

RVRuler::RVRuler(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
{
    // Mouse tracking lets moves without a button update the cursor over grips.
    setMouseTracking(true);
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    // The hints are read here; calling localize() again reloads them in the current language.
    localize();
}

QSize RVRuler::sizeHint() const { return {kThickness, kThickness}; }

// Any of these signals can change what the ruler shows, so each one simply repaints.
void RVRuler::setEditor(SRichViewEdit *editor)
{
    m_editor = editor;
    auto repaint = [this] { update(); };
    connect(editor, &SRichViewEdit::zoomChanged, this, repaint);
    connect(editor, &SRichViewEdit::pageScrolled, this, repaint);
    connect(editor, &SRichViewEdit::modifiedChanged, this, repaint);
    connect(editor, &SRichViewEdit::changed, this, repaint);
    connect(editor, &SRichViewEdit::caretMoved, this, repaint);
    connect(editor, &SRichViewEdit::selectionChanged, this, repaint);
    update();
}

void RVRuler::setUnits(RVUnit units)
{
    m_units = units;
    update();
}

void RVRuler::localize()
{
    m_hints.clear();
    for (Text t : kHintTexts)
        m_hints.append(RVPageLanguage::text(t));
}

QStringList RVRuler::hints() const { return m_hints; }

// The tab-kind button sits at the horizontal ruler's left end. A vertical ruler has none, and its
// empty rect contains no point.
QRect RVRuler::tabKindBox() const
{
    return m_orientation == Qt::Horizontal ? QRect(1, 2, kThickness - 4, kThickness - 4) : QRect();
}

// Returns the scrolled page's top-left corner along the ruler, in ruler pixels. Both the page rect
// and the ruler are mapped into the window's coordinates and subtracted. Without an editor it
// returns 0.
double RVRuler::pageStart() const
{
    if (!m_editor)
        return 0;
    const int page = m_editor->scrolledPage();
    const QRect r = m_editor->pageRect(page);
    const QPoint origin = m_editor->viewport()->mapTo(window(), r.topLeft()) - mapTo(window(), QPoint(0, 0));
    return m_orientation == Qt::Horizontal ? origin.x() : origin.y();
}

// Converts twips from the page's edge to ruler pixels: at 150% zoom a length lies 1.5 times its
// unzoomed pixel size from pageStart(). toTwips below undoes the same steps.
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

double RVRuler::along(const QPointF &pos) const { return m_orientation == Qt::Horizontal ? pos.x() : pos.y(); }

// Returns the style of the paragraph at the caret, read again on every call; without an editor it
// is a default-constructed style.
RVParaStyle RVRuler::caretPara() const
{
    if (!m_editor)
        return {};
    return m_editor->styleSheet().paraStyle(RVEditCommands::currentParaStyle(*m_editor));
}

// textLeft and textRight are the text area's edges in twips from the page's left edge.
int RVRuler::textLeft() const { return m_editor ? m_editor->pageSetup().leftMargin : 0; }

int RVRuler::textRight() const
{
    if (!m_editor)
        return 0;
    const RVPageSetup &p = m_editor->pageSetup();
    return p.width - p.rightMargin;
}

// Indents are relative to the text area, so each marker adds the left margin first. The first-line
// marker also adds leftIndent, since firstIndent is relative to it.
double RVRuler::leftIndentX() const { return toRuler(textLeft() + caretPara().leftIndent); }

double RVRuler::firstIndentX() const
{
    const RVParaStyle s = caretPara();
    return toRuler(textLeft() + s.leftIndent + s.firstIndent);
}

double RVRuler::rightIndentX() const { return toRuler(textRight() - caretPara().rightIndent); }

double RVRuler::tabStopX(int position) const { return toRuler(textLeft() + position); }

// Hit tests in order: tab-kind box, first-line marker in the top band, then left indent, right
// indent and tab stops in the bottom band, then the two margins, then the text area. The first
// match wins, so an indent marker near a margin takes the hit.
RVRuler::Part RVRuler::partAt(const QPointF &pos, int *tabPosition) const
{
    if (!m_editor)
        return Part::None;
    const bool h = m_orientation == Qt::Horizontal;
    const double at = along(pos);
    if (h) {
        if (tabKindBox().contains(pos.toPoint()))
            return Part::TabKind;
        const RVParaStyle s = caretPara();
        const auto near = [&](double x) { return std::abs(at - x) <= kGrip; };
        if (pos.y() < kBand && near(firstIndentX()))
            return Part::FirstIndent;
        if (pos.y() >= height() - kBand) {
            if (near(leftIndentX()))
                return Part::LeftIndent;
            if (near(rightIndentX()))
                return Part::RightIndent;
            for (const RVTabStop &t : s.tabs)
                if (near(tabStopX(t.position))) {
                    // The stop's position lets the drop find which stop was dragged.
                    if (tabPosition)
                        *tabPosition = t.position;
                    return Part::TabStop;
                }
        }
    }
    const RVPageSetup &p = m_editor->pageSetup();
    const double first = toRuler(h ? p.leftMargin : p.topMargin);
    const double second = toRuler(h ? p.width - p.rightMargin : p.height - p.bottomMargin);
    if (std::abs(at - first) <= kGrip)
        return Part::FirstMargin;
    if (std::abs(at - second) <= kGrip)
        return Part::SecondMargin;
    // Only the horizontal ruler reports Text; a click there adds a tab stop.
    if (h && at > first && at < second)
        return Part::Text;
    return Part::None;
}

QString RVRuler::hintAt(const QPoint &pos) const
{
    const bool h = m_orientation == Qt::Horizontal;
    switch (partAt(pos)) {
    case Part::FirstMargin: return m_hints[h ? hLeftMargin : hTopMargin];
    case Part::SecondMargin: return m_hints[h ? hRightMargin : hBottomMargin];
    case Part::LeftIndent: return m_hints[hLeftIndent];
    case Part::FirstIndent: return m_hints[hFirstIndent];
    case Part::RightIndent: return m_hints[hRightIndent];
    case Part::TabStop: return m_hints[hTabStop];
    // m_tabKind from 0 to 3 picks the Left, Center, Right or Decimal tab hint.
    case Part::TabKind: return m_hints[hTabKinds + m_tabKind];
    case Part::Text:
    case Part::None: break;
    }
    return {};
}

bool RVRuler::event(QEvent *e)
{
    // Tooltips follow the part under the mouse. Returning true keeps the base class from handling
    // the event, and an empty hint hides any shown tip.
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString hint = hintAt(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(e);
}

void RVRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
    if (!m_editor)
        return;
    const RVPageSetup &page = m_editor->pageSetup();
    const bool h = m_orientation == Qt::Horizontal;
    // All lengths are in twips and converted with toRuler only when drawn.
    const double length = h ? page.width : page.height;
    const double m1 = h ? page.leftMargin : page.topMargin;
    const double m2 = length - (h ? page.rightMargin : page.bottomMargin);
    auto band = [&](double from, double to, const QColor &c) {
        const double a = toRuler(from), b = toRuler(to);
        p.fillRect(h ? QRectF(a, 3, b - a, height() - 6) : QRectF(3, a, width() - 6, b - a), c);
    };
    // Paints the whole page in the mid-light colour, then the text area between the margins in
    // white on top.
    band(0, length, palette().color(QPalette::Midlight));
    band(m1, m2, Qt::white);
    // Marks every unit, with a number every whole unit (every 10 for small units).
    const double perUnit = RVUnits::twipsPerUnit(m_units);
    const double zoom = m_editor->zoomPercent() / 100.0;
    int numberEvery = 1;
    // Doubles the step (inches) or multiplies it by 5 until numbered marks lie at least 28 pixels
    // apart, so the number step goes 1, 5, 25.
    while (RVUnits::twipsToPixels(perUnit * numberEvery) * zoom < 28)
        numberEvery *= m_units == RVUnit::Inches ? 2 : 5;
    QFont f = font();
    f.setPointSizeF(7);
    p.setFont(f);
    p.setPen(palette().color(QPalette::Text));
    // Each whole unit gets a mark. Unnumbered marks are skipped when units lie closer than 4
    // pixels, and the mark at zero is drawn as a full line instead of a number.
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
    if (h)
        paintParagraph(p);
    // While a margin, indent or tab stop is dragged, a dashed line follows the mouse.
    if (m_dragging != Part::None && m_dragging != Part::Text && m_dragging != Part::TabKind) {
        const double at = along(m_dragPos);
        p.setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
        if (h)
            p.drawLine(QPointF(at, 0), QPointF(at, height()));
        else
            p.drawLine(QPointF(0, at), QPointF(width(), at));
    }
}

// Draws a tab glyph whose foot points where text runs from the stop: right for left stops, left
// for right stops, both ways for centre, and a dot added for decimal.
void RVRuler::paintTabGlyph(QPainter &p, double x, double bottom, RVTabStop::Align kind) const
{
    p.setPen(QPen(Qt::black, 1.5));
    const double top = bottom - 6;
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    switch (kind) {
    case RVTabStop::Left: p.drawLine(QPointF(x, bottom), QPointF(x + 5, bottom)); break;
    case RVTabStop::Right: p.drawLine(QPointF(x - 5, bottom), QPointF(x, bottom)); break;
    case RVTabStop::Center: p.drawLine(QPointF(x - 4, bottom), QPointF(x + 4, bottom)); break;
    case RVTabStop::Decimal:
        p.drawLine(QPointF(x - 4, bottom), QPointF(x + 4, bottom));
        p.drawPoint(QPointF(x + 3, top + 2));
        break;
    }
}

void RVRuler::paintParagraph(QPainter &p) const
{
    const RVParaStyle s = caretPara();
    const int h = height();
    // Default stops, as grey ticks, from the last stop of the first line on.
    const int origin = s.leftIndent + s.firstIndent;
    // Default ticks start after the last stop in the list or the first-line start, whichever is
    // greater. They repeat every kDefaultTabTwips, counted from the first-line start, up to the
    // text width.
    int from = std::max(origin, s.tabs.isEmpty() ? 0 : s.tabs.last().position);
    const int width = textRight() - textLeft();
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    for (int at = origin + ((from - origin) / kDefaultTabTwips + 1) * kDefaultTabTwips; at < width;
         at += kDefaultTabTwips) {
        const double x = tabStopX(at);
        p.drawLine(QPointF(x, h - 3), QPointF(x, h - 1));
    }
    // The dragged stop is drawn at the mouse instead of its place. Once it is more than kDragOff
    // pixels beyond the ruler it is not drawn at all, matching its removal on release.
    for (const RVTabStop &t : s.tabs)
        if (!(m_dragging == Part::TabStop && t.position == m_dragTab))
            paintTabGlyph(p, tabStopX(t.position), h - 3, t.align);
    if (m_dragging == Part::TabStop && m_dragPos.y() > -kDragOff && m_dragPos.y() < h + kDragOff)
        for (const RVTabStop &t : s.tabs)
            if (t.position == m_dragTab)
                paintTabGlyph(p, m_dragPos.x(), h - 3, t.align);

    // Indent markers: the first line's points down from the top, the others up from the bottom.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(palette().color(QPalette::Button));
    auto marker = [&](double x, bool down) {
        QPainterPath path;
        const double base = down ? 0.5 : h - 0.5, tip = down ? kBand - 1 : h - kBand + 1;
        path.moveTo(x - 4.5, base);
        path.lineTo(x + 4.5, base);
        path.lineTo(x, tip);
        path.closeSubpath();
        p.drawPath(path);
    };
    marker(firstIndentX(), true);
    marker(leftIndentX(), false);
    marker(rightIndentX(), false);

    // The kind of stop a click adds.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect box = tabKindBox();
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    // Left and right glyphs shift 2 pixels against their foot so they sit centred in the box.
    paintTabGlyph(p, box.center().x() - (m_tabKind == RVTabStop::Left ? 2 : m_tabKind == RVTabStop::Right ? -2 : 0),
                  box.bottom() - 5, m_tabKind);
}

void RVRuler::mousePressEvent(QMouseEvent *e)
{
    // Read-only editors and buttons other than the left one are ignored.
    if (!m_editor || m_editor->isReadOnly() || e->button() != Qt::LeftButton)
        return;
    int tab = 0;
    const Part part = partAt(e->position(), &tab);
    if (part == Part::TabKind) {
        // Each click on the box cycles Left, Center, Right, Decimal and back to Left.
        m_tabKind = RVTabStop::Align((m_tabKind + 1) % (RVTabStop::Decimal + 1));
        update();
        return;
    }
    // Any other press, even on nothing, starts a drag that mouseReleaseEvent resolves.
    m_dragging = part;
    m_dragTab = tab;
    m_pressPos = m_dragPos = e->position();
}

void RVRuler::mouseMoveEvent(QMouseEvent *e)
{
    // While dragging, only the position is stored and repainted; nothing changes until release.
    if (m_dragging != Part::None) {
        m_dragPos = e->position();
        update();
        return;
    }
    const bool editable = m_editor && !m_editor->isReadOnly();
    const Part part = editable ? partAt(e->position()) : Part::None;
    const bool grip = part != Part::None && part != Part::Text && part != Part::TabKind;
    // Otherwise the cursor shows a resize shape over grips, oriented with the ruler.
    setCursor(grip ? (m_orientation == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor) : Qt::ArrowCursor);
}

void RVRuler::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_dragging == Part::None)
        return;
    m_dragPos = e->position();
    if (m_dragging == Part::FirstMargin || m_dragging == Part::SecondMargin)
        dropMargin(along(m_dragPos));
    else
        dropParagraphMarker(m_dragPos);
    m_dragging = Part::None;
    update();
}

// Clamps the dragged margin so the text area keeps at least kMinText twips; the right or bottom
// margin is measured from the far edge. With width 12240 and a right margin of 1440, dropping the
// left margin at 11000 gives 12240 - 1440 - 567 = 10233.
void RVRuler::dropMargin(double pos)
{
    RVPageSetup page = m_editor->pageSetup();
    const bool h = m_orientation == Qt::Horizontal;
    const int length = h ? page.width : page.height;
    const int at = std::clamp(int(std::lround(toTwips(pos))), 0, length);
    int &first = h ? page.leftMargin : page.topMargin;
    int &second = h ? page.rightMargin : page.bottomMargin;
    if (m_dragging == Part::FirstMargin)
        first = std::clamp(at, 0, length - second - kMinText);
    else
        second = std::clamp(length - at, 0, length - first - kMinText);
    // Only a real change reaches the editor and marks the document modified.
    if (!(page == m_editor->pageSetup())) {
        m_editor->setPageSetup(page);
        m_editor->setModified(true);
    }
}

void RVRuler::dropParagraphMarker(const QPointF &pos)
{
    const RVParaStyle s = caretPara();
    const int width = textRight() - textLeft();
    const int limit = std::min(width, RVTabStop::kMaxPosition);
    // Twips from the text area's left edge, within the text area.
    const int at = std::clamp(int(std::lround(toTwips(pos.x()))) - textLeft(), 0, limit);
    // Movement of less than 2 pixels counts as a click: markers stay put, and on the text area a
    // stop is added.
    const bool moved = std::abs(pos.x() - m_pressPos.x()) >= 2;
    using RVEditCommands::Indent;
    switch (m_dragging) {
    case Part::LeftIndent: {
        const int v = std::min(at, std::max(0, width - s.rightIndent - kMinText));
        if (moved && v != s.leftIndent)
            RVEditCommands::setIndent(*m_editor, Indent::Left, v);
        break;
    }
    case Part::FirstIndent: {
        // v is where the first line should start from the text edge, so it is compared with
        // leftIndent + firstIndent.
        const int v = std::min(at, std::max(0, width - s.rightIndent - kMinText));
        if (moved && v != s.leftIndent + s.firstIndent)
            RVEditCommands::setIndent(*m_editor, Indent::First, v);
        break;
    }
    case Part::RightIndent: {
        // The right indent is measured from the right edge: a drop at 9000 in a 9360-twip text
        // width gives 360. It is capped so the text keeps kMinText after the left indent.
        const int v = std::clamp(width - at, 0, std::max(0, width - s.leftIndent - kMinText));
        if (moved && v != s.rightIndent)
            RVEditCommands::setIndent(*m_editor, Indent::Right, v);
        break;
    }
    case Part::TabStop:
        // A stop dragged more than kDragOff pixels above or below the ruler is removed by passing
        // position -1, however little it moved sideways.
        if (pos.y() < -kDragOff || pos.y() > height() + kDragOff)
            RVEditCommands::moveTabStop(*m_editor, m_dragTab, -1);
        else if (moved && at != m_dragTab)
            RVEditCommands::moveTabStop(*m_editor, m_dragTab, at);
        break;
    case Part::Text:
        // Only a click within the ruler's height adds a stop, of the kind shown in the tab-kind
        // box, at the clicked position.
        if (!moved && pos.y() >= 0 && pos.y() < height())
            RVEditCommands::addTabStop(*m_editor, {at, m_tabKind});
        break;
    default: break;
    }
}

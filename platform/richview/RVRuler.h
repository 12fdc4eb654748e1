#pragma once

#include "platform/richview/RVStyle.h"
#include "platform/richview/RVUnits.h"

#include <QStringList>
#include <QWidget>

class SRichViewEdit;

// A ruler beside the paged editor: the page in view with its margins, marked in
// the display units. The horizontal ruler also shows the indents and tab stops
// of the paragraph at the caret, and the default stops after them. In edit mode
// margins, indents and stops can be dragged; a click on the ruler adds a stop of
// the kind chosen in the box at its left end, dragging a stop off the ruler
// removes it. Indent and stop changes apply to the selected paragraphs as one
// undo step.
class RVRuler : public QWidget
{
    Q_OBJECT
public:
    explicit RVRuler(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setEditor(SRichViewEdit *editor);
    RVUnit units() const { return m_units; }
    void setUnits(RVUnit units);
    QSize sizeHint() const override;

    // Takes the hints in the editor layer's current language.
    void localize();
    // The hints the ruler shows, in the order of its parts.
    QStringList hints() const;
    QString hintAt(const QPoint &pos) const;

    // The kind of the stops a click adds; the box at the ruler's left end cycles it.
    RVTabStop::Align newTabKind() const { return m_tabKind; }
    QRect tabKindBox() const;

    // Ruler position (pixels) of a page coordinate in twips, and back.
    double toRuler(double twips) const;
    double toTwips(double rulerPos) const;

    // What lies under a ruler point (pixels).
    enum class Part { None, FirstMargin, SecondMargin, LeftIndent, FirstIndent, RightIndent, TabStop, TabKind, Text };
    Part partAt(const QPointF &pos, int *tabPosition = nullptr) const;
    // Ruler x of the markers of the paragraph at the caret (horizontal ruler).
    double leftIndentX() const;
    double firstIndentX() const;
    double rightIndentX() const;
    double tabStopX(int position) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double pageStart() const; // ruler position of the page's edge
    double along(const QPointF &pos) const;
    RVParaStyle caretPara() const;
    int textLeft() const;  // twips from the page's edge
    int textRight() const;
    void paintParagraph(QPainter &p) const;
    void paintTabGlyph(QPainter &p, double x, double bottom, RVTabStop::Align kind) const;
    void dropMargin(double pos);
    void dropParagraphMarker(const QPointF &pos);

    Qt::Orientation m_orientation;
    SRichViewEdit *m_editor = nullptr;
    RVUnit m_units = RVUnit::Centimeters;
    Part m_dragging = Part::None;
    int m_dragTab = 0; // position of the stop being dragged
    QPointF m_pressPos;
    QPointF m_dragPos;
    RVTabStop::Align m_tabKind = RVTabStop::Left;
    QStringList m_hints;
};

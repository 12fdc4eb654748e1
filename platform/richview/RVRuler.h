#pragma once

#include "platform/richview/RVUnits.h"

#include <QWidget>

class SRichViewEdit;

// A ruler beside the paged editor: the page in view with its margins, marked in
// the display units. In edit mode the margins can be dragged.
class RVRuler : public QWidget
{
    Q_OBJECT
public:
    explicit RVRuler(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setEditor(SRichViewEdit *editor);
    RVUnit units() const { return m_units; }
    void setUnits(RVUnit units);
    QSize sizeHint() const override;

    // Ruler position (pixels) of a page coordinate in twips, and back.
    double toRuler(double twips) const;
    double toTwips(double rulerPos) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double pageStart() const; // ruler position of the page's edge
    int marginAt(double pos) const; // 0 none, 1 first (left/top), 2 second (right/bottom)

    Qt::Orientation m_orientation;
    SRichViewEdit *m_editor = nullptr;
    RVUnit m_units = RVUnit::Centimeters;
    int m_dragging = 0;
    double m_dragPos = 0;
};

/*
 * Draws the editor's small toolbar icons in code. Each public function hands a painting lambda to
 * draw, which paints it antialiased on a transparent 16-by-16 pixmap and wraps the pixmap in an
 * icon. Most strokes share the dark grey kInk.
 */
#include "mainwindow/EditorGlyphs.h"

#include <QPainter>
#include <QPixmap>

#include <functional>

namespace EditorGlyphs {
namespace {

QIcon draw(const std::function<void(QPainter &)> &paint)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pm);
}

const QColor kInk(40, 40, 40);

} // namespace

QIcon letter(const QString &text, const char *style)
{
    return draw([&](QPainter &p) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // Two or more characters get 9 pixels so they fit in 16; a single character gets 13.
        f.setPixelSize(text.size() > 1 ? 9 : 13);
        // style is a set of letters in any order: b bold, i italic, u underline, s strike-out; for
        // example, "bi" gives bold italic.
        const QByteArray s(style);
        f.setBold(s.contains('b'));
        f.setItalic(s.contains('i'));
        f.setUnderline(s.contains('u'));
        f.setStrikeOut(s.contains('s'));
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    });
}

QIcon lines(Qt::Alignment align, int indent)
{
    return draw([&](QPainter &p) {
        p.setPen(QPen(kInk, 1));
        // Ragged lengths for the four rows at y 2, 6, 10 and 14; justified makes every row 14
        // wide.
        const int widths[] = {14, 9, 12, 7};
        for (int i = 0; i < 4; ++i) {
            int w = align == Qt::AlignJustify ? 14 : widths[i];
            int x = 1;
            // An indented glyph draws short lines from x 7, leaving room for the arrow on the
            // left; row 0 becomes 8 wide.
            if (indent)
                x = 7, w = std::min(w, 8);
            else if (align & Qt::AlignHCenter)
                x = (16 - w) / 2;
            else if (align & Qt::AlignRight)
                x = 15 - w;
            p.drawLine(x, 2 + i * 4, x + w, 2 + i * 4);
        }
        if (indent) {
            p.setBrush(QColor(30, 90, 200));
            p.setPen(Qt::NoPen);
            const QPointF right[3] = {{1, 4}, {5, 7}, {1, 10}};
            const QPointF left[3] = {{5, 4}, {1, 7}, {5, 10}};
            // A positive indent draws a triangle pointing right, a negative one a triangle
            // pointing left.
            p.drawPolygon(indent > 0 ? right : left, 3);
        }
    });
}

QIcon list(bool numbered)
{
    return draw([&](QPainter &p) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(6);
        p.setFont(f);
        for (int i = 0; i < 3; ++i) {
            // Three rows at y 3, 8 and 13, each with a marker at the left and a line from x 6.
            const int y = 3 + i * 5;
            p.setPen(kInk);
            if (numbered)
                p.drawText(QRect(0, y - 3, 5, 7), Qt::AlignCenter, QString::number(i + 1));
            else
                p.setBrush(kInk), p.drawEllipse(QPointF(2.5, y), 1.5, 1.5);
            p.drawLine(6, y, 15, y);
        }
    });
}

QIcon table(int highlight)
{
    return draw([&](QPainter &p) {
        p.fillRect(1, 1, 14, 14, Qt::white);
        const QColor mark(120, 170, 240);
        // highlight picks the shaded part: 0 the middle row, 1 the middle column, 2 the whole
        // table; 3 shades nothing and splits only the bottom row, and any other value draws a
        // plain 3-by-3 grid.
        if (highlight == 0)
            p.fillRect(1, 6, 14, 4, mark);
        else if (highlight == 1)
            p.fillRect(6, 1, 4, 14, mark);
        else if (highlight == 2)
            p.fillRect(1, 1, 14, 14, mark);
        p.setPen(QPen(kInk, 1));
        p.drawRect(1, 1, 14, 14);
        if (highlight == 3) {
            p.drawLine(1, 10, 15, 10);
            p.drawLine(10, 10, 10, 15);
            return;
        }
        for (int k : {6, 10}) {
            p.drawLine(1, k, 15, k);
            p.drawLine(k, 1, k, 15);
        }
    });
}

QIcon color(const QString &text, const QColor &sample)
{
    return draw([&](QPainter &p) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kInk);
        // The text sits in the top 12 pixels, and the colour sample fills a bar below it from y
        // 12.
        p.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, text);
        p.fillRect(1, 12, 14, 3, sample);
    });
}

QIcon rule()
{
    return draw([](QPainter &p) {
        p.fillRect(1, 7, 14, 2, kInk);
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.drawLine(1, 3, 15, 3);
        p.drawLine(1, 12, 15, 12);
    });
}

QIcon picture()
{
    return draw([](QPainter &p) {
        p.fillRect(1, 2, 14, 12, QColor(200, 225, 250));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 150, 70));
        const QPointF hill[3] = {{1, 14}, {7, 6}, {13, 14}};
        p.drawPolygon(hill, 3);
        p.setBrush(QColor(240, 200, 40));
        p.drawEllipse(QPointF(12, 5), 2, 2);
        p.setPen(kInk);
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 2, 14, 12);
    });
}

QIcon link()
{
    return draw([](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(30, 90, 200), 2));
        p.translate(8, 8);
        p.rotate(-45);
        // Two overlapping rounded links, drawn about the centre and turned 45 degrees, form the
        // chain.
        p.drawRoundedRect(QRectF(-7.5, -2.5, 8, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(-0.5, -2.5, 8, 5), 2.5, 2.5);
    });
}

} // namespace EditorGlyphs

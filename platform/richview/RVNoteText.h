#pragma once

#include "platform/richview/RVTextBridge.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>

#include <memory>
#include <utility>

class QPainter;
class QTextDocument;
class QTextLayout;
class RVStyle;

// One note's items (body format) laid out at a width as a page draws them: its
// own text styles, paragraphs and pictures. A page that has room for only part
// of the note draws whole lines of it, and the next page goes on from there.
//
// A note of one plain paragraph (text items only, however styled) is laid out
// as one QTextLayout, not as a document of its own: a body may hold tens of
// thousands of notes, and a document costs five times the time and memory.
class RVNoteText
{
public:
    // At least `atLeast` tall, also when it is empty or cannot be read.
    RVNoteText(const RVStyle &style, const QByteArray &items, double width, double atLeast,
               RVTextBridge::PictureStore &pictures, const QList<QImage> &bulletImages);
    ~RVNoteText();
    RVNoteText(const RVNoteText &) = delete;
    RVNoteText &operator=(const RVNoteText &) = delete;

    double height() const { return m_height; }
    // The baseline of its first line, where its number stands; 0 when it has no line.
    double baseline() const { return m_baseline; }
    // Where a part of the note that starts at `from` (pixels from its top) ends
    // when it has `room`: after its last whole line that fits; `from` when none
    // does, unless `cut`: a line taller than the room is then cut where it ends.
    double fit(double from, double room, bool cut) const;
    // Draws the part [from, to) with its top at `at`: the lines that start in
    // it, and the rest of a line cut at from.
    void draw(QPainter &painter, const QPointF &at, double from, double to) const;

private:
    bool layOutPlain(const RVStyle &style, const QByteArray &items, double width);
    void layOutDocument(const RVStyle &style, const QByteArray &items, double width,
                        RVTextBridge::PictureStore &pictures, const QList<QImage> &bulletImages);

    std::unique_ptr<QTextLayout> m_plain;
    QColor m_color = Qt::black; // of a plain layout in one style
    std::shared_ptr<QTextDocument> m_document;
    double m_width = 0;
    double m_height = 0;
    double m_baseline = 0;
    // Top and bottom of each line (a table: of the whole table), top down; the
    // last reaches the note's foot.
    QList<std::pair<double, double>> m_lines;
};

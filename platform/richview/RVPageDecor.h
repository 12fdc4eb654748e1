#pragma once

#include "platform/richview/RVDocument.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QTextDocument;
class RVPageFlow;

// What a page shows beyond the text layout's own drawing, painted the same way
// by the view, its thumbnails, print, preview and PDF.
namespace RVPageDecor {

// Paragraph borders and thick rules of the blocks within clip (document
// coordinates, the painter in document coordinates).
void paintBlocks(QPainter &painter, QTextDocument *doc, const QRectF &clip);

} // namespace RVPageDecor

// Footnotes at the foot of the page of their mark, endnotes after the text of
// the last page. The notes are read from the laid-out text and kept until it
// changes.
class RVPageNotes
{
public:
    // The painter at the page's origin; page from 0 as the flow counts it.
    void paint(QPainter &painter, QTextDocument *doc, RVPageFlow &flow, int page, const RVPageSetup &setup,
               const QSizeF &paper);

private:
    struct Note {
        int position;
        bool endnote;
        int number;
        QString text;
    };
    void collect(QTextDocument *doc);

    QList<Note> m_notes;
    const QTextDocument *m_doc = nullptr;
    int m_revision = -1;
};

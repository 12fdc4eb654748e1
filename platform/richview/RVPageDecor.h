#pragma once

#include "platform/richview/RVDocument.h"

#include <QList>
#include <QMetaObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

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
// changes; a followed text keeps them up to date edit by edit.
class RVPageNotes
{
public:
    RVPageNotes() = default;
    RVPageNotes(const RVPageNotes &) = delete;
    RVPageNotes &operator=(const RVPageNotes &) = delete;
    ~RVPageNotes();

    // Reads doc's notes now and after each edit only the part it changed, so a
    // typed key costs no walk over the whole text; marksChanged is called after
    // an edit that added or removed marks.
    void follow(QTextDocument *doc, std::function<void()> marksChanged = {});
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
    void changed(int from, int removed, int added);
    void renumber();

    QList<Note> m_notes; // in document order
    const QTextDocument *m_doc = nullptr;
    int m_revision = -1;
    QMetaObject::Connection m_following;
    std::function<void()> m_marksChanged;
};

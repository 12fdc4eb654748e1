#pragma once

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVPageFlow.h"

#include <QList>
#include <QMetaObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

#include <memory>

class QPainter;
class QTextDocument;
class QTextLayout;

// What a page shows beyond the text layout's own drawing, painted the same way
// by the view, its thumbnails, print, preview and PDF.
namespace RVPageDecor {

// Paragraph borders and thick rules of the blocks within clip (document
// coordinates, the painter in document coordinates).
void paintBlocks(QPainter &painter, QTextDocument *doc, const QRectF &clip);

} // namespace RVPageDecor

// Footnotes at the foot of the page of their mark, endnotes after the text of
// the last page, in the room the page flow leaves them. The notes are read from
// the laid-out text and kept until it changes; a followed text keeps them up to
// date edit by edit.
class RVPageNotes : public RVPageFlow::Notes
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
    // Reads doc's notes unless they are known for its revision.
    void collect(QTextDocument *doc);
    // The painter at the page's origin; page from 0 as the flow counts it.
    void paint(QPainter &painter, QTextDocument *doc, RVPageFlow &flow, int page, const RVPageSetup &setup,
               const QSizeF &paper);

    QList<Footnote> footnotes(QTextDocument *doc, int from, int to) override;
    double endnotesHeight(QTextDocument *doc) override;

private:
    struct Note {
        int position;
        bool endnote;
        int number;
        QString text;
        // Laid out at the width of the page's text when first asked for.
        std::shared_ptr<QTextLayout> layout;
        double width = -1;
        double height = 0;
    };
    // The note laid out in the width of doc's text; its height.
    double layOut(Note &note, const QTextDocument *doc);
    QList<Note>::iterator firstAt(int position);
    // The footnotes whose marks lie at positions [from, to), with their marks' lines.
    void forEachFootnote(const QTextDocument *doc, int from, int to,
                         const std::function<void(Note &, double top, double bottom)> &visit);
    void changed(int from, int removed, int added);
    void renumber();

    QList<Note> m_notes; // in document order
    const QTextDocument *m_doc = nullptr;
    int m_revision = -1;
    QMetaObject::Connection m_following;
    std::function<void()> m_marksChanged;
};

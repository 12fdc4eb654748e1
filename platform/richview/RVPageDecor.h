#pragma once

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVPageFlow.h"
#include "platform/richview/RVTextBridge.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

#include <memory>
#include <optional>

class QPainter;
class QTextDocument;
class QTextFragment;
class RVNoteText;

// What a page shows beyond the text layout's own drawing, painted the same way
// by the view, its thumbnails, print, preview and PDF.
namespace RVPageDecor {

// Paragraph borders and thick rules of the blocks within clip (document
// coordinates, the painter in document coordinates).
void paintBlocks(QPainter &painter, QTextDocument *doc, const QRectF &clip);

} // namespace RVPageDecor

// Footnotes at the foot of the page of their mark, endnotes after the text of
// the last page, in the room the page flow leaves them; a note that does not fit
// goes on at the foot of the next page, before that page's own notes, and
// endnotes go on over as many pages as they need. Each note is drawn in its own
// formatting. The notes are read from the laid-out text and kept until it
// changes; a followed text keeps them up to date edit by edit.
class RVPageNotes : public RVPageFlow::Notes
{
public:
    RVPageNotes() = default;
    RVPageNotes(const RVPageNotes &) = delete;
    RVPageNotes &operator=(const RVPageNotes &) = delete;
    ~RVPageNotes();

    // The style sheet the notes' items refer to, and the bullets of their
    // lists; the sheet must outlive its use here (nullptr: the standard sheet).
    void setStyle(const RVStyle *style, const QList<QImage> &bulletImages = {});
    // Reads doc's notes now and after each edit only the part it changed, so a
    // typed key costs no walk over the whole text; marksChanged is called after
    // an edit that added or removed marks.
    void follow(QTextDocument *doc, std::function<void()> marksChanged = {});
    // Reads doc's notes unless they are known for its revision.
    void collect(QTextDocument *doc);
    // The painter at the page's origin; page from 0 as the flow counts it.
    void paint(QPainter &painter, QTextDocument *doc, RVPageFlow &flow, int page, const RVPageSetup &setup,
               const QSizeF &paper);

    // All notes one under the other, as a layout without pages shows them after
    // its text: their height (0 without notes), and drawn from top (the
    // painter at the text's origin, its left at the text's left).
    double allNotesHeight(QTextDocument *doc);
    void paintAll(QPainter &painter, QTextDocument *doc, double left, double top, const QRectF &clip);

    QList<Footnote> footnotes(QTextDocument *doc, int from, int to) override;
    double fitFootnotes(QTextDocument *doc, int position, double carried, double room, bool cut) override;
    double endnotesHeight(QTextDocument *doc) override;
    double fitEndnotes(QTextDocument *doc, double from, double room, bool cut) override;

private:
    struct Note {
        int position;
        bool endnote;
        int number;
        QByteArray items; // body format
        // Laid out at the width of the page's text when first asked for.
        std::shared_ptr<RVNoteText> text;
        double width = -1;
    };
    Note note(const QTextFragment &mark, bool endnote, int number) const;
    // What of a note a page draws.
    struct Part {
        Note *note;
        double from, to;
    };
    // The last `carried` pixels of the footnotes marked before position, in order.
    QList<Part> carriedParts(const QTextDocument *doc, int position, double carried);
    // The note laid out in the width of doc's text; its height.
    double layOut(Note &note, const QTextDocument *doc);
    QList<Note>::iterator firstAt(int position);
    // The footnotes whose marks lie at positions [from, to), with their marks' lines.
    void forEachFootnote(const QTextDocument *doc, int from, int to,
                         const std::function<void(Note &, double top, double bottom)> &visit);
    // Calls visit for each endnote with where it starts among all of them, gap included.
    void forEachEndnote(const QTextDocument *doc, const std::function<bool(Note &, double start)> &visit);
    void changed(int from, int removed, int added);
    void renumber();
    // Its number (on the first line) and the part [from, to) of its text, at y.
    void drawNote(QPainter &painter, Note &n, double left, double y, double from, double to);
    // Calls visit for each footnote, then each endnote, with where it starts
    // below the notes' top (the separator included) and its height, until false.
    void forEachNoteInTurn(QTextDocument *doc, const std::function<bool(Note &, double at, double height)> &visit);

    QList<Note> m_notes; // in document order
    const QTextDocument *m_doc = nullptr;
    int m_revision = -1;
    QMetaObject::Connection m_following;
    std::function<void()> m_marksChanged;
    const RVStyle *m_style = nullptr;
    QList<QImage> m_bulletImages;
    RVTextBridge::PictureStore m_pictures;
};

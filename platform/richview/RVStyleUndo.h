#pragma once

#include <QList>

class QTextDocument;
class RVStyle;

// Styles are only ever appended to the style sheet while editing. Opened inside
// an edit block of the shown text and closed before it ends, this makes the
// styles appended since the given sizes part of that undo step: undo takes them
// off the sheet again, redo puts them back, so the model after undo is the one
// before.
class RVStyleUndo
{
public:
    // Styles appended since the sheet had these sizes.
    struct Sizes {
        qsizetype text, para, lists;
    };
    static Sizes sizesOf(const RVStyle &sheet);
    RVStyleUndo(RVStyle &sheet, QTextDocument *doc, Sizes since);
    ~RVStyleUndo();
    RVStyleUndo(const RVStyleUndo &) = delete;
    RVStyleUndo &operator=(const RVStyleUndo &) = delete;

private:
    RVStyle &m_sheet;
    QTextDocument *m_doc;
    qsizetype m_text, m_para, m_lists;
};

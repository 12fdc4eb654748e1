/*
 * Makes the styles appended to a sheet during an edit part of that edit's undo step. RVStyleUndo
 * holds the sheet's list sizes from before the edit. When it is destroyed, and only if any list
 * grew, it adds an AppendedStyles item to the document's undo stack. That item copies the appended
 * tails. Undo cuts the lists back to the recorded sizes, and redo cuts them again and re-appends
 * the copies.
 */
#include "platform/richview/RVStyleUndo.h"

#include "platform/richview/RVStyle.h"

#include <QAbstractUndoItem>
#include <QTextDocument>

namespace {

template<typename T>
void putBack(QList<T> &list, qsizetype at, const QList<T> &added)
{
    // Styles appended after the undo (by a caret's pending format, which changes
    // no text) give way: the redone step's numbers must mean what they did.
    list.resize(at);
    list.append(added);
}

class AppendedStyles : public QAbstractUndoItem
{
public:
    AppendedStyles(RVStyle &sheet, qsizetype text, qsizetype para, qsizetype lists)
        : m_sheet(sheet), m_textAt(text), m_paraAt(para), m_listAt(lists),
          m_text(sheet.textStyles().mid(text)), m_para(sheet.paraStyles().mid(para)),
          m_lists(sheet.listStyles().mid(lists))
    {
    }

    void undo() override
    {
        // The min keeps resize from growing a list that is already shorter than the recorded size.
        m_sheet.textStyles().resize(std::min(m_textAt, m_sheet.textStyles().size()));
        m_sheet.paraStyles().resize(std::min(m_paraAt, m_sheet.paraStyles().size()));
        m_sheet.listStyles().resize(std::min(m_listAt, m_sheet.listStyles().size()));
    }

    void redo() override
    {
        putBack(m_sheet.textStyles(), m_textAt, m_text);
        putBack(m_sheet.paraStyles(), m_paraAt, m_para);
        putBack(m_sheet.listStyles(), m_listAt, m_lists);
    }

private:
    RVStyle &m_sheet;
    qsizetype m_textAt, m_paraAt, m_listAt;
    QList<RVTextStyle> m_text;
    QList<RVParaStyle> m_para;
    QList<RVListStyle> m_lists;
};

} // namespace

RVStyleUndo::Sizes RVStyleUndo::sizesOf(const RVStyle &sheet)
{
    return {sheet.textStyles().size(), sheet.paraStyles().size(), sheet.listStyles().size()};
}

RVStyleUndo::RVStyleUndo(RVStyle &sheet, QTextDocument *doc, Sizes since)
    : m_sheet(sheet), m_doc(doc), m_text(since.text), m_para(since.para), m_lists(since.lists)
{
}

RVStyleUndo::~RVStyleUndo()
{
    // When no list grew, no item is added, so the undo step gains nothing.
    if (m_sheet.textStyles().size() > m_text || m_sheet.paraStyles().size() > m_para
        || m_sheet.listStyles().size() > m_lists)
        m_doc->appendUndoItem(new AppendedStyles(m_sheet, m_text, m_para, m_lists));
}

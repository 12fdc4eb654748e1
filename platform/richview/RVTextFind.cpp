#include "platform/richview/RVTextFind.h"

#include "platform/richview/RVTextBridge.h"

#include <QTextBlock>

#include <algorithm>

namespace RVTextFind {

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

// A paragraph's text without its layout breaks, and where those were.
class PlainBlock
{
public:
    explicit PlainBlock(const QTextBlock &block) : m_position(block.position())
    {
        for (QTextBlock::iterator fi = block.begin(); !fi.atEnd(); ++fi) {
            const QTextFragment frag = fi.fragment();
            if (!frag.isValid())
                continue;
            const QString t = frag.text();
            if (!frag.charFormat().hasProperty(RVTextBridge::LayoutBreak)) {
                m_text += t;
                continue;
            }
            for (int k = 0; k < t.size(); ++k) {
                if (t[k] == kZeroWidthSpace) {
                    m_breaks.append(frag.position() + k);
                    m_breaksAt.append(m_text.size());
                } else
                    m_text += t[k];
            }
        }
        // Qt's own search treats a no-break space as a space; so does this one.
        m_text.replace(QChar::Nbsp, u' ');
    }

    const QString &text() const { return m_text; }
    // Document position of the character at index i of text().
    int positionOf(qsizetype i) const
    {
        // Each break before the character shifts it by one.
        const auto before = std::upper_bound(m_breaksAt.begin(), m_breaksAt.end(), i) - m_breaksAt.begin();
        return m_position + int(i + before);
    }
    // Index in text() of the first character at or after document position pos.
    qsizetype indexOf(int pos) const
    {
        const auto before = std::lower_bound(m_breaks.begin(), m_breaks.end(), pos) - m_breaks.begin();
        return std::clamp<qsizetype>(pos - m_position - before, 0, m_text.size());
    }

private:
    int m_position;
    QString m_text;
    QList<int> m_breaks;         // document positions, ascending
    QList<qsizetype> m_breaksAt; // the index in m_text of the character after each
};

bool isWholeWord(const QString &text, qsizetype at, qsizetype length)
{
    const qsizetype end = at + length;
    return (at == 0 || !text[at - 1].isLetterOrNumber()) && (end >= text.size() || !text[end].isLetterOrNumber());
}

// Index of the hit in text: forward, the first starting at or after from;
// backward, the last starting before from. -1 when none.
qsizetype findIn(const QString &text, const QString &what, qsizetype from, QTextDocument::FindFlags flags)
{
    const Qt::CaseSensitivity cs = flags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool backward = flags & QTextDocument::FindBackward;
    qsizetype at = backward ? (from > 0 ? text.lastIndexOf(what, from - 1, cs) : -1) : text.indexOf(what, from, cs);
    while (at >= 0 && (flags & QTextDocument::FindWholeWords) && !isWholeWord(text, at, what.size()))
        at = backward ? (at > 0 ? text.lastIndexOf(what, at - 1, cs) : -1) : text.indexOf(what, at + 1, cs);
    return at;
}

} // namespace

QTextCursor find(const QTextDocument *doc, const QString &text, const QTextCursor &from, QTextDocument::FindFlags flags)
{
    if (text.isEmpty())
        return {};
    const bool backward = flags & QTextDocument::FindBackward;
    const int pos = from.isNull() ? (backward ? doc->characterCount() - 1 : 0)
                                  : (backward ? from.selectionStart() : from.selectionEnd());
    QTextBlock block = doc->findBlock(pos);
    bool first = true;
    for (; block.isValid(); block = backward ? block.previous() : block.next()) {
        const PlainBlock plain(block);
        const qsizetype start = first ? plain.indexOf(pos) : (backward ? plain.text().size() + 1 : 0);
        first = false;
        const qsizetype at = findIn(plain.text(), text, start, flags);
        if (at < 0)
            continue;
        QTextCursor hit(const_cast<QTextDocument *>(doc));
        hit.setPosition(plain.positionOf(at));
        hit.setPosition(plain.positionOf(at + text.size() - 1) + 1, QTextCursor::KeepAnchor);
        return hit;
    }
    return {};
}

} // namespace RVTextFind

/*
 * Turns an RVDocument into one HTML page. Writer walks an item list, groups items into paragraphs
 * by their newPara flag, opens ul/ol elements around listed paragraphs, recurses into table cells
 * and wraps each text item in its semantic tags and a styled span. Note marks are numbered as they
 * are met, and their texts are written after the body, footnotes before endnotes. Pictures go to a
 * save callback that returns the name the img tag points at. exportFile supplies a callback that
 * writes each picture as a numbered file beside the page, then writes the page and keeps the first
 * failure as the error.
 */
#include "platform/richview/RVHtmlExport.h"

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVUnits.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace RVHtmlExport {
namespace {
// Written as #rrggbb, so any alpha is dropped.
QString cssColor(const QColor &c) { return c.name(QColor::HexRgb); }

// What a span must still say once the semantic tags (b, i, u, s, sub, sup) have said theirs.
QString textCss(const RVTextStyle &t)
{
    // Family and size are always written; the family is escaped and single-quoted, so a quote in
    // it cannot end the attribute.
    QString css = QStringLiteral("font-family:'%1';font-size:%2pt;").arg(t.fontFamily.toHtmlEscaped()).arg(t.sizePt);
    // Black is left out like an invalid color, so plain spans carry no color.
    if (t.color.isValid() && t.color != QColor(Qt::black))
        css += QLatin1String("color:") + cssColor(t.color) + ';';
    if (t.backColor.isValid())
        css += QLatin1String("background-color:") + cssColor(t.backColor) + ';';
    if (t.hidden)
        css += QLatin1String("display:none;");
    if (t.smallCaps)
        css += QLatin1String("font-variant:small-caps;");
    // Double is only a style for the line the u tag draws, so it is written only together with
    // underline.
    if (t.underline && t.doubleUnderline)
        css += QLatin1String("text-decoration-style:double;");
    return css;
}

// The semantic tags of a text style, outermost first.
QStringList textTags(const RVTextStyle &t)
{
    // item wraps the span from the last tag outward, so the first tag here ends up outermost: bold
    // italic gives <b><i><span>…</span></i></b>.
    QStringList tags;
    if (t.bold)
        tags << QStringLiteral("b");
    if (t.italic)
        tags << QStringLiteral("i");
    if (t.underline)
        tags << QStringLiteral("u");
    if (t.strikeOut)
        tags << QStringLiteral("s");
    if (t.vAlign == RVTextStyle::Subscript)
        tags << QStringLiteral("sub");
    else if (t.vAlign == RVTextStyle::Superscript)
        tags << QStringLiteral("sup");
    return tags;
}

// A paragraph whose text is all bold and larger than body text reads as a
// heading: level 1 from 15 pt, 2 from 13 pt, 3 above 12 pt. 0: not a heading.
int headingLevel(const RVStyle &style, const RVItemList &items, qsizetype from, qsizetype to)
{
    // Starts high so the smallest size among the nonblank runs wins.
    double size = 1e9;
    bool any = false;
    for (qsizetype i = from; i < to; ++i) {
        const RVItem &it = items[i];
        // Any picture, note, bullet or other non-text item rules the paragraph out.
        if (!it.isText())
            return 0;
        if (it.text.trimmed().isEmpty())
            continue;
        const RVTextStyle &t = style.textStyle(it.textStyle);
        if (!t.bold)
            return 0;
        size = std::min(size, t.sizePt);
        any = true;
    }
    if (!any)
        return 0;
    // Example: bold runs of 16 pt and 14 pt give a least size of 14, so level 2; exactly 12 pt is
    // no heading, and a paragraph of blank text only is none either.
    return size >= 15 ? 1 : size >= 13 ? 2 : size > 12 ? 3 : 0;
}

QString paraCss(const RVParaStyle &p)
{
    // Twips are twentieths of a point: 360 twips gives 18pt.
    auto pt = [](int twips) { return QString::number(twips / 20.0) + QLatin1String("pt"); };
    // Center is tested before right and justify, so it wins when several flags are set.
    QString align = QStringLiteral("left");
    if (p.alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");
    else if (p.alignment & Qt::AlignRight)
        align = QStringLiteral("right");
    else if (p.alignment & Qt::AlignJustify)
        align = QStringLiteral("justify");
    // The margin shorthand runs top, right, bottom, left, so space before and after land top and
    // bottom and the indents at the sides.
    QString css = QStringLiteral("text-align:%1;margin:%2 %3 %4 %5;text-indent:%6;")
                      .arg(align, pt(p.spaceBefore), pt(p.rightIndent), pt(p.spaceAfter), pt(p.leftIndent),
                           pt(p.firstIndent));
    if (p.backColor.isValid())
        css += QLatin1String("background-color:") + cssColor(p.backColor) + ';';
    // Fixed and least heights are written only when positive; otherwise a spacing other than 100
    // becomes a percentage, e.g. 150 gives line-height:150%.
    if (p.lineRule == RVParaStyle::Exactly && p.lineTwips > 0)
        css += QLatin1String("line-height:") + pt(p.lineTwips) + ';';
    else if (p.lineRule == RVParaStyle::AtLeast && p.lineTwips > 0) // CSS knows no least height of a line
        css += QLatin1String("line-height:") + pt(p.lineTwips) + ';';
    else if (p.lineSpacing != 100)
        css += QStringLiteral("line-height:%1%;").arg(p.lineSpacing);
    return css;
}

// m_lists holds the ul/ol elements still open; m_footnotes and m_endnotes collect notes in the
// order their marks appear, so marks and note sections number alike.
class Writer
{
public:
    Writer(const RVDocument &doc, const Options &o,
           const std::function<QString(const QByteArray &, const QByteArray &)> &save)
        : m_doc(doc), m_o(o), m_save(save)
    {
    }

    QString run()
    {
        QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                     "</head>\n<body>\n")
                          .arg(m_o.title.toHtmlEscaped());
        // The body is written first, because writing it fills the note lists that the two sections
        // then print.
        level(out, m_doc.items());
        notes(out, false);
        notes(out, true);
        out += QLatin1String("</body>\n</html>\n");
        return out;
    }

private:
    void anchor(QString &out, const RVItem &it)
    {
        if (it.checkpoint && m_o.checkpointNames)
            out += QStringLiteral("<a name=\"%1\"></a>").arg(it.checkpoint->name.toHtmlEscaped());
    }

    static QString escaped(const QString &text)
    {
        // Escaping runs first so the markup put in is not escaped itself: tab becomes &#9;, U+2028
        // becomes <br>, U+00AD becomes &shy;.
        return text.toHtmlEscaped()
            .replace('\t', QStringLiteral("&#9;"))
            .replace(QChar(0x2028), QStringLiteral("<br>"))
            .replace(QChar(0xAD), QStringLiteral("&shy;"));
    }

    // A note's mark links to its text in the notes at the end, which links back.
    QString noteMark(const RVItem &it)
    {
        // Each kind is numbered by its place in its own list, footnotes 1, 2, 3 and endnotes i,
        // ii, iii; an id such as footnote2 is the note's target, and footnote2-ref leads back to
        // the mark.
        QList<const RVNote *> &list = it.note->endnote ? m_endnotes : m_footnotes;
        list.append(it.note.get());
        const QString id = noteId(it.note->endnote, int(list.size()));
        return QStringLiteral("<sup><a href=\"#%1\" id=\"%1-ref\">%2</a></sup>").arg(id, noteLabel(it.note->endnote, int(list.size())));
    }
    static QString noteId(bool endnote, int n) { return (endnote ? QStringLiteral("endnote") : QStringLiteral("footnote")) + QString::number(n); }
    static QString noteLabel(bool endnote, int n)
    {
        if (!endnote)
            return QString::number(n);
        // Greedy lower-case Roman numerals: 14 takes x, then iv, giving xiv. Callers count from 1,
        // so n is never 0.
        QString roman;
        static const std::pair<int, const char *> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                            {90, "xc"},   {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                            {5, "v"},     {4, "iv"},   {1, "i"}};
        for (const auto &[value, text] : parts)
            for (; n >= value; n -= value)
                roman += QLatin1String(text);
        return roman;
    }

    void notes(QString &out, bool endnotes)
    {
        const QList<const RVNote *> &list = endnotes ? m_endnotes : m_footnotes;
        if (list.isEmpty())
            return;
        out += QStringLiteral("<section class=\"%1\">\n<hr>\n").arg(endnotes ? QStringLiteral("endnotes") : QStringLiteral("footnotes"));
        // Notes hold no notes, so the list does not grow while it is written.
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString id = noteId(endnotes, int(i) + 1);
            // The label links back to the mark; the note's items go through level like the body,
            // so they get paragraphs and lists of their own.
            out += QStringLiteral("<div id=\"%1\"><a href=\"#%1-ref\">%2</a> ").arg(id, noteLabel(endnotes, int(i) + 1));
            level(out, list[i]->items);
            out += QLatin1String("</div>\n");
        }
        out += QLatin1String("</section>\n");
    }

    void item(QString &out, const RVItem &it, bool heading)
    {
        anchor(out, it);
        QString html;
        switch (it.kind) {
        case RVItemKind::Text: {
            const RVTextStyle &t = m_doc.style().textStyle(it.textStyle);
            // Under a heading, text is only escaped, because the h tag stands for bold and large.
            html = escaped(it.text);
            // A heading's tag says bold and large already.
            if (!heading) {
                html = QStringLiteral("<span style=\"%1\">%2</span>").arg(textCss(t), html);
                const QStringList tags = textTags(t);
                for (auto tag = tags.crbegin(); tag != tags.crend(); ++tag)
                    html = QStringLiteral("<%1>%2</%1>").arg(*tag, html);
            }
            break;
        }
        case RVItemKind::Picture:
            // A null picture writes nothing; otherwise the callback chooses the file name that src
            // uses.
            if (it.picture) {
                const QString name = m_save(it.picture->data, it.picture->format);
                html = QStringLiteral("<img src=\"%1\" alt=\"\"").arg(name.toHtmlEscaped());
                if (m_o.imageSizes)
                    html += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(it.picture->width).arg(it.picture->height);
                html += '>';
            }
            break;
        case RVItemKind::Note:
            if (it.note)
                html = noteMark(it);
            break;
        case RVItemKind::Bullet:
            // A bullet is an inline bullet character; level writes breaks and tables itself, so
            // they add nothing here.
            html = QStringLiteral("&bull;");
            break;
        case RVItemKind::Break:
        case RVItemKind::Table: break;
        }
        // A tag becomes a link only on text in a jump style or on a picture, and the whole item,
        // tags included, goes inside the a element.
        if (!it.tag.isEmpty() && (m_doc.style().isJump(it.textStyle) || it.kind == RVItemKind::Picture))
            html = QStringLiteral("<a href=\"%1\">%2</a>").arg(it.tag.toHtmlEscaped(), html);
        out += html;
    }

    void table(QString &out, const RVTable &t)
    {
        // Open lists end first, so the table starts at the outer level.
        closeLists(out, 0);
        out += QStringLiteral("<table border=\"%1\" cellpadding=\"%2\" cellspacing=\"0\" style=\"border-collapse:collapse;\">\n")
                   .arg(t.borderWidth)
                   .arg(t.cellPadding);
        for (int r = 0; r < t.rows; ++r) {
            out += QLatin1String("<tr>");
            for (int c = 0; c < t.cols; ++c) {
                const RVTableCell &cell = t.cell(r, c);
                // A covered cell lies inside another cell's span and is skipped, so that cell's
                // rowspan and colspan take its place.
                if (cell.isCovered())
                    continue;
                out += QLatin1String("<td");
                if (cell.rowSpan > 1)
                    out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan);
                if (cell.colSpan > 1)
                    out += QStringLiteral(" colspan=\"%1\"").arg(cell.colSpan);
                if (cell.bestWidth > 0)
                    out += QStringLiteral(" width=\"%1\"").arg(cell.bestWidth);
                if (cell.color.isValid())
                    out += QStringLiteral(" bgcolor=\"%1\"").arg(cssColor(cell.color));
                if (cell.hasOwnLines())
                    out += QStringLiteral(" style=\"%1\"").arg(cellBorderCss(t, cell));
                out += '>';
                // A fresh Writer per cell keeps lists opened in the cell inside it. The note lists
                // are swapped in and back out, so notes in cells keep the document's running
                // numbers and land in the one notes section.
                Writer inner(m_doc, m_o, m_save);
                inner.m_footnotes.swap(m_footnotes);
                inner.m_endnotes.swap(m_endnotes);
                inner.level(out, cell.items);
                m_footnotes.swap(inner.m_footnotes);
                m_endnotes.swap(inner.m_endnotes);
                out += QLatin1String("</td>");
            }
            out += QLatin1String("</tr>\n");
        }
        out += QLatin1String("</table>\n");
    }

    // A cell's own border lines, side by side.
    static QString cellBorderCss(const RVTable &t, const RVTableCell &cell)
    {
        QString css;
        static const std::pair<RVCellSide, const char *> sides[] = {
            {rvcsTop, "top"}, {rvcsRight, "right"}, {rvcsBottom, "bottom"}, {rvcsLeft, "left"}};
        for (const auto &[side, name] : sides) {
            const RVCellLine line = cellLine(t, cell, side);
            // A side of width 0 or less is written as none.
            css += QStringLiteral("border-%1:%2;").arg(QLatin1String(name), line.width > 0 ? QStringLiteral("%1px solid %2").arg(line.width).arg(cssColor(line.color)) : QStringLiteral("none"));
        }
        return css;
    }

    // Lists open around their paragraphs, one ul or ol per level.
    struct OpenList {
        // Compared by openListItem to tell when a different list takes over a level.
        int listNo;
        QString tag;
    };

    // Closes from the innermost list until depth remain, ending the li left open in each; 0 closes
    // every list.
    void closeLists(QString &out, qsizetype depth)
    {
        while (m_lists.size() > depth) {
            out += QStringLiteral("</li>\n</%1>\n").arg(m_lists.takeLast().tag);
        }
    }

    void openListItem(QString &out, const RVParaStyle &ps)
    {
        const RVListStyle &l = m_doc.style().listStyles()[ps.listNo];
        // Levels are clamped to 0..8, so depth is 1..9.
        const qsizetype depth = std::clamp(ps.listLevel, 0, 8) + 1;
        // A list of another kind at this level ends the one there.
        if (m_lists.size() >= depth && m_lists[depth - 1].listNo != ps.listNo)
            closeLists(out, depth - 1);
        // Deeper lists end first; if a list is still open at this depth, the paragraph ends its
        // item and starts a sibling li.
        closeLists(out, depth);
        if (m_lists.size() == depth) {
            out += QLatin1String("</li>\n<li>");
            return;
        }
        // Opens the missing levels from the outside in, all of this paragraph's kind.
        while (m_lists.size() < depth) {
            const bool numbered = l.kind != RVListStyle::Bullet;
            const QString tag = numbered ? QStringLiteral("ol") : QStringLiteral("ul");
            static const char *const types[] = {"", "1", "a", "A", "i", "I"};
            QString attrs;
            if (numbered) {
                // The kind's value, bounded to 0..5, picks the type letter; start appears only
                // when numbering does not begin at 1.
                attrs = QStringLiteral(" type=\"%1\"").arg(QLatin1String(types[qBound(0, int(l.kind), 5)]));
                if (l.startFrom != 1)
                    attrs += QStringLiteral(" start=\"%1\"").arg(l.startFrom);
            }
            // A level opened only to reach a deeper one shows no marker: with one list open and an
            // item at level 2, the middle list gets list-style:none and the innermost does not.
            if (!m_lists.isEmpty() && m_lists.size() + 1 < depth)
                attrs += QStringLiteral(" style=\"list-style:none\"");
            out += QStringLiteral("\n<%1%2>\n<li>").arg(tag, attrs);
            m_lists.append({ps.listNo, tag});
        }
    }

    // close holds the end tag of the open paragraph; the next paragraph, table or rule writes it
    // before its own output.
    void level(QString &out, const RVItemList &items)
    {
        QString close;
        bool open = false, heading = false;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const RVItem &it = items[i];
            // Tables and rules stand outside paragraphs, so the item after one opens a new
            // paragraph even without newPara.
            if (it.kind == RVItemKind::Table || it.kind == RVItemKind::Break) {
                out += close;
                close.clear();
                open = false;
                anchor(out, it);
                if (it.table) {
                    table(out, *it.table);
                } else {
                    // A rule also ends every open list and becomes an hr of the break's width and
                    // color.
                    closeLists(out, 0);
                    out += QStringLiteral("<hr size=\"%1\"%2>\n")
                               .arg(it.breakWidth)
                               .arg(it.breakColor.isValid() ? QStringLiteral(" color=\"%1\"").arg(cssColor(it.breakColor)) : QString());
                }
                continue;
            }
            if (it.newPara || !open) {
                out += close;
                open = true;
                const RVParaStyle &ps = m_doc.style().paraStyle(it.paraNo);
                // The paragraph runs to the next item with newPara; headingLevel must see all of
                // it before any item is written.
                qsizetype end = i + 1;
                while (end < items.size() && !items[end].newPara)
                    ++end;
                const int h = headingLevel(m_doc.style(), items, i, end);
                heading = h > 0;
                // A listNo outside the sheet's list styles counts as no list.
                const bool listed = ps.listNo >= 0 && ps.listNo < m_doc.style().listStyles().size();
                if (listed)
                    openListItem(out, ps);
                else
                    closeLists(out, 0);
                if (listed && !heading) {
                    close.clear(); // the list item holds the text; the list indents it
                } else {
                    const QString tag = heading ? QStringLiteral("h%1").arg(h) : QStringLiteral("p");
                    out += QStringLiteral("<%1 style=\"%2\">").arg(tag, paraCss(ps));
                    // Inside a list item the end tag gets no newline, so the next li follows at
                    // once.
                    close = QStringLiteral("</%1>").arg(tag) + (listed ? QString() : QStringLiteral("\n"));
                }
            }
            item(out, it, heading);
        }
        // Each call of level leaves no paragraph or list open.
        out += close;
        closeLists(out, 0);
    }

    const RVDocument &m_doc;
    const Options &m_o;
    // References only: the Writer and its cell Writers must not outlive the caller's options and
    // callback.
    const std::function<QString(const QByteArray &, const QByteArray &)> &m_save;
    QList<OpenList> m_lists;
    QList<const RVNote *> m_footnotes, m_endnotes;
};
} // namespace

QString toHtml(const RVDocument &doc, const Options &options,
               const std::function<QString(const QByteArray &, const QByteArray &)> &savePicture)
{
    // A new Writer per call, so note numbering and list state start fresh.
    return Writer(doc, options, savePicture).run();
}

bool exportFile(const RVDocument &doc, const QString &fileName, const Options &options, QString *error)
{
    // Pictures go in the page's folder and are named relative to it, so src resolves beside the
    // page.
    const QDir folder = QFileInfo(fileName).absoluteDir();
    int number = 0;
    QString failure;
    // Called once per picture in document order; number keeps counting across calls. The format is
    // lower-cased, jpeg becomes jpg and an empty format becomes bin.
    auto savePicture = [&](const QByteArray &data, const QByteArray &format) {
        QString ext = QString::fromLatin1(format).toLower();
        if (ext == QLatin1String("jpeg"))
            ext = QStringLiteral("jpg");
        if (ext.isEmpty())
            ext = QStringLiteral("bin");
        QString name;
        // With overrideImages off, numbers whose file exists are skipped: if img1 and img2 exist,
        // the next picture is img3.
        do {
            name = options.imagePrefix + QString::number(++number) + '.' + ext;
        } while (!options.overrideImages && folder.exists(name));
        // QSaveFile replaces the target only on commit. Only the first failure is kept, and the
        // name is returned even then.
        QSaveFile f(folder.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
            if (failure.isEmpty())
                failure = folder.filePath(name) + QStringLiteral(": ") + f.errorString();
        return name;
    };
    Options named = options;
    if (named.title.isEmpty()) // the page is named after the document in any case
        named.title = QFileInfo(fileName).completeBaseName();
    const QByteArray html = toHtml(doc, named, savePicture).toUtf8();
    QSaveFile page(fileName);
    // The page is written only when every picture was.
    if (failure.isEmpty() && (!page.open(QIODevice::WriteOnly) || page.write(html) != html.size() || !page.commit()))
        failure = fileName + QStringLiteral(": ") + page.errorString();
    if (!failure.isEmpty() && error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace RVHtmlExport

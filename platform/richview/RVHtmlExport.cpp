#include "platform/richview/RVHtmlExport.h"

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVUnits.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace RVHtmlExport {
namespace {
QString cssColor(const QColor &c) { return c.name(QColor::HexRgb); }

QString textCss(const RVTextStyle &t)
{
    QString css = QStringLiteral("font-family:'%1';font-size:%2pt;").arg(t.fontFamily.toHtmlEscaped()).arg(t.sizePt);
    if (t.bold)
        css += QLatin1String("font-weight:bold;");
    if (t.italic)
        css += QLatin1String("font-style:italic;");
    if (t.underline || t.strikeOut)
        css += QStringLiteral("text-decoration:%1%2;")
                   .arg(t.underline ? QStringLiteral("underline ") : QString(),
                        t.strikeOut ? QStringLiteral("line-through") : QString());
    if (t.color.isValid())
        css += QLatin1String("color:") + cssColor(t.color) + ';';
    if (t.backColor.isValid())
        css += QLatin1String("background-color:") + cssColor(t.backColor) + ';';
    if (t.vAlign == RVTextStyle::Subscript)
        css += QLatin1String("vertical-align:sub;");
    else if (t.vAlign == RVTextStyle::Superscript)
        css += QLatin1String("vertical-align:super;");
    if (t.hidden)
        css += QLatin1String("display:none;");
    return css;
}

QString paraCss(const RVParaStyle &p)
{
    auto pt = [](int twips) { return QString::number(twips / 20.0) + QLatin1String("pt"); };
    QString align = QStringLiteral("left");
    if (p.alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");
    else if (p.alignment & Qt::AlignRight)
        align = QStringLiteral("right");
    else if (p.alignment & Qt::AlignJustify)
        align = QStringLiteral("justify");
    QString css = QStringLiteral("text-align:%1;margin:%2 %3 %4 %5;text-indent:%6;")
                      .arg(align, pt(p.spaceBefore), pt(p.rightIndent), pt(p.spaceAfter), pt(p.leftIndent),
                           pt(p.firstIndent));
    if (p.backColor.isValid())
        css += QLatin1String("background-color:") + cssColor(p.backColor) + ';';
    return css;
}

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
        level(out, m_doc.items());
        out += QLatin1String("</body>\n</html>\n");
        return out;
    }

private:
    void anchor(QString &out, const RVItem &it)
    {
        if (it.checkpoint && m_o.checkpointNames)
            out += QStringLiteral("<a name=\"%1\"></a>").arg(it.checkpoint->name.toHtmlEscaped());
    }

    void item(QString &out, const RVItem &it)
    {
        anchor(out, it);
        QString html;
        switch (it.kind) {
        case RVItemKind::Text:
            html = QStringLiteral("<span style=\"%1\">%2</span>")
                       .arg(textCss(m_doc.style().textStyle(it.textStyle)), it.text.toHtmlEscaped().replace('\t', QStringLiteral("&#9;")).replace(QChar(0x2028), QStringLiteral("<br>")));
            break;
        case RVItemKind::Picture:
            if (it.picture) {
                const QString name = m_save(it.picture->data, it.picture->format);
                html = QStringLiteral("<img src=\"%1\" alt=\"\"").arg(name.toHtmlEscaped());
                if (m_o.imageSizes)
                    html += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(it.picture->width).arg(it.picture->height);
                html += '>';
            }
            break;
        case RVItemKind::Note:
            html = QStringLiteral("<sup>*</sup>");
            break;
        case RVItemKind::Bullet:
            html = QStringLiteral("&bull;");
            break;
        case RVItemKind::Break:
        case RVItemKind::Table: break;
        }
        if (!it.tag.isEmpty() && (m_doc.style().isJump(it.textStyle) || it.kind == RVItemKind::Picture))
            html = QStringLiteral("<a href=\"%1\">%2</a>").arg(it.tag.toHtmlEscaped(), html);
        out += html;
    }

    void table(QString &out, const RVTable &t)
    {
        out += QStringLiteral("<table border=\"%1\" cellpadding=\"%2\" cellspacing=\"0\" style=\"border-collapse:collapse;\">\n")
                   .arg(t.borderWidth)
                   .arg(t.cellPadding);
        for (int r = 0; r < t.rows; ++r) {
            out += QLatin1String("<tr>");
            for (int c = 0; c < t.cols; ++c) {
                const RVTableCell &cell = t.cell(r, c);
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
                out += '>';
                level(out, cell.items);
                out += QLatin1String("</td>");
            }
            out += QLatin1String("</tr>\n");
        }
        out += QLatin1String("</table>\n");
    }

    void level(QString &out, const RVItemList &items)
    {
        bool open = false;
        for (const RVItem &it : items) {
            if (it.kind == RVItemKind::Table || it.kind == RVItemKind::Break) {
                if (open)
                    out += QLatin1String("</p>\n");
                open = false;
                anchor(out, it);
                if (it.table)
                    table(out, *it.table);
                else if (it.kind == RVItemKind::Break)
                    out += QStringLiteral("<hr size=\"%1\"%2>\n")
                               .arg(it.breakWidth)
                               .arg(it.breakColor.isValid() ? QStringLiteral(" color=\"%1\"").arg(cssColor(it.breakColor)) : QString());
                continue;
            }
            if (it.newPara || !open) {
                if (open)
                    out += QLatin1String("</p>\n");
                out += QStringLiteral("<p style=\"%1\">").arg(paraCss(m_doc.style().paraStyle(it.paraNo)));
                open = true;
            }
            item(out, it);
        }
        if (open)
            out += QLatin1String("</p>\n");
    }

    const RVDocument &m_doc;
    const Options &m_o;
    const std::function<QString(const QByteArray &, const QByteArray &)> &m_save;
};
} // namespace

QString toHtml(const RVDocument &doc, const Options &options,
               const std::function<QString(const QByteArray &, const QByteArray &)> &savePicture)
{
    return Writer(doc, options, savePicture).run();
}

bool exportFile(const RVDocument &doc, const QString &fileName, const Options &options, QString *error)
{
    const QDir folder = QFileInfo(fileName).absoluteDir();
    int number = 0;
    QString failure;
    auto savePicture = [&](const QByteArray &data, const QByteArray &format) {
        QString ext = QString::fromLatin1(format).toLower();
        if (ext == QLatin1String("jpeg"))
            ext = QStringLiteral("jpg");
        if (ext.isEmpty())
            ext = QStringLiteral("bin");
        QString name;
        do {
            name = options.imagePrefix + QString::number(++number) + '.' + ext;
        } while (!options.overrideImages && folder.exists(name));
        QSaveFile f(folder.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
            if (failure.isEmpty())
                failure = folder.filePath(name) + QStringLiteral(": ") + f.errorString();
        return name;
    };
    const QByteArray html = toHtml(doc, options, savePicture).toUtf8();
    QSaveFile page(fileName);
    if (failure.isEmpty() && (!page.open(QIODevice::WriteOnly) || page.write(html) != html.size() || !page.commit()))
        failure = fileName + QStringLiteral(": ") + page.errorString();
    if (!failure.isEmpty() && error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace RVHtmlExport

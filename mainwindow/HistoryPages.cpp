#include "mainwindow/HistoryPages.h"

#include "lang/LANG_Lokalize.h"
#include "mainwindow/Glyphs.h"
#include "platform/Db.h"
#include "platform/DateText.h"
#include "platform/richview/RVDocument.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace HistoryPages {
namespace {

// Style sheet indices the pages use.
constexpr int NormalText = 0, SubheadingText = 2, CourierText = 3, JumpText = 4;
// Every table cell uses CenteredPara, and the facts lines use IndentPara.
constexpr int LeftPara = 0, IndentPara = 1, CenteredPara = 2;
// The columns are number, date, show, edit, delete and administrator. Header text is set only in
// columns 0, 1, 3 and 5.
constexpr int Columns = 6;

QString factDate(const QDate &date)
{
    // Both an invalid date and the zero date give an empty string, so the fact line ends right
    // after its ": ".
    return !date.isValid() || date == ZeroDate().date() ? QString() : ShortDateText(date);
}

QString fact(TLangMessageID Label, const QString &value)
{
    // The label's localized text, then ": ", then the value exactly as passed.
    return GetLangMessage(Label) + QStringLiteral(": ") + value;
}

RVItem cellText(const QString &text, int textStyle, const QString &tag = {})
{
    // Every cell is centered. An empty tag leaves plain text, and a non-empty tag makes the text a
    // link.
    RVItem item;
    item.textStyle = textStyle;
    item.paraNo = CenteredPara;
    item.text = text;
    item.tag = tag;
    return item;
}

// Replaces whatever the cell held with this single item, so textWidth and widestWord, which read
// only the first item, measure the whole cell.
void setCell(RVTable &table, int row, int col, const RVItem &item) { table.cell(row, col).items = {item}; }

QFontMetricsF cellMetrics(const RVDocument &Doc, const RVItem &item)
{
    // at() requires item.textStyle to be a valid index in the document's style sheet.
    const RVTextStyle &style = Doc.style().textStyles().at(item.textStyle);
    QFont font(style.fontFamily);
    font.setPointSizeF(style.sizePt);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return QFontMetricsF(font);
}

// Rounded up with a pixel to spare: a width measured exactly would let the
// layout's own rounding wrap the last letter onto a line of its own.
int roundUp(qreal width) { return width > 0 ? int(std::ceil(width)) + 2 : 0; }

// The unformatted width of a cell's text in its style's font, as the layout measures it.
int textWidth(const RVDocument &Doc, const RVTableCell &cell)
{
    // An empty header cell measures 0, so it does not widen its column.
    if (cell.items.isEmpty())
        return 0;
    const RVItem &item = cell.items.first();
    // Example: an advance of 37.3 becomes ceil 38 plus 2, which is 40.
    return roundUp(cellMetrics(Doc, item).horizontalAdvance(item.text));
}

// The widest single word of a cell: narrower than that, a word breaks inside.
int widestWord(const RVDocument &Doc, const RVTableCell &cell)
{
    if (cell.items.isEmpty())
        return 0;
    const RVItem &item = cell.items.first();
    const QFontMetricsF metrics = cellMetrics(Doc, item);
    qreal widest = 0;
    // Empty parts are skipped, so repeated blanks add no zero-width words. The blank " " cell
    // therefore measures 0.
    for (const QString &word : item.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, metrics.horizontalAdvance(word));
    return roundUp(widest);
}

RVTable overviewTable(const RVDocument &Doc, const QList<HistoryListRow> &Rows, bool FullRights,
                      const ManagerName &Manager)
{
    // One header row plus one row per entry, so 3 entries give a 4 by 6 table.
    RVTable table(int(Rows.size()) + 1, Columns);
    setCell(table, 0, 0, cellText(GetLangMessage(Lang_UpdateNumber), CourierText));
    setCell(table, 0, 1, cellText(GetLangMessage(Lang_executionDate), CourierText));
    setCell(table, 0, 3, cellText(GetLangMessage(Lang_Action), CourierText));
    setCell(table, 0, 5, cellText(GetLangMessage(Lang_DoneBy), CourierText));
    // Without full rights, the edit and delete cells still get an item: a single blank in the link
    // style.
    const RVItem blank = cellText(QStringLiteral(" "), JumpText);
    for (int r = 0; r < Rows.size(); ++r) {
        const HistoryListRow &row = Rows.at(r);
        const QString id = QString::number(row.IDHistorie);
        setCell(table, r + 1, 0, cellText(QString::number(row.Aktualizace), NormalText));
        setCell(table, r + 1, 1, cellText(ShortDateText(row.DatumZmeny), NormalText));
        setCell(table, r + 1, 2, cellText(GetLangMessage(Lang_Display), JumpText, HistoryTag(id, "show")));
        setCell(table, r + 1, 3,
                FullRights ? cellText(GetLangMessage(Lang_Edit), JumpText, HistoryTag(id, "Edit")) : blank);
        setCell(table, r + 1, 4,
                FullRights ? cellText(GetLangMessage(Lang_Delete), JumpText, HistoryTag(id, "delete")) : blank);
        setCell(table, r + 1, 5, cellText(Manager(row.IDSpravci), NormalText));
    }
    // The whole header row takes the palette's button colour.
    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    for (int c = 0; c < Columns; ++c)
        table.cell(0, c).color = buttonFace;
    table.cell(0, 0).bestWidth = textWidth(Doc, table.cell(0, 0));
    // Reads row 1, so Rows must not be empty here; AppendOverview checks this before calling.
    for (int c = 2; c < Columns; ++c)
        table.cell(1, c).bestWidth = textWidth(Doc, table.cell(1, c));
    // No column narrower than its widest word, header included, so no header
    // or link wraps letter by letter.
    for (int c = 0; c < Columns; ++c) {
        int widest = 0;
        for (int r = 0; r < table.rows; ++r)
            widest = qMax(widest, widestWord(Doc, table.cell(r, c)));
        RVTableCell &header = table.cell(0, c);
        header.bestWidth = qMax(header.bestWidth, widest);
    }
    return table;
}

} // namespace

QString HistoryTag(const QString &HistoryID, const QString &Command)
{
    // Example: id "42" with "show" gives "9:42\show". ResolveLinkTag matches these command words
    // exactly under code 9.
    return QStringLiteral("9:") + HistoryID + QLatin1Char('\\') + Command;
}

void AppendOverview(RVDocument &Doc, const OverviewFacts &Facts, const QList<HistoryListRow> &Rows,
                    bool FullRights, const ManagerName &Manager)
{
    Doc.addText(QString(), NormalText, LeftPara);
    Doc.addText(QString(), NormalText, CenteredPara);
    // The heading is passed -1 instead of a paragraph style, as the bullet and link in AppendEntry
    // are.
    Doc.addText(GetLangMessage(Lang_OverviewDocumentUpdates), SubheadingText, -1);
    Doc.addText(QString(), NormalText, LeftPara);
    Doc.addText(Facts.FileName, CourierText, IndentPara);
    Doc.addText(QString(), NormalText, LeftPara);
    // The database line appears only for a deleted document.
    if (Facts.Deleted)
        Doc.addText(fact(SaveDialog_Database, GetLangMessage(Lang_Deleted_Documents)), CourierText, IndentPara);
    Doc.addText(fact(SaveDialog_Created, factDate(Facts.Created)), CourierText, IndentPara);
    Doc.addText(fact(SaveDialog_LastUpdate, factDate(Facts.LastUpdated)), CourierText, IndentPara);
    Doc.addText(fact(SaveDialog_Managers, Facts.Manager), CourierText, IndentPara);
    // The Lang_Bytes text follows the number directly, with no separator added here.
    Doc.addText(fact(Lang_Size, QString::number(Facts.Size) + GetLangMessage(Lang_Bytes)), CourierText, IndentPara);
    Doc.addText(QString(), NormalText, LeftPara);
    if (FullRights) {
        // The Add link carries the first row's id. With no rows it becomes "9:\Add", with no id.
        const QString newest = Rows.isEmpty() ? QString() : QString::number(Rows.first().IDHistorie);
        Doc.addText(GetLangMessage(Lang_Add), JumpText, IndentPara, HistoryTag(newest, "Add"));
        Doc.addText(QString(), NormalText, LeftPara);
    }
    // With no rows the page ends after the facts, because overviewTable needs at least one row.
    if (!Rows.isEmpty())
        Doc.addTable(overviewTable(Doc, Rows, FullRights, Manager));
    Doc.addBreak();
}

void AppendEntry(RVDocument &Doc, const QString &Lead, int Image, const QString &Caption, const QString &Tag,
                 const QString &Suffix)
{
    // Only the lead text starts a new left paragraph. The bullet, the link and the suffix follow
    // it with -1.
    Doc.addText(Lead, NormalText, LeftPara);
    Doc.addBullet(Image, -1);
    Doc.addText(Caption, JumpText, -1, Tag);
    if (!Suffix.isEmpty())
        Doc.addText(QStringLiteral(": ") + Suffix, NormalText, -1);
}

void WriteReport(RVDocument &Doc, const QString &Heading, const QList<UpdateReportRow> &Rows,
                 const std::function<QString(int IDSpravci)> &ManagerOf)
{
    // Unlike AppendOverview, this replaces the whole page.
    Doc.clear();
    Doc.addText(Heading, SubheadingText, LeftPara);
    for (const UpdateReportRow &row : Rows) {
        const QString caption = row.Nazev.isEmpty() ? row.FileName : row.Nazev;
        // Example: document 7 captioned "Manual" gives "1:7\Manual", which ResolveLinkTag reads as
        // code 1, a checkpoint link.
        const QString tag = QStringLiteral("1:%1\\").arg(row.IDDokumenty) + caption;
        // ManagerOf is called only for a positive IDSpravci. Otherwise the line gets no suffix.
        AppendEntry(Doc, QStringLiteral("     "), Glyphs::Document, caption, tag,
                    row.IDSpravci > 0 ? ManagerOf(row.IDSpravci) : QString());
    }
}

void WriteChangedSince(RVDocument &Doc, const QDate &Since, const QList<UpdateReportRow> &Rows)
{
    Doc.clear();
    // The heading is Czech in every language.
    const QString since = ShortDateText(Since);
    // The date text follows the colon directly, with no blank between them.
    Doc.addText(QStringLiteral("Aktualizované dokumenty podle data:") + since, SubheadingText, LeftPara);
    // An empty subheading paragraph separates the heading from the list.
    Doc.addText(QString(), SubheadingText, LeftPara);
    // The caption is always FileName here, whatever Nazev holds.
    for (const UpdateReportRow &row : Rows)
        AppendEntry(Doc, QString(), Glyphs::Document, row.FileName,
                    QStringLiteral("1:%1\\").arg(row.IDDokumenty) + row.FileName);
}

} // namespace HistoryPages

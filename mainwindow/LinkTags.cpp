/*
 * Turns link tags into actions and hints, and builds or rewrites tags. ResolveLinkTag sends
 * addresses to the shell first; otherwise ParseCodeUrl splits the tag into a code, a number and
 * text, and the code picks the target kind. Old tags that name their document by file name are
 * found by SplitFileNameLink. CountFileNameLinks and ConvertFileNameLinks walk the items
 * recursively, table cells included.
 */
#include "mainwindow/LinkTags.h"

#include "platform/Shell.h"
#include "platform/richview/RVDocument.h"
#include "store/CodeUrl.h"

namespace {

// An address written with its scheme ("https://...", "mailto:...") is opened as it is.
bool hasAddressScheme(const QString &tag)
{
    // A tag that fails strict parsing is not an address here, whatever it starts with.
    const QUrl url(tag, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")
        || scheme == QLatin1String("mailto");
}

TLinkTarget shellTarget(const QString &text)
{
    TLinkTarget t;
    t.kind = TLinkTarget::OpenWithShell;
    t.text = text;
    t.url = hasAddressScheme(text) ? QUrl(text, QUrl::StrictMode) : Shell::urlFromText(text);
    return t;
}

} // namespace

TLinkTarget ResolveLinkTag(const QString &tag, int CurrentDocID)
{
    // Addresses are tested before code parsing, so an address is never read as a code tag.
    if (IsWebAddress(tag) || IsEmailAddress(tag) || hasAddressScheme(tag))
        return shellTarget(tag);
    TLinkTarget t;
    // ParseCodeUrl fills number and text in place, so number is preset before the call.
    t.number = CurrentDocID;
    const int code = ParseCodeUrl(tag, t.number, t.text);
    switch (code) {
    case -1:
        // A broken code tag yields a default target, whose kind is Nothing. Any other unparsed tag
        // opens with the shell.
        if (IsBrokenCodeUrl(tag))
            return {};
        return shellTarget(tag);
    case 0: t.kind = TLinkTarget::FolderPage; break;
    case 1: t.kind = TLinkTarget::Checkpoint; break;
    // Code 2 hands only the text after the code to the shell, not the whole tag.
    case 2: return shellTarget(t.text);
    case 9:
        // Exact, case-sensitive commands of the update-history page.
        if (t.text == QLatin1String("show"))
            t.kind = TLinkTarget::HistoryShow;
        else if (t.text == QLatin1String("delete"))
            t.kind = TLinkTarget::HistoryDelete;
        else if (t.text == QLatin1String("Add"))
            t.kind = TLinkTarget::HistoryAdd;
        else if (t.text == QLatin1String("Edit"))
            t.kind = TLinkTarget::HistoryEdit;
        break;
    // Other codes, and unknown code-9 commands, keep kind Nothing but still carry the parsed
    // number and text.
    default: break;
    }
    return t;
}

QString LinkHintText(const QString &tag, const std::function<QString(int DocID)> &docNameByID)
{
    if (tag.isEmpty())
        return {};
    int number = 0;
    QString text;
    // The return code is ignored, and number stays 0 when nothing is parsed. Example: number 7 and
    // text "Intro" give docNameByID(7) + ": Intro".
    ParseCodeUrl(tag, number, text);
    const QString prefix = number > 0 ? docNameByID(number) + QStringLiteral(": ") : QString();
    return prefix + (text.isEmpty() ? tag : text);
}

QString CheckpointNameFromSelection(QString selected)
{
    ReplaceChar(selected, ' ', QChar(13));
    ReplaceChar(selected, ' ', QChar(10));
    // Only ' ' is trimmed at the two ends. A selection of blanks alone gives an empty name.
    qsizetype from = 0, to = selected.size();
    while (from < to && selected[from] == ' ')
        ++from;
    while (to > from && selected[to - 1] == ' ')
        --to;
    return selected.mid(from, to - from);
}

QString CheckpointLinkTag(int DocID, const QString &name)
{
    return QStringLiteral("1:") + QString::number(DocID) + QLatin1Char('\\') + name;
}

QList<TCheckpointRow> CheckpointRows(const RVDocument &document)
{
    QList<TCheckpointRow> rows;
    for (int itemNo : document.checkpointItems()) {
        // Each listed item is expected to have a checkpoint, because cp is used without a check.
        const RVCheckpoint *cp = document.checkpoint(itemNo);
        rows.append({itemNo, cp->name, cp->tag});
    }
    return rows;
}

int SplitFileNameLink(const QString &Tag, QString &FileName, QString &Rest)
{
    const qsizetype colon = Tag.indexOf(':');
    if (colon < 0)
        return -1;
    bool ok = false;
    // Example: "1:Manual.rvf\Intro" gives 1, "Manual.rvf" and "Intro". "1:Intro" gives 1, an empty
    // file name and "Intro".
    const int number = Tag.left(colon).toInt(&ok, 10);
    if (!ok)
        return -1; // an address with a scheme ("mailto:") is no old link
    const QString after = Tag.mid(colon + 1);
    const qsizetype slash = after.indexOf('\\');
    FileName = slash < 0 ? QString() : after.left(slash);
    Rest = slash < 0 ? after : after.mid(slash + 1);
    ReplaceChar(FileName, ' ', QChar(0x02D9));
    ReplaceChar(Rest, ' ', QChar(0x02D9));
    return number;
}

namespace {
// A file part that parses as a decimal number is not counted as a file name.
bool isDecimal(const QString &text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}
} // namespace

int CountFileNameLinks(const QList<RVItem> &Items)
{
    int count = 0;
    for (const RVItem &item : Items) {
        QString fileName, rest;
        if (SplitFileNameLink(item.tag, fileName, rest) != -1 && !fileName.isEmpty() && !isDecimal(fileName))
            ++count;
        // Cells of a table item are counted recursively, nested tables included.
        if (item.kind == RVItemKind::Table)
            for (const RVTableCell &cell : item.table->cells)
                count += CountFileNameLinks(cell.items);
    }
    return count;
}

void ConvertFileNameLinks(QList<RVItem> &Items, const std::function<QString(const QString &FileName)> &docIDByFileName)
{
    for (RVItem &item : Items) {
        QString fileName, rest;
        const int number = SplitFileNameLink(item.tag, fileName, rest);
        // The number and the rest are kept, and only the file part is replaced by what
        // docIDByFileName returns.
        if (number != -1 && !fileName.isEmpty())
            item.tag = QString::number(number) + ':' + docIDByFileName(fileName) + '\\' + rest;
        if (item.kind == RVItemKind::Table)
            for (RVTableCell &cell : item.tableForEdit().cells)
                ConvertFileNameLinks(cell.items, docIDByFileName);
    }
}

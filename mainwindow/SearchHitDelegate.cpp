/*
 * Paints each search-result row as one line of coloured pieces and sizes the rows to fit. paint
 * and sizeHint build the same text: the file name, the context before, the match after a blank,
 * and the context after. Both flatten line breaks to blanks, so the width measured matches what is
 * drawn. Rows that carry no hit fall back to the default delegate.
 */
#include "mainwindow/SearchHitDelegate.h"

#include "mainwindow/SearchResultModel.h"

#include <QPainter>

namespace {

struct HitColors {
    QColor background, fileName, context, match;
};

HitColors colorsFor(bool selected)
{
    // A selected row gets a dark background with bright text. Other rows use the list's own
    // background, so they blend with the empty part of the list.
    if (selected)
        return {QColor(0, 0, 128), QColor(0, 255, 0), QColor(255, 255, 255), QColor(255, 255, 0)};
    return {TSearchHitDelegate::ListColor(), QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 0, 255)};
}

// Writes text at x and moves x past it.
void drawColoredText(QPainter &painter, int &x, const QRect &row, const QColor &color, const QString &text)
{
    painter.setPen(color);
    // The target reaches from x to the row's right edge, so text past the end is cut off rather
    // than wrapped. x then moves by the text's advance, so the next piece starts right after it.
    const QRect target(x, row.top(), row.right() - x + 1, row.height());
    painter.drawText(target, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    x += painter.fontMetrics().horizontalAdvance(text);
}

QString oneLine(QString text)
{
    // A context may span a line break inside its item; the row stays one line.
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

QColor TSearchHitDelegate::ListColor() { return QColor(0xE0, 0xFF, 0xD9); }

void TSearchHitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant data = index.data(TSearchResultModel::HitRole);
    if (!data.canConvert<TSearchHit>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const TSearchHit hit = data.value<TSearchHit>();
    const HitColors colors = colorsFor(option.state & QStyle::State_Selected);
    painter->save();
    // Clipping keeps long contexts from spilling into the next row.
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, colors.background);
    painter->setFont(option.font);
    // One pixel of margin on the left. The +4 in sizeHint leaves room for it.
    int x = option.rect.left() + 1;
    drawColoredText(*painter, x, option.rect, colors.fileName, hit.FileName + QStringLiteral(": "));
    drawColoredText(*painter, x, option.rect, colors.context, oneLine(hit.Before));
    drawColoredText(*painter, x, option.rect, colors.match, QLatin1Char(' ') + oneLine(hit.Match));
    drawColoredText(*painter, x, option.rect, colors.context, oneLine(hit.After));
    painter->restore();
}

QSize TSearchHitDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant data = index.data(TSearchResultModel::HitRole);
    if (!data.canConvert<TSearchHit>())
        return QStyledItemDelegate::sizeHint(option, index);
    const TSearchHit hit = data.value<TSearchHit>();
    const QFontMetrics fm(option.font);
    const QString line = hit.FileName + QStringLiteral(": ") + oneLine(hit.Before) + QLatin1Char(' ') +
                         oneLine(hit.Match) + oneLine(hit.After);
    // Rows share one size: room for the longest contexts, whatever the first row holds.
    const int roomy = fm.averageCharWidth() * (2 * TFullTextSearch::ContextChars + 60) * 5 / 4;
    // The height is one text line plus two pixels. The width is the larger of the real line and
    // the roomy estimate.
    return {std::max(fm.horizontalAdvance(line) + 4, roomy), fm.height() + 2};
}

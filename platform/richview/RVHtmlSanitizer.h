#pragma once

#include "platform/richview/RVLimits.h"

#include <QString>

// Markup made safe for Qt's HTML import before it sees it: the import builds
// every element it is given (a table of colspan=5000 in a thousand rows is
// five million cells, a hundred thousand nested blocks take minutes), so the
// structure is bounded here, in one pass over the text, without building
// anything. Elements nested beyond the limits lose their tags (their content
// stays), spans are cut to the limits, a cell beyond its row's columns joins
// the cell before it (after a space), and the rows of a table past the cell
// budget or nested too deep go on as lines of text, their cells apart by a
// tab. Text, comments, scripts and styles pass unchanged.
namespace RVHtmlSanitizer {
constexpr int kMaxDepth = 64;      // elements open at once
constexpr int kMaxListDepth = 9;   // lists within lists (the model's list levels)
constexpr int kMaxTableDepth = RVLimits::kMaxTableDepth;
constexpr int kMaxSpan = 64;       // colspan and rowspan
constexpr int kMaxCells = 20000;   // table cells in all, spans counted as the cells they cover

QString sanitize(const QString &html, RVCuts *cuts = nullptr);
} // namespace RVHtmlSanitizer

#pragma once

#include "platform/richview/RVDocument.h"

#include <QImage>
#include <QPainter>

// A document with every kind of item:
//
//   0  "Title"                         text 2, para 2          checkpoint "Top"
//   1  "Plain paragraph with words."   text 0, para 0
//   2  "link"                          text 4 (jump), same para tag "1:17\Intro"
//   3  bullet 28                       para 1 (new)
//   4  "Folder"                        text 4                  tag "0:5\Folder"
//   5  picture (JPEG 24x16)            para 0                   checkpoint "Pic"
//   6  break, 2 px                     thick rule
//   7  table 2x2 ("Table")             cell (0,0) "Cell alpha" + link, coloured, best width 80
//                                      cell (1,1) "beta cell" with checkpoint "InCell"
//   8  ""                              empty paragraph, para 0
//   9  "Last words here"               text 5 (an added hyperlink style), tag "http://www.example.cz"
//
// Page setup: landscape A4 with 1 cm margins.
RVDocument fixtureDocument();
QByteArray fixtureJpeg();

// A document that uses every character, paragraph, list, table, note, header,
// footer and page attribute of the model:
//
//   0  "Styled "     text: Times 13 pt bold italic underline strike-out, red on
//                    yellow, superscript, spacing 20, offset 30, hidden; para:
//                    right, indents, spacing, 150 % lines, keep together,
//                    background, border, a tab stop of each alignment
//   1  "numbered"    list paragraph (decimal list 0), page break before
//   2  picture       vertically centred
//   3  "after"       list paragraph (same list)
//   4  footnote      mark in text style 0, note text "Note text"
//   5  endnote
//   6  table 3x3     (0,0) spans 2x2, (0,2) rotated 90, middle, borders left+top
//
// Background light blue; header "Head", footer "Foot".
RVDocument richFixtureDocument();

// A footnote (or endnote) of one paragraph of text.
RVNote fixtureNote(const QString &text, bool endnote);

// A whole file, or nothing when it cannot be read; and writing one whole.
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// Page `page` (from 1) of a view or of a printed text, on white.
template <typename Pages>
QImage pageImage(const Pages &pages, int page)
{
    QImage image(pages.pageSizePx().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    pages.paintPage(p, page);
    return image;
}

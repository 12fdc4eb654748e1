#pragma once

#include <QIcon>
#include <QString>

// 16-pixel pictures of the editing commands, drawn in code.
namespace EditorGlyphs {

// A letter or sign; style: 'b' bold, 'i' italic, 'u' underline, 's' strike-out.
QIcon letter(const QString &text, const char *style = "");
// Four lines of text aligned by align (Qt::AlignLeft, AlignHCenter, AlignRight, AlignJustify);
// with indent != 0 an arrow shows the indent growing (1) or shrinking (-1).
QIcon lines(Qt::Alignment align, int indent = 0);
// Bulleted (numbered = false) or numbered lines.
QIcon list(bool numbered);
// A 3x3 grid; highlight: a row (0), a column (1), all cells (2), merged (3), none (-1).
QIcon table(int highlight = -1);
// A colour sample under a letter.
QIcon color(const QString &text, const QColor &sample);
// A horizontal rule.
QIcon rule();
// A small landscape picture.
QIcon picture();
// Two links of a chain, drawn rather than taken from a font that may lack the sign.
QIcon link();

} // namespace EditorGlyphs

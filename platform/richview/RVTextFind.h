#pragma once

#include <QTextCursor>
#include <QTextDocument>

// Finds text in a shown QTextDocument as the model reads it: the layout's own
// breaks inside long runs (see RVTextBridge::insertText) are not there for the
// search, so a hit may span them and a whole word ends only where the text's
// own characters say so. Zero-width spaces of the text itself are searched as
// any other character. Hits lie within one paragraph; a hit never starts or
// ends on a layout break.
namespace RVTextFind {

// As QTextDocument::find: forward, the first hit starting at or after the end
// of from's selection; backward, the last hit starting before its start. The
// cursor returned selects the hit (null when there is none).
QTextCursor find(const QTextDocument *doc, const QString &text, const QTextCursor &from,
                 QTextDocument::FindFlags flags);

} // namespace RVTextFind

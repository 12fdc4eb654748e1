#pragma once

#include <QByteArray>
#include <QString>

// Stored UTF-8 back to text exactly: QString::fromUtf8 takes a U+FEFF at the
// start for a byte order mark and drops it, so a stored text beginning with
// that (invisible) character would come back without it.
namespace Utf8Text {

QString Decode(const char *data, qsizetype size);
inline QString Decode(const QByteArray &bytes) { return Decode(bytes.constData(), bytes.size()); }

// Characters as the engine counts them in a UTF8 column: a surrogate pair is one.
qsizetype CharCount(const QString &text);

} // namespace Utf8Text

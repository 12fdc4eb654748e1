/*
 * Decodes UTF-8 while keeping a leading U+FEFF as text, and counts code points rather than UTF-16
 * units.
 */
#include "platform/Utf8Text.h"

#include <QStringDecoder>

#include <cstring>

QString Utf8Text::Decode(const char *data, qsizetype size)
{
    // Only with a leading BOM: ConvertInitialBom turns it into a U+FEFF in the result instead of
    // dropping it.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

qsizetype Utf8Text::CharCount(const QString &text)
{
    qsizetype chars = text.size();
    for (const QChar c : text)
        chars -= c.isLowSurrogate() ? 1 : 0;
    return chars;
}

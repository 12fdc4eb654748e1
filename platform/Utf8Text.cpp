#include "platform/Utf8Text.h"

#include <QStringDecoder>

#include <cstring>

QString Utf8Text::Decode(const char *data, qsizetype size)
{
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

void Utf8Text::AppendDecoded(QString &to, const char *data, qsizetype size)
{
    // Each byte gives at most one UTF-16 unit. Stateless: a sequence cut at
    // the end is replaced here, as fromUtf8 does; a BOM is kept as Decode keeps it.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const qsizetype at = to.size();
    to.resize(at + size);
    const QChar *end = utf8.appendToBuffer(to.data() + at, QByteArrayView(data, size));
    to.truncate(end - to.constData());
}

qsizetype Utf8Text::CharCount(const QString &text)
{
    qsizetype chars = text.size();
    for (const QChar c : text)
        chars -= c.isLowSurrogate() ? 1 : 0;
    return chars;
}

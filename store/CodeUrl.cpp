#include "store/CodeUrl.h"

#include "store/Data.h"

#include <QRegularExpression>
#include <QStringEncoder>

namespace {

bool matches(const QRegularExpression &expression, const QString &text)
{
    return expression.match(text).hasMatch();
}

// Decimal integer as the old conversion read it: optional sign, digits only.
bool toInteger(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

void CutToken(QString &S, QChar Separator, QString &Head)
{
    const int at = S.indexOf(Separator);
    if (at < 0) {
        Head = S;
        S.clear();
        return;
    }
    Head = S.left(at);
    S = S.mid(at + 1);
}

// \w stays ASCII (no UseUnicodePropertiesOption), as the tags were matched before.
bool IsWebAddress(const QString &Text)
{
    static const QRegularExpression web(QStringLiteral("www\\.\\w+?\\.\\w{2,5}"));
    return matches(web, Text);
}

bool IsEmailAddress(const QString &Text)
{
    static const QRegularExpression mail(QStringLiteral("[a-zA-Z0-9._-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,4}"));
    return matches(mail, Text);
}

namespace {

// The reader's steps 2 to 5; Broken tells a code or number that is not an integer.
int parseTag(const QString &Tag, int &DocID, QString &Text, bool &Broken)
{
    Broken = false;
    QString rest = Tag;
    QString head;
    CutToken(rest, ':', head);
    if (!rest.isEmpty()) {
        QString number;
        CutToken(rest, '\\', number);
        if (!number.isEmpty()) {
            int id = 0;
            if (!toInteger(number, id)) {
                Broken = true;
                return -1; // not a link of ours: the caller treats it as no valid link
            }
            DocID = id;
        }
    }
    if (!rest.isEmpty()) {
        QString text;
        CutToken(rest, '\\', text);
        Text = text;
    }
    int code = 0;
    if (head.size() != 1)
        return -1;
    if (!toInteger(head, code)) {
        Broken = true;
        return -1;
    }
    return code;
}

} // namespace

int ParseCodeUrl(const QString &Tag, int &DocID, QString &Text)
{
    if (IsWebAddress(Tag) || IsEmailAddress(Tag))
        return -1;
    bool broken = false;
    return parseTag(Tag, DocID, Text, broken);
}

bool IsBrokenCodeUrl(const QString &Tag)
{
    if (IsWebAddress(Tag) || IsEmailAddress(Tag))
        return false;
    int id = 0;
    QString text;
    bool broken = false;
    parseTag(Tag, id, text, broken);
    return broken;
}

void ReplaceChar(QString &S, QChar NewChar, QChar OldChar) { S.replace(OldChar, NewChar); }

QByteArray TVelmarData::MakeCodeUrl(QChar Ident, const QString &Url)
{
    // Tags are kept in Windows-1250; a character it lacks becomes its default "?".
    const QString text = QString(Ident) + ':' + Url;
    {
        QStringEncoder whole("windows-1250");
        QByteArray bytes = whole(text);
        if (!whole.hasError())
            return bytes;
    }
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString one = text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
        QStringEncoder encoder("windows-1250");
        const QByteArray bytes = encoder(one);
        out += encoder.hasError() || bytes.isEmpty() ? QByteArray("?") : bytes;
    }
    return out;
}

#include "platform/richview/RVFontFamilies.h"

#include <QFont>

namespace RVFontFamilies {

const QList<Substitute> &substitutes()
{
    // Liberation 2 matches the advance widths and line heights of the first
    // three; no free font matches Tahoma, which only the dialogs use.
    static const QList<Substitute> list = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")},
    };
    return list;
}

void install()
{
    for (const Substitute &s : substitutes())
        if (!QFont::substitutes(s.name).contains(s.family))
            QFont::insertSubstitution(s.name, s.family);
}

} // namespace RVFontFamilies

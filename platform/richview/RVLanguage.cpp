#include "platform/richview/RVLanguage.h"

#include "platform/VelmarError.h"

namespace RVLanguage {
namespace {
const QStringList kNames = {
    "Byelorussian", "Catalan", "Chinese (Simplified)", "Chinese (Traditional)", "Czech", "Danish",
    "Dutch", "English (US)", "Finnish", "French", "German", "Hungarian", "Italian", "Lithuanian",
    "Norwegian", "Polish", "Portuguese (Brazilian)", "Portuguese (European)", "Romanian", "Russian",
    "Slovak", "Spanish", "Swedish", "Ukrainian"};
QString currentName;
} // namespace

QStringList names() { return kNames; }

QString current() { return currentName; }

void setCurrent(const QString &name)
{
    if (!kNames.contains(name))
        throw VelmarError(QStringLiteral("Invalid language: ") + name);
    currentName = name;
}

} // namespace RVLanguage

namespace RVLanguage {
namespace {
struct Table {
    const char *language;
    const char *texts[12];
};
// Order as in the Text enum.
const Table kTables[] = {
    {"English (US)",
     {"View page %d", "Page %d of %d", "Line %d", "Col %d", "Page width", "Full page", "inches", "cm", "mm",
      "picas", "pixels", "points"}},
    {"Czech",
     {"Zobrazená stránka %d", "Stránka %d z %d", "Řádek %d", "Sloupec %d", "Šířka stránky", "Celá stránka",
      "palce", "cm", "mm", "pica", "pixely", "body"}},
    {"Slovak",
     {"Zobrazená strana %d", "Strana %d z %d", "Riadok %d", "Stĺpec %d", "Šírka strany", "Celá strana",
      "palce", "cm", "mm", "pica", "pixely", "body"}},
};
} // namespace

QString text(Text id)
{
    const Table *table = &kTables[0];
    for (const Table &t : kTables)
        if (currentName == QLatin1String(t.language))
            table = &t;
    return QString::fromUtf8(table->texts[int(id)]);
}

QString format(Text id, std::initializer_list<int> numbers)
{
    QString out = text(id);
    for (int n : numbers) {
        const qsizetype at = out.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        out.replace(at, 2, QString::number(n));
    }
    return out;
}
} // namespace RVLanguage

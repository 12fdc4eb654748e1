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
    const char *texts[int(Text::Count_)];
};
// Order as in the Text enum.
const Table kTables[] = {
    {"English (US)",
     {"View page %d", "Page %d of %d", "Line %d", "Col %d", "Page width", "Full page", "inches", "cm", "mm",
      "picas", "pixels", "points",
      "&File", "&Edit", "Fo&nt", "&Paragraph", "F&ormat", "&Insert", "&Table", "E&xit", "&Help", "Too&ls", "&View",
      "Size", "Style", "&New", "&Open...", "&Save", "Save &As...", "&Export...", "&Print...", "Print Pre&view",
      "&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Select &All", "&Find...", "Find &Next", "&Replace...",
      "&Font...", "Page Set&up...", "&Size", "&Hyperlink...", "&Picture...", "&Symbol...", "&Line",
      "&Thumbnails", "Text &Color...", "Text Bac&kground Color...", "&Background Color...",
      "Paragraph Bac&kground Color..."}},
    {"Czech",
     {"Zobrazená stránka %d", "Stránka %d z %d", "Řádek %d", "Sloupec %d", "Šířka stránky", "Celá stránka",
      "palce", "cm", "mm", "pica", "pixely", "body",
      "&Soubor", "Úp&ravy", "Pís&mo", "&Odstavec", "&Formát", "&Vložit", "&Tabulka", "&Konec", "&Nápověda",
      "&Nástroje", "&Zobrazit", "Velikost", "Řez", "&Nový", "&Otevřít...", "&Uložit", "Uložit j&ako...",
      "&Exportovat...", "&Tisk...", "&Náhled tisku", "&Zpět", "Zn&ovu", "Vyj&mout", "&Kopírovat", "V&ložit",
      "Vybrat &vše", "&Najít...", "Najít &další", "Nahradi&t...", "&Písmo...", "Nastavení &stránky...",
      "&Velikost", "&Hypertextový odkaz...", "&Obrázek...", "&Symbol...", "Č&ára", "&Miniatury",
      "&Barva textu...", "Barva &pozadí textu...", "Barva po&zadí...", "Barva pozadí &odstavce..."}},
    {"Slovak",
     {"Zobrazená strana %d", "Strana %d z %d", "Riadok %d", "Stĺpec %d", "Šírka strany", "Celá strana",
      "palce", "cm", "mm", "pica", "pixely", "body",
      "&Súbor", "Úp&ravy", "Pís&mo", "&Odsek", "&Formát", "&Vložiť", "&Tabuľka", "&Koniec", "&Pomocník",
      "&Nástroje", "&Zobraziť", "Veľkosť", "Rez", "&Nový", "&Otvoriť...", "&Uložiť", "Uložiť &ako...",
      "&Exportovať...", "&Tlač...", "&Ukážka pred tlačou", "&Späť", "Zn&ova", "Vys&trihnúť", "&Kopírovať",
      "V&ložiť", "Vybrať &všetko", "&Nájsť...", "Nájsť ď&alšie", "Nahradi&ť...", "&Písmo...",
      "Nastavenie &strany...", "&Veľkosť", "&Hypertextový odkaz...", "&Obrázok...", "&Symbol...", "Čia&ra",
      "&Miniatúry", "&Farba textu...", "Farba po&zadia textu...", "Farba po&zadia...",
      "Farba pozadia &odseku..."}},
};
static_assert(std::size(kTables[0].texts) == size_t(Text::Count_));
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

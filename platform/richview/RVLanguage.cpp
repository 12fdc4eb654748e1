/*
 * Keeps the user-interface language, chosen from a fixed list of names, and gives each Text id its
 * string in that language. Ids below FontsAdvanced come from per-language tables, with English for
 * any language that has none. Ids from FontsAdvanced on come from a three-column table of English,
 * Czech and Slovak. format fills %d placeholders with numbers. currentName is state shared by the
 * whole file: it stays empty until setCurrent succeeds, so until then text gives English and
 * locale gives US English.
 */
#include "platform/richview/RVLanguage.h"

#include "platform/VelmarError.h"

namespace RVLanguage {
namespace {
// These are the names setCurrent accepts. Only Czech and Slovak get their own texts and locale;
// every other name shows English.
const QStringList kNames = {
    "Byelorussian", "Catalan", "Chinese (Simplified)", "Chinese (Traditional)", "Czech", "Danish",
    "Dutch", "English (US)", "Finnish", "French", "German", "Hungarian", "Italian", "Lithuanian",
    "Norwegian", "Polish", "Portuguese (Brazilian)", "Portuguese (European)", "Romanian", "Russian",
    "Slovak", "Spanish", "Swedish", "Ukrainian"};
// Empty at start; it only ever changes to a name from kNames.
QString currentName;
} // namespace

// Returns a copy of the list, so callers cannot change the accepted names.
QStringList names() { return kNames; }

QString current() { return currentName; }

QLocale locale()
{
    // Only two names map to a locale of their own; any other, including the empty start value,
    // gives English (United States).
    if (currentName == QLatin1String("Czech"))
        return QLocale(QLocale::Czech, QLocale::Czechia);
    if (currentName == QLatin1String("Slovak"))
        return QLocale(QLocale::Slovak, QLocale::Slovakia);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

void setCurrent(const QString &name)
{
    // The check comes before the assignment, so a rejected name leaves the current language as it
    // was.
    if (!kNames.contains(name))
        throw VelmarError(QStringLiteral("Invalid language: ") + name);
    currentName = name;
}

} // namespace RVLanguage

namespace RVLanguage {
namespace {
// One language's texts for the ids before the first command text, in Text enum order.
struct Table {
    const char *language;
    // Sized by FontsAdvanced, the first id not held here; kFirstCommandText below is the same
    // boundary.
    const char *texts[int(Text::FontsAdvanced)];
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
      "&Velikost", "&Hypertextový odkaz...", "&Obrázek...", "&Symbol...", "Č&ára", "Panel &náhledů",
      "&Barva textu...", "Barva &pozadí textu...", "Barva po&zadí...", "Barva pozadí &odstavce..."}},
    {"Slovak",
     {"Zobrazená strana %d", "Strana %d z %d", "Riadok %d", "Stĺpec %d", "Šírka strany", "Celá strana",
      "palce", "cm", "mm", "pica", "pixely", "body",
      "&Súbor", "Úp&ravy", "Pís&mo", "&Odsek", "&Formát", "&Vložiť", "&Tabuľka", "&Koniec", "&Pomocník",
      "&Nástroje", "&Zobraziť", "Veľkosť", "Rez", "&Nový", "&Otvoriť...", "&Uložiť", "Uložiť &ako...",
      "&Exportovať...", "&Tlač...", "&Ukážka pred tlačou", "&Späť", "Zn&ova", "Vys&trihnúť", "&Kopírovať",
      "V&ložiť", "Vybrať &všetko", "&Nájsť...", "Nájsť ď&alšie", "Nahradi&ť...", "&Písmo...",
      "Nastavenie &strany...", "&Veľkosť", "&Hypertextový odkaz...", "&Obrázok...", "&Symbol...", "Čia&ra",
      "Panel &náhľadov", "&Farba textu...", "Farba po&zadia textu...", "Farba po&zadia...",
      "Farba pozadia &odseku..."}},
};
// Ids from this one on index kCommandTexts by id - kFirstCommandText; lower ids index a Table's
// texts directly.
constexpr int kFirstCommandText = int(Text::FontsAdvanced);
// This ties the per-language arrays to the boundary text() uses to choose between the two tables.
static_assert(std::size(kTables[0].texts) == size_t(kFirstCommandText));

// Texts of the commands: English (US), Czech, Slovak; order as in the Text enum.
const char *const kCommandTexts[][3] = {
    {"Font &Style...", "&Styl písma...", "Š&týl písma..."},
    {"&Bold", "&Tučné", "&Tučné"},
    {"&Italic", "&Kurzíva", "&Kurzíva"},
    {"&Underline", "&Podtržené", "&Podčiarknuté"},
    {"&Strikeout", "Př&eškrtnuté", "Pr&eškrtnuté"},
    {"Su&bscript", "&Dolní index", "&Dolný index"},
    {"Su&perscript", "&Horní index", "&Horný index"},
    {"&Grow Font", "&Zvětšit písmo", "&Zväčšiť písmo"},
    {"S&hrink Font", "Z&menšit písmo", "Z&menšiť písmo"},
    {"Change &Case", "Změnit velikost &písmen", "Zmeniť veľkosť &písmen"},
    {"&UPPER CASE", "&VELKÁ PÍSMENA", "&VEĽKÉ PÍSMENÁ"},
    {"&lower case", "&malá písmena", "&malé písmená"},
    {"&Sentence case.", "&Jako ve větě.", "&Ako vo vete."},
    {"&tOGGLE cASE", "&pŘEPNOUT velikost", "&pREPNÚŤ veľkosť"},
    {"Align &Left", "Zarovnat &vlevo", "Zarovnať &vľavo"},
    {"&Center", "Na &střed", "Na &stred"},
    {"Align &Right", "Zarovnat v&pravo", "Zarovnať v&pravo"},
    {"&Justify", "Do &bloku", "Do &bloku"},
    {"&Decrease Indent", "&Zmenšit odsazení", "&Zmenšiť odsadenie"},
    {"&Increase Indent", "Z&většit odsazení", "Z&väčšiť odsadenie"},
    {"Para&graph...", "&Odstavec...", "&Odsek..."},
    {"Borders and &Shading...", "&Ohraničení a stínování...", "&Orámovanie a tieňovanie..."},
    {"&Bullets", "&Odrážky", "&Odrážky"},
    {"&Numbering", "Čí&slování", "Čí&slovanie"},
    {"Paste as &Text", "Vložit jako &text", "Vložiť ako &text"},
    {"Paste &Special...", "Vložit &jinak...", "Vložiť &inak..."},
    {"Edit &Header...", "Upravit &záhlaví...", "Upraviť &hlavičku..."},
    {"Edit &Footer...", "Upravit &zápatí...", "Upraviť &pätu..."},
    {"Back to &Main Text", "Zpět na &hlavní text", "Späť na &hlavný text"},
    {"&Show Non-printing Characters", "Zobrazit &netisknutelné znaky", "Zobraziť &netlačiteľné znaky"},
    {"Object P&roperties...", "&Vlastnosti objektu...", "&Vlastnosti objektu..."},
    {"Remove &Hyperlinks", "Odstranit &hypertextové odkazy", "Odstrániť &hypertextové odkazy"},
    {"Page &Break", "Konec &stránky", "Koniec &strany"},
    {"&Remove Page Break", "&Odstranit konec stránky", "&Odstrániť koniec strany"},
    {"&Footnote...", "&Poznámka pod čarou...", "&Poznámka pod čiarou..."},
    {"&Endnote...", "&Vysvětlivka...", "&Vysvetlivka..."},
    {"Page Back&ground...", "Pozadí &stránky...", "Pozadie &strany..."},
    {"&Insert Table...", "&Vložit tabulku...", "&Vložiť tabuľku..."},
    {"Rows &Above", "Řádky &nad", "Riadky &nad"},
    {"Rows &Below", "Řádky &pod", "Riadky &pod"},
    {"Columns &Left", "Sloupce v&levo", "Stĺpce v&ľavo"},
    {"Columns &Right", "Sloupce v&pravo", "Stĺpce v&pravo"},
    {"Delete R&ows", "Odstranit řá&dky", "Odstrániť ria&dky"},
    {"Delete Colu&mns", "Odstranit slo&upce", "Odstrániť stĺ&pce"},
    {"&Delete Table", "Odstranit &tabulku", "Odstrániť &tabuľku"},
    {"&Merge Cells", "&Sloučit buňky", "&Zlúčiť bunky"},
    {"S&plit Cells", "&Rozdělit buňky", "&Rozdeliť bunky"},
    {"Select &Table", "Vybrat &tabulku", "Vybrať &tabuľku"},
    {"Select &Rows", "Vybrat řá&dky", "Vybrať ria&dky"},
    {"Select &Columns", "Vybrat slo&upce", "Vybrať stĺ&pce"},
    {"Select C&ell", "Vybrat &buňku", "Vybrať &bunku"},
    {"Selec&t", "&Vybrat", "&Vybrať"},
    {"C&ell Borders", "&Ohraničení buněk", "&Orámovanie buniek"},
    {"Alig&n Cell Contents", "Zarov&nat obsah buněk", "Zarov&nať obsah buniek"},
    {"&Text Flow", "&Tok textu", "&Tok textu"},
    {"&All Borders", "&Všechna ohraničení", "&Všetky okraje"},
    {"&No Border", "&Bez ohraničení", "&Bez okrajov"},
    {"&Left Border", "&Levé ohraničení", "Ľ&avý okraj"},
    {"&Top Border", "&Horní ohraničení", "&Horný okraj"},
    {"&Right Border", "&Pravé ohraničení", "&Pravý okraj"},
    {"&Bottom Border", "&Dolní ohraničení", "&Dolný okraj"},
    {"Align &Top", "Zarovnat &nahoru", "Zarovnať &hore"},
    {"Align &Middle", "Zarovnat na &střed", "Zarovnať na &stred"},
    {"Align &Bottom", "Zarovnat &dolů", "Zarovnať &dole"},
    {"&No Rotation", "&Bez otočení", "&Bez otočenia"},
    {"Rotate &90°", "Otočit o &90°", "Otočiť o &90°"},
    {"Rotate &180°", "Otočit o &180°", "Otočiť o &180°"},
    {"Rotate &270°", "Otočit o &270°", "Otočiť o &270°"},
    {"Table &Properties...", "&Vlastnosti tabulky...", "&Vlastnosti tabuľky..."},
    {"Cell &Color...", "Barva &buňky...", "Farba &bunky..."},
    {"Search string '%s' not found", "Hledaný řetězec '%s' nebyl nalezen", "Hľadaný reťazec '%s' sa nenašiel"},
    {"%d replacements made", "Provedeno nahrazení: %d", "Vykonané nahradenia: %d"},
    {"Fi&nd what:", "&Najít:", "&Nájsť:"},
    {"Re&place with:", "Na&hradit:", "Na&hradiť:"},
    {"Match &case", "&Rozlišovat velikost", "&Rozlišovať veľkosť"},
    {"&Whole words only", "&Jen celá slova", "&Len celé slová"},
    {"&Up", "Na&horu", "Na&hor"},
    {"&Down", "&Dolů", "Na&dol"},
    {"Replace &All", "Nahradit &vše", "Nahradiť &všetko"},
    {"Close", "Zavřít", "Zavrieť"},
    {"&Text:", "&Text:", "&Text:"},
    {"T&arget:", "&Cíl:", "&Cieľ:"},
    {"&Rows:", "&Řádky:", "&Riadky:"},
    {"&Columns:", "&Sloupce:", "&Stĺpce:"},
    {"&Border width:", "Šířka &ohraničení:", "Šírka &okraja:"},
    {"Cell &padding:", "&Okraj buňky:", "&Okraj bunky:"},
    {"&Left indent:", "Odsazení &vlevo:", "Odsadenie &vľavo:"},
    {"&Right indent:", "Odsazení v&pravo:", "Odsadenie v&pravo:"},
    {"&First line:", "&První řádek:", "&Prvý riadok:"},
    {"Space &before:", "Mezera &před:", "Medzera &pred:"},
    {"Space &after:", "Mezera &za:", "Medzera &za:"},
    {"Line &spacing (%):", "Řá&dkování (%):", "Riad&kovanie (%):"},
    {"&Keep lines together", "&Nerozdělovat řádky", "&Nerozdeľovať riadky"},
    {"Character &spacing (twips):", "&Proložení znaků (twipy):", "&Preloženie znakov (twipy):"},
    {"Vertical &offset (%):", "Svislý &posun (%):", "Zvislý &posun (%):"},
    {"&Hidden", "&Skryté", "&Skryté"},
    {"&Protected", "&Chráněné", "&Chránené"},
    {"Note &text:", "&Text poznámky:", "&Text poznámky:"},
    {"Rich Text", "Formátovaný text", "Formátovaný text"},
    {"HTML", "HTML", "HTML"},
    {"Plain text", "Prostý text", "Obyčajný text"},
    {"Picture", "Obrázek", "Obrázok"},
    {"&Width:", "Šíř&ka:", "Šír&ka:"},
    {"&Height:", "&Výška:", "&Výška:"},
    {"&Vertical alignment:", "&Svislé zarovnání:", "&Zvislé zarovnanie:"},
    {"Baseline", "Účaří", "Účiarie"},
    {"Middle", "Střed", "Stred"},
    {"Top", "Nahoru", "Hore"},
    {"Bottom", "Dolů", "Dole"},
    {"&Width (px):", "Šíř&ka (px):", "Šír&ka (px):"},
    {"&Colour...", "&Barva...", "&Farba..."},
    {"&Size:", "&Velikost:", "&Veľkosť:"},
    {"&Keep aspect ratio", "&Zachovat poměr stran", "&Zachovať pomer strán"},
    {"Header", "Záhlaví", "Hlavička"},
    {"Footer", "Zápatí", "Päta"},
    {"&Alignment:", "&Zarovnání:", "&Zarovnanie:"},
    {"Paste &as:", "Vložit &jako:", "Vložiť &ako:"},
};
// kCommandTexts must have exactly one row for each id from FontsAdvanced up to Count_. An enum
// value added without a row, or a row added without a value, stops the build.
static_assert(std::size(kCommandTexts) == size_t(Text::Count_) - kFirstCommandText);
} // namespace

// Each call decodes a UTF-8 literal. Lookup follows currentName at the time of the call, so texts
// fetched earlier keep the old language.
QString text(Text id)
{
    // For example, id FontsAdvanced is row 0 ("Font &Style..." in English).
    if (int(id) >= kFirstCommandText) {
        // The column is chosen by name: Czech 1, Slovak 2, and 0 (English) for every other name,
        // the empty one included.
        const int column = currentName == QLatin1String("Czech") ? 1 : currentName == QLatin1String("Slovak") ? 2 : 0;
        return QString::fromUtf8(kCommandTexts[int(id) - kFirstCommandText][column]);
    }
    // The search starts at the English table, so a language without a table of its own, or an
    // empty name, gets English. If no table matches, the English pointer stays.
    const Table *table = &kTables[0];
    for (const Table &t : kTables)
        if (currentName == QLatin1String(t.language))
            table = &t;
    // The literals hold accented letters as UTF-8 bytes, so they are decoded as UTF-8 and not
    // Latin-1.
    return QString::fromUtf8(table->texts[int(id)]);
}

// Only %d is filled; a %s in a text stays as it is.
QString format(Text id, std::initializer_list<int> numbers)
{
    QString out = text(id);
    for (int n : numbers) {
        // Each number replaces the first %d still left, so numbers fill them in order. For
        // example, "Page %d of %d" with {3, 10} becomes "Page 3 of 10".
        const qsizetype at = out.indexOf(QLatin1String("%d"));
        // Numbers left over once no %d remains are ignored. With fewer numbers than %d, the last
        // ones stay in the text.
        if (at < 0)
            break;
        // The number put in holds no %, so the next search cannot match inside it.
        out.replace(at, 2, QString::number(n));
    }
    return out;
}
} // namespace RVLanguage

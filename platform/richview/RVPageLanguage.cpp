/*
 * Gives each text of the page, file and printing commands by its enum value, from one table per
 * language, chosen by comparing the current language's name with each table's name. The texts are
 * UTF-8 literals indexed by the enum's numeric value, so a new text needs an enum value before
 * Count_ and a literal at the same place in every table. A language whose name matches no table
 * exactly gets the first table. Ampersands mark menu mnemonics, and %1 and %2 are placeholders the
 * caller fills in.
 */
#include "platform/richview/RVPageLanguage.h"

#include "platform/richview/RVLanguage.h"

namespace RVPageLanguage {
namespace {
// One language: the name RVLanguage::current() must return for it, compared exactly, and its
// texts.
struct Table {
    const char *language;
    // Sized by Count_, so a table with too few literals still compiles and leaves its last entries
    // null. The position in this array is the only link between a literal and its enum value, so
    // every table must keep the enum's order.
    const char *texts[int(Text::Count_)];
};
// Order as in the Text enum.
const Table kTables[] = {
    {"English (US)",
     {"Page Setup", "Paper", "Custom size", "Width", "Height", "Orientation", "Portrait", "Landscape", "Margins",
      "Left", "Right", "Top", "Bottom", "Header and footer", "Header from the edge", "Footer from the edge",
      "&Draft", "&Web Layout", "&Print Layout", "&Quick Print", "Show Page &Breaks", "Select", "Pages",
      "The file could not be opened", "The file could not be saved", "The document could not be exported",
      "The document could not be printed", "RTF Files (*.rtf)", "HTML Files (*.htm *.html)",
      "Text Files (*.txt)", "PDF Files (*.pdf)", "RichView Files (*.rvf)", "RichView Format", "Left margin",
      "Right margin", "Top margin", "Bottom margin", "Left indent", "First line indent", "Right indent",
      "Tab stop", "Search", "Left tab", "Centre tab", "Right tab", "Decimal tab",
      "The document could not be read: it is shown empty and cannot be saved.",
      "The document is damaged: only its first part could be read.",
      "The document declares sizes beyond the limits: they are shown cut down.",
      "Pictures too large to be shown: %1.",
      "Loading was stopped: only the first part of the document is shown, and it cannot be saved.",
      "The document is too large to be shown whole: only its first part is shown, and it cannot be saved.",
      "Exporting the document…", "Printing the document…",
      "The file goes beyond the editor's limits and was read with changes: %1.", "table columns merged: %1", "table cells merged: %1",
      "tables split: %1", "text runs in a plainer format: %1", "long paragraphs split: %1",
      "pictures made smaller: %1", "nesting levels flattened: %1", "values cut to their range: %1",
      "parts left out: %1", "table cells kept as text: %1", "Preparing the print preview…", "&Print…", "Page %1 of %2", "Pasting…"}},
    {"Czech",
     {"Nastavení stránky", "Papír", "Vlastní velikost", "Šířka", "Výška", "Orientace", "Na výšku", "Na šířku",
      "Okraje", "Levý", "Pravý", "Horní", "Dolní", "Záhlaví a zápatí", "Záhlaví od okraje", "Zápatí od okraje",
      "&Koncept", "&Webové rozložení", "Rozložení &při tisku", "&Rychlý tisk", "Zobrazit &konce stránek",
      "Vybrat", "Stránky", "Soubor nelze otevřít", "Soubor nelze uložit", "Dokument nelze exportovat",
      "Dokument nelze vytisknout", "Soubory RTF (*.rtf)", "Soubory HTML (*.htm *.html)",
      "Textové soubory (*.txt)", "Soubory PDF (*.pdf)", "Soubory RichView (*.rvf)", "Formát RichView",
      "Levý okraj", "Pravý okraj", "Horní okraj", "Dolní okraj", "Levé odsazení", "Odsazení prvního řádku",
      "Pravé odsazení", "Tabulátor", "Hledat", "Levý tabulátor", "Středový tabulátor", "Pravý tabulátor",
      "Desetinný tabulátor",
      "Dokument nelze přečíst: je zobrazen prázdný a nelze jej uložit.",
      "Dokument je poškozený: podařilo se přečíst jen jeho první část.",
      "Dokument uvádí rozměry nad povolené meze: jsou zobrazeny zmenšené.",
      "Obrázky příliš velké k zobrazení: %1.",
      "Načítání bylo přerušeno: je zobrazena jen první část dokumentu a nelze jej uložit.",
      "Dokument je příliš velký, aby se zobrazil celý: je zobrazena jen jeho první část a nelze jej uložit.",
      "Dokument se exportuje…", "Dokument se tiskne…",
      "Soubor přesahuje meze editoru a byl načten se změnami: %1.", "sloučené sloupce tabulek: %1", "sloučené buňky tabulek: %1",
      "rozdělené tabulky: %1", "úseky textu v jednodušším formátu: %1", "rozdělené dlouhé odstavce: %1",
      "zmenšené obrázky: %1", "zrušené úrovně vnoření: %1", "hodnoty omezené na povolený rozsah: %1",
      "vynechané části: %1", "buňky tabulek ponechané jako text: %1", "Připravuje se náhled tisku…", "&Tisk…", "Strana %1 z %2", "Vkládá se…"}},
    {"Slovak",
     {"Nastavenie strany", "Papier", "Vlastná veľkosť", "Šírka", "Výška", "Orientácia", "Na výšku", "Na šírku",
      "Okraje", "Ľavý", "Pravý", "Horný", "Dolný", "Hlavička a päta", "Hlavička od okraja", "Päta od okraja",
      "&Koncept", "&Webové rozloženie", "Rozloženie pri &tlači", "&Rýchla tlač", "Zobraziť &konce strán",
      "Vybrať", "Strany", "Súbor sa nedá otvoriť", "Súbor sa nedá uložiť", "Dokument sa nedá exportovať",
      "Dokument sa nedá vytlačiť", "Súbory RTF (*.rtf)", "Súbory HTML (*.htm *.html)",
      "Textové súbory (*.txt)", "Súbory PDF (*.pdf)", "Súbory RichView (*.rvf)", "Formát RichView",
      "Ľavý okraj", "Pravý okraj", "Horný okraj", "Dolný okraj", "Ľavé odsadenie", "Odsadenie prvého riadku",
      "Pravé odsadenie", "Tabulátor", "Hľadať", "Ľavý tabulátor", "Stredový tabulátor", "Pravý tabulátor",
      "Desatinný tabulátor",
      "Dokument sa nedá prečítať: je zobrazený prázdny a nedá sa uložiť.",
      "Dokument je poškodený: podarilo sa prečítať len jeho prvú časť.",
      "Dokument uvádza rozmery nad povolené hranice: sú zobrazené zmenšené.",
      "Obrázky príliš veľké na zobrazenie: %1.",
      "Načítanie bolo prerušené: je zobrazená len prvá časť dokumentu a nedá sa uložiť.",
      "Dokument je príliš veľký na to, aby sa zobrazil celý: je zobrazená len jeho prvá časť a nedá sa uložiť.",
      "Dokument sa exportuje…", "Dokument sa tlačí…",
      "Súbor prekračuje hranice editora a bol načítaný so zmenami: %1.", "zlúčené stĺpce tabuliek: %1", "zlúčené bunky tabuliek: %1",
      "rozdelené tabuľky: %1", "úseky textu v jednoduchšom formáte: %1", "rozdelené dlhé odseky: %1",
      "zmenšené obrázky: %1", "zrušené úrovne vnorenia: %1", "hodnoty obmedzené na povolený rozsah: %1",
      "vynechané časti: %1", "bunky tabuliek ponechané ako text: %1", "Pripravuje sa ukážka pred tlačou…", "&Tlačiť…", "Strana %1 z %2", "Vkladá sa…"}},
};
} // namespace

// Reads the current language on every call, so a change of language applies at the next lookup,
// with no cached text to clear.
QString text(Text id)
{
    const QString lang = RVLanguage::current();
    // A linear walk over the few tables: the first whose name equals the current language wins, so
    // a second table with the same name would never be used.
    for (const Table &t : kTables)
        if (lang == QLatin1String(t.language))
            return QString::fromUtf8(t.texts[int(id)]);
    // The fallback for any language without a table is the first table, which must therefore stay
    // the English one and hold every text.
    return QString::fromUtf8(kTables[0].texts[int(id)]);
}

} // namespace RVPageLanguage

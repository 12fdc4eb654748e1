#pragma once

#include <QString>
#include <QStringList>

// The editor layer's own language registry: the names it can speak (its menus,
// rulers, status texts) and its current language, switched by name.
namespace RVLanguage {

// All names the editor layer knows, "English (US)", "Czech" and "Slovak" among them.
QStringList names();
// The current language name; empty before the first switch.
QString current();
// Switches by exact name; throws VelmarError("Invalid language: " + name) for an unknown one.
void setCurrent(const QString &name);

} // namespace RVLanguage

// Texts of the editor layer in its current language (English for languages
// without their own table).
namespace RVLanguage {
enum class Text {
    ViewPage,    // one %d: the page scrolled into view
    PageOfPages, // two %d: current page, page count
    Line,        // one %d
    Col,         // one %d
    PageWidth,
    FullPage,
    UnitInches,
    UnitCm,
    UnitMm,
    UnitPicas,
    UnitPixels,
    UnitPoints,
    // Menus and editing commands.
    MenuFile,
    MenuEdit,
    MenuFont,
    MenuParagraph,
    MenuFormat,
    MenuInsert,
    MenuTable,
    MenuExit,
    MenuHelp,
    MenuTools,
    MenuView,
    MenuSize,
    MenuStyle,
    New,
    Open,
    Save,
    SaveAs,
    Export,
    Print,
    PrintPreview,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    Find,
    FindNext,
    Replace,
    Fonts,
    PageSetup,
    PageSize,
    Hyperlink,
    Picture,
    Symbol,
    HorizontalLine,
    Thumbnails,
    TextColor,
    TextBackColor,
    BackColor,
    ParaBackColor,
    Count_
};
QString text(Text id);
// text(id) with each "%d" replaced by the next number.
QString format(Text id, std::initializer_list<int> numbers);
} // namespace RVLanguage

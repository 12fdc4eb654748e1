#pragma once

#include <QString>

// Texts of the editor layer's page, file and printing commands, in the layer's
// current language (RVLanguage::current(); English for the languages without a
// table of their own).
namespace RVPageLanguage {
enum class Text {
    PageSetupCaption,
    Paper,
    CustomSize,
    Width,
    Height,
    Orientation,
    Portrait,
    Landscape,
    Margins,
    Left,
    Right,
    Top,
    Bottom,
    HeaderFooter,
    Header,
    Footer,
    Draft,
    WebLayout,
    PrintLayout,
    QuickPrint,
    ShowPageBreaks,
    Select,
    PrintRange,
    OpenFailed,
    SaveFailed,
    ExportFailed,
    PrintFailed,
    RtfFiles,
    HtmlFiles,
    TextFiles,
    PdfFiles,
    RvfFilter,
    RvfTitle,
    LeftMarginHint,
    RightMarginHint,
    TopMarginHint,
    BottomMarginHint,
    LeftIndentHint,
    FirstIndentHint,
    RightIndentHint,
    TabStopHint,
    SearchCaption,
    LeftTab,
    CenterTab,
    RightTab,
    DecimalTab,
    BodyUnreadable,
    BodyDamaged,
    BodyOversized,
    PicturesTooLarge, // %1: how many
    LoadStopped,
    LoadTooLarge,
    Exporting,
    Printing,
    FileCut, // %1: the list of the changes below, joined by ", "
    CutColumnsMerged, // each with %1: how many
    CutCellsMerged,
    CutTablesSplit,
    CutFormatsDropped,
    CutParagraphsSplit,
    CutPicturesShrunk,
    CutLevelsFlattened,
    CutValuesClamped,
    CutPartsDropped,
    CutCellsAsText,
    PreparingPreview,
    PreviewPrint,
    PreviewPageOf, // %1 of %2
    Pasting,
    Count_
};
QString text(Text id);
} // namespace RVPageLanguage

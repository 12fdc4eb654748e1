#pragma once

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVUnits.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPrinter;
class SRichViewEdit;

// Answers of the editing commands' dialogs. The module opens its own dialogs;
// tests put scripted answers in their place. nullopt = cancelled.
struct TEditDialogs {
    struct FontChoice {
        QString family;
        double sizePt = 10;
        bool bold = false, italic = false, underline = false, strikeOut = false;
    };
    struct Link {
        QString text;
        QString target;
    };
    struct Find {
        QString text;
        QString replaceWith;
        RVEditCommands::FindOptions options;
        enum Action { FindNext, Replace, ReplaceAll } action = FindNext;
    };
    std::function<std::optional<QColor>(const QColor &initial)> color;
    std::function<std::optional<FontChoice>(const FontChoice &initial)> font;
    std::function<std::optional<RVTextStyle>(const RVTextStyle &initial)> fontEx;
    std::function<std::optional<RVParaStyle>(const RVParaStyle &initial)> paragraph;
    std::function<std::optional<RVBorder>(const RVBorder &initial)> border;
    std::function<std::optional<Link>(const Link &initial)> hyperlink;
    std::function<std::optional<QString>()> symbol;
    std::function<std::optional<QString>(const QString &defaultExt)> pictureFile;
    std::function<std::optional<QString>(bool endnote)> noteText;
    std::function<std::optional<QSize>()> tableSize;
    std::function<std::optional<RVTable>(const RVTable &initial)> tableProperties;
    std::function<std::optional<RVEditCommands::PictureProperties>(const RVEditCommands::PictureProperties &initial)>
        pictureProperties;
    std::function<std::optional<QString>(const QString &caption, const QString &initial)> plainText;
    std::function<std::optional<int>(const QStringList &formats)> pasteFormat;
    // The find or replace dialog; replace = offer replacing. Runs the request
    // through run until the dialog is closed.
    std::function<void(bool replace, const std::function<void(const Find &)> &run)> find;
    std::function<void(const QString &text, const QString &caption)> info;
};

// The editor's action module: the editing commands of the paged editor that
// menus, tool bars and the pop-up menu share.
class TsrvActionsResource : public QObject {
    Q_OBJECT
public:
    explicit TsrvActionsResource(QObject *parent = nullptr);

    // Binds the actions to the editor whose commands they run.
    void setEditor(SRichViewEdit *editor);
    // Captions in the editor layer's current language.
    void localize();
    // Enables what the editor's state allows (edit mode, undo stack, selection).
    void updateStates();

    TEditDialogs dialogs;

    QAction *rvActionUndo1 = nullptr, *rvActionRedo1 = nullptr, *rvActionCut1 = nullptr, *rvActionCopy1 = nullptr,
            *rvActionPaste1 = nullptr, *rvActionSelectAll1 = nullptr;
    // Text.
    QAction *rvActionFonts1 = nullptr, *rvActionFontEx1 = nullptr, *rvActionFontBold1 = nullptr,
            *rvActionFontItalic1 = nullptr, *rvActionFontUnderline1 = nullptr, *rvActionFontStrikeout1 = nullptr,
            *rvActionSubscript1 = nullptr, *rvActionSuperscript1 = nullptr, *rvActionFontGrowOnePoint1 = nullptr,
            *rvActionFontShrinkOnePoint1 = nullptr, *rvActionFontColor1 = nullptr, *rvActionFontBackColor1 = nullptr,
            *rvActionCaseUpper1 = nullptr, *rvActionCaseLower1 = nullptr, *rvActionCaseSentence1 = nullptr,
            *rvActionCaseToggle1 = nullptr;
    QList<QAction *> FontSizes; // the size submenu, 8 to 72 points
    // Paragraph and lists.
    QAction *rvActionAlignLeft1 = nullptr, *rvActionAlignCenter1 = nullptr, *rvActionAlignRight1 = nullptr,
            *rvActionJustify1 = nullptr, *rvActionIndentDec1 = nullptr, *rvActionIndentInc1 = nullptr,
            *rvActionParagraph1 = nullptr, *rvActionParaColor1 = nullptr, *rvActionParaBorder1 = nullptr,
            *rvActionParaBullets1 = nullptr, *rvActionParaNumbering1 = nullptr;
    // Insert.
    QAction *rvActionInsertPicture1 = nullptr, *rvActionInsertHyperlink1 = nullptr,
            *rvActionInsertSymbol1 = nullptr, *rvActionInsertHLine1 = nullptr, *rvActionInsertPageBreak1 = nullptr,
            *rvActionRemovePageBreak1 = nullptr, *srvActionInsertFootnote1 = nullptr,
            *srvActionInsertEndnote1 = nullptr, *rvActionBackground1 = nullptr, *rvActionColor1 = nullptr;
    // Table.
    QAction *rvActionInsertTable1 = nullptr, *rvActionTableInsertRowsAbove1 = nullptr,
            *rvActionTableInsertRowsBelow1 = nullptr, *rvActionTableInsertColLeft1 = nullptr,
            *rvActionTableInsertColRight1 = nullptr, *rvActionTableDeleteRows1 = nullptr,
            *rvActionTableDeleteCols1 = nullptr, *rvActionTableDeleteTable1 = nullptr,
            *rvActionTableMergeCells1 = nullptr, *rvActionTableSplitCells1 = nullptr,
            *rvActionTableSelectTable1 = nullptr, *rvActionTableSelectRows1 = nullptr,
            *rvActionTableSelectCols1 = nullptr, *rvActionTableSelectCell1 = nullptr,
            *rvActionTableProperties1 = nullptr, *rvActionTableCellColor1 = nullptr;
    QList<QAction *> CellBorders;  // all, none, left, top, right, bottom
    QList<QAction *> CellAlign;    // top, middle, bottom
    QList<QAction *> CellRotation; // 0, 90, 180, 270
    // Edit.
    QAction *rvActionPasteAsText1 = nullptr, *rvActionPasteSpecial1 = nullptr, *rvActionFind1 = nullptr,
            *rvActionFindNext1 = nullptr, *rvActionReplace1 = nullptr, *rvActionEditHeader1 = nullptr,
            *rvActionEditFooter1 = nullptr, *rvActionMainText1 = nullptr, *rvActionShowSpecialCharacters1 = nullptr,
            *rvActionItemProperties1 = nullptr, *rvActionRemoveHyperlinks1 = nullptr;

    // File, print and page set-up commands (dmActionsSRVAlpha_Pages.cpp).
    QAction *rvActionNew1 = nullptr, *rvActionOpen1 = nullptr, *rvActionSave1 = nullptr,
            *rvActionSaveAs1 = nullptr, *rvActionExport1 = nullptr, *srvActionPrint1 = nullptr,
            *srvActionPreview1 = nullptr, *srvActionThumbnails1 = nullptr, *srvActionPageSetup1 = nullptr;
    QList<QAction *> PageFormats; // A4, A5, A6, Letter, Legal, custom
    // Page, view, file and paper commands (dmActionsSRVAlpha_Pages.cpp).
    QAction *srvActionPortrait1 = nullptr, *srvActionLandscape1 = nullptr, *srvActionShowPageBreaks1 = nullptr,
            *srvActionLayoutDraft1 = nullptr, *srvActionLayoutWeb1 = nullptr, *srvActionLayoutPrint1 = nullptr,
            *srvActionQuickPrint1 = nullptr;

    // The shared settings of the commands (the control panel).
    struct ControlPanel {
        QString DefaultFileName = QStringLiteral("Soubor.rtf");
        QString DefaultExt = QStringLiteral("rtf");
        QString DefaultFileFormat = QStringLiteral("rtf");
        double DefaultMargin = 10;
        RVUnit DisplayUnits = RVUnit::Centimeters;
    } RVAControlPanel1;

    // Notifications the main window installs at its first showing.
    std::function<void(const QString &fileName)> OnDocumentFileChange; // rvActionSave1
    std::function<void()> OnNew;                                       // rvActionNew1
    std::function<void(bool checked)> OnThumbnailsExecuted;            // srvActionThumbnails1
    QObject *PageScroll = nullptr;                                     // srvActionThumbnails1's thumbnails
    // Quick print without a default printer (tests: a PDF printer).
    std::function<std::unique_ptr<QPrinter>()> QuickPrinterFactory;

    // The page commands, callable without their actions.
    void applyPageFormat(int index);
    void setLandscape(bool landscape);
    bool executePageSetup();
    // File commands; false when cancelled or failed (a failure is reported, the
    // editor's document then stays as it was).
    bool executeOpen();
    bool executeSave();
    bool executeSaveAs();
    bool executeExport();
    QString FileName; // the file the editor's document belongs to; empty for none
    // Asked before a file replaces the editor's document; false keeps it.
    std::function<bool()> OnQueryUnsaved;
    // The name of the document the editor shows (empty for none): exports
    // propose it as the file name and carry it as their title.
    std::function<QString()> DocumentName;
    QString exportTitle() const;
    QString exportFileName() const;

    // Printing the editor's print layout; false when cancelled or failed (a failure is reported).
    bool executePrint();
    bool executeQuickPrint();
    void executePreview();
    // The print job's title: the file name given by the last file change, else the default file name.
    QString printTitle(const QAction *printAction) const;

    QList<QAction *> allActions() const { return m_all; }

    // The hyperlink style of the insert-hyperlink command for an editor's sheet.
    static int GetHyperlinkStyleNo(SRichViewEdit *editor);
    // The tag that the insert-hyperlink command stores for a target: the target itself.
    static QString EncodeTarget(const QString &target) { return target; }
    // Left indents stop at this many pixels.
    static constexpr int IndentMax = 200;

Q_SIGNALS:
    // A colour picker of the action opens or closes.
    void colorPickerShow(QAction *action);
    void colorPickerHide(QAction *action);

private:
    void makePageActions();
    void wirePageActions();
    void updatePageStates();
    QList<QAction *> layoutActions() const;
    void localizePageActions();
    // Marks an action as offered by the editor layer.
    void offer(QAction *action);

    enum class Needs { Nothing, Editor, Selection, Table };
    QAction *make(QAction *&field, const char *name, const QString &text, bool offered);
    QAction *command(QAction *&field, const char *name, Needs needs, const QIcon &icon,
                     std::function<void()> run);
    void makeTextActions();
    void makeParagraphActions();
    void makeInsertActions();
    void makeTableActions();
    void makeEditActions();
    void localizeCommands();
    void setDefaultDialogs();
    std::optional<QColor> pickColor(QAction *action, const QColor &initial);
    void runFind(bool replace);
    void pasteAs(int format);
    // Tells the user what a paste cut to stay within the limits (nothing when nothing).
    void tellCuts(const RVCuts &cuts);
    // RVFileIO::load on a thread of its own while the window waits; false with
    // *error empty when Esc stopped it.
    bool loadFileWaiting(const QString &fileName, RVDocument &doc, QString *error, RVCuts *cuts);

    SRichViewEdit *m_editor = nullptr;
    QList<QAction *> m_all;
    QList<QAction *> m_offered;
    QList<std::pair<QAction *, Needs>> m_needs;
    TEditDialogs::Find m_lastFind;
};

extern TsrvActionsResource *srvActionsResource;

// The application's information box (OK button, information icon).
void InfoMessageBox(const QString &Text, const QString &Caption);

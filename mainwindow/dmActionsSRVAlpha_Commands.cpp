// The formatting, insert, table and edit commands of the action module.
#include "mainwindow/EditorGlyphs.h"
#include "mainwindow/dmActionsSRVAlpha.h"

#include "platform/richview/RVLanguage.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTextDocumentFragment>

using namespace RVEditCommands;
using RVLanguage::Text;

namespace {
// Point sizes offered as separate font size actions, one action per entry; the loop in
// makeTextActions appends them to FontSizes in this same order.
const int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kIndentStep = 360; // twips, a quarter inch

// Converts screen pixels to twips at 15 twips per pixel, which is 1440 twips per inch over 96
// pixels per inch; 100 px gives 1500 twips.
int twipsOfPixels(int px) { return px * 15; }

// Makes the action toggleable and hands back the same pointer, so a call can be chained as
// checkable(command(...))->setShortcut(...).
QAction *checkable(QAction *a)
{
    a->setCheckable(true);
    return a;
}
} // namespace

void TsrvActionsResource::makeTextActions()
{
    auto ed = [this] { return m_editor; };
    // Seeds the font dialog from the text style at the caret and, on OK, writes back only the
    // family, the size and the four on/off flags through changeText; cancelling leaves the text
    // untouched.
    command(rvActionFonts1, "rvActionFonts1", Needs::Editor, EditorGlyphs::letter("F"), [this] {
        const RVTextStyle &s = m_editor->styleSheet().textStyle(currentTextStyle(*m_editor));
        const auto choice = dialogs.font({s.fontFamily, s.sizePt, s.bold, s.italic, s.underline, s.strikeOut});
        if (choice)
            changeText(*m_editor, [&](RVTextStyle &t) {
                t.fontFamily = choice->family;
                t.sizePt = choice->sizePt;
                t.bold = choice->bold;
                t.italic = choice->italic;
                t.underline = choice->underline;
                t.strikeOut = choice->strikeOut;
            });
    });
    // The advanced dialog receives the whole current style, but only spacing, vertical shift and
    // alignment, hidden and protect are copied from its answer, so font and colours stay as they
    // are.
    command(rvActionFontEx1, "rvActionFontEx1", Needs::Editor, EditorGlyphs::letter("Fa"), [this] {
        const auto choice = dialogs.fontEx(m_editor->styleSheet().textStyle(currentTextStyle(*m_editor)));
        if (choice)
            changeText(*m_editor, [&](RVTextStyle &t) {
                t.charSpacing = choice->charSpacing;
                t.vShift = choice->vShift;
                t.vAlign = choice->vAlign;
                t.hidden = choice->hidden;
                t.protect = choice->protect;
            });
    });
    // Each row binds an action slot, its object name, the style flag it toggles, its icon and its
    // shortcut; the empty key sequence leaves strikeout without a shortcut.
    const std::tuple<QAction **, const char *, Flag, QIcon, QKeySequence> flags[] = {
        {&rvActionFontBold1, "rvActionFontBold1", Flag::Bold, EditorGlyphs::letter("B", "b"), QKeySequence::Bold},
        {&rvActionFontItalic1, "rvActionFontItalic1", Flag::Italic, EditorGlyphs::letter("I", "i"),
         QKeySequence::Italic},
        {&rvActionFontUnderline1, "rvActionFontUnderline1", Flag::Underline, EditorGlyphs::letter("U", "u"),
         QKeySequence::Underline},
        {&rvActionFontStrikeout1, "rvActionFontStrikeout1", Flag::StrikeOut, EditorGlyphs::letter("S", "s"), {}},
        {&rvActionSubscript1, "rvActionSubscript1", Flag::Subscript, EditorGlyphs::letter("x\u2082"),
         QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {&rvActionSuperscript1, "rvActionSuperscript1", Flag::Superscript, EditorGlyphs::letter("x\u00b2"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}};
    for (const auto &[field, name, flag, icon, key] : flags) {
        // The flag is copied into a plain local because a lambda cannot capture a structured
        // binding before C++20.
        Flag f = flag;
        checkable(command(*field, name, Needs::Editor, icon, [this, f] { toggle(*m_editor, f); }))->setShortcut(key);
    }
    // Growing and shrinking share growFont and differ only in the sign of the one-point step.
    command(rvActionFontGrowOnePoint1, "rvActionFontGrowOnePoint1", Needs::Editor, EditorGlyphs::letter("A+"),
            [this] { growFont(*m_editor, 1); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    command(rvActionFontShrinkOnePoint1, "rvActionFontShrinkOnePoint1", Needs::Editor, EditorGlyphs::letter("A-"),
            [this] { growFont(*m_editor, -1); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    command(rvActionFontColor1, "rvActionFontColor1", Needs::Editor, EditorGlyphs::color("A", Qt::red), [this] {
        // pickColor wraps the colour dialog in the show/hide signals for this action; a cancelled
        // dialog yields no value, and then nothing changes.
        const auto c = pickColor(rvActionFontColor1, m_editor->styleSheet().textStyle(currentTextStyle(*m_editor)).color);
        if (c)
            changeText(*m_editor, [&](RVTextStyle &t) { t.color = *c; });
    });
    command(rvActionFontBackColor1, "rvActionFontBackColor1", Needs::Editor, EditorGlyphs::color("ab", Qt::yellow),
            [this] {
                const auto c = pickColor(rvActionFontBackColor1,
                                         m_editor->styleSheet().textStyle(currentTextStyle(*m_editor)).backColor);
                if (c)
                    changeText(*m_editor, [&](RVTextStyle &t) { t.backColor = *c; });
            });
    // Case changes need a selection rather than just an editor, unlike the font actions above.
    const std::tuple<QAction **, const char *, Case, const char *> cases[] = {
        {&rvActionCaseUpper1, "rvActionCaseUpper1", Case::Upper, "AB"},
        {&rvActionCaseLower1, "rvActionCaseLower1", Case::Lower, "ab"},
        {&rvActionCaseSentence1, "rvActionCaseSentence1", Case::Sentence, "Ab"},
        {&rvActionCaseToggle1, "rvActionCaseToggle1", Case::Toggle, "aB"}};
    for (const auto &[field, name, mode, glyph] : cases) {
        Case m = mode;
        command(*field, name, Needs::Selection, EditorGlyphs::letter(glyph), [this, m] { changeCase(*m_editor, m); });
    }
    // Every size gets its own action under the same object name, labelled with its number, and
    // FontSizes keeps these actions in kFontSizes order.
    for (int size : kFontSizes) {
        QAction *a = nullptr;
        // command is handed a still-null pointer and has to store the new action in it, because
        // the next line dereferences a.
        command(a, "rvActionFontSize", Needs::Editor, QIcon(),
                [this, size] { changeText(*m_editor, [&](RVTextStyle &t) { t.sizePt = size; }); });
        a->setText(QString::number(size));
        FontSizes.append(a);
    }
    (void)ed;
}

void TsrvActionsResource::makeParagraphActions()
{
    const std::tuple<QAction **, const char *, Qt::Alignment, QKeySequence> aligns[] = {
        {&rvActionAlignLeft1, "rvActionAlignLeft1", Qt::AlignLeft, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {&rvActionAlignCenter1, "rvActionAlignCenter1", Qt::AlignHCenter, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {&rvActionAlignRight1, "rvActionAlignRight1", Qt::AlignRight, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {&rvActionJustify1, "rvActionJustify1", Qt::AlignJustify, QKeySequence(Qt::CTRL | Qt::Key_J)}};
    for (const auto &[field, name, align, key] : aligns) {
        const Qt::Alignment a = align;
        // Alignment actions are checkable, and each lambda captures its own alignment value to set
        // as p.alignment.
        checkable(command(*field, name, Needs::Editor, EditorGlyphs::lines(a),
                          [this, a] { changePara(*m_editor, [&](RVParaStyle &p) { p.alignment = a; }); }))
            ->setShortcut(key);
    }
    // Indent steps are a signed quarter inch. IndentMax is in pixels, so it is converted to twips
    // to match the step's unit before indent receives it.
    command(rvActionIndentDec1, "rvActionIndentDec1", Needs::Editor, EditorGlyphs::lines(Qt::AlignLeft, -1),
            [this] { indent(*m_editor, -kIndentStep, twipsOfPixels(IndentMax)); });
    command(rvActionIndentInc1, "rvActionIndentInc1", Needs::Editor, EditorGlyphs::lines(Qt::AlignLeft, 1),
            [this] { indent(*m_editor, kIndentStep, twipsOfPixels(IndentMax)); });
    command(rvActionParagraph1, "rvActionParagraph1", Needs::Editor, EditorGlyphs::letter("\u00b6"), [this] {
        const auto p = dialogs.paragraph(m_editor->styleSheet().paraStyle(currentParaStyle(*m_editor)));
        if (p)
            changePara(*m_editor, [&](RVParaStyle &s) {
                // Every distance is clamped to 31680 twips (22 inches), which is the dialog's
                // 1584-point limit times 20; only the first-line indent may go negative.
                s.leftIndent = std::clamp(p->leftIndent, 0, 31680);
                s.rightIndent = std::clamp(p->rightIndent, 0, 31680);
                s.firstIndent = std::clamp(p->firstIndent, -31680, 31680);
                s.spaceBefore = std::clamp(p->spaceBefore, 0, 31680);
                s.spaceAfter = std::clamp(p->spaceAfter, 0, 31680);
                // Line spacing is not in twips and keeps the dialog's own 50 to 500 range.
                s.lineSpacing = std::clamp(p->lineSpacing, 50, 500);
                s.keepTogether = p->keepTogether;
                s.alignment = p->alignment;
            });
    });
    command(rvActionParaColor1, "rvActionParaColor1", Needs::Editor, EditorGlyphs::color("\u00b6", QColor(200, 220, 255)),
            [this] {
                const auto c = pickColor(rvActionParaColor1,
                                         m_editor->styleSheet().paraStyle(currentParaStyle(*m_editor)).backColor);
                if (c)
                    changePara(*m_editor, [&](RVParaStyle &s) { s.backColor = *c; });
            });
    command(rvActionParaBorder1, "rvActionParaBorder1", Needs::Editor, EditorGlyphs::table(3), [this] {
        const auto b = dialogs.border(m_editor->styleSheet().paraStyle(currentParaStyle(*m_editor)).border);
        if (b)
            changePara(*m_editor, [&](RVParaStyle &s) { s.border = *b; });
    });
    // Toggles bullets: a paragraph that already has a bullet list loses it (nullopt), and any
    // other paragraph gets bullets, replacing numbering if it had any.
    checkable(command(rvActionParaBullets1, "rvActionParaBullets1", Needs::Editor, EditorGlyphs::list(false), [this] {
        const auto cur = currentList(*m_editor);
        setList(*m_editor, cur && *cur == RVListStyle::Bullet ? std::nullopt : std::optional(RVListStyle::Bullet));
    }));
    // The same toggle with decimal numbering, so a bulleted paragraph switches to numbering in one
    // click.
    checkable(command(rvActionParaNumbering1, "rvActionParaNumbering1", Needs::Editor, EditorGlyphs::list(true), [this] {
        const auto cur = currentList(*m_editor);
        setList(*m_editor, cur && *cur == RVListStyle::Decimal ? std::nullopt : std::optional(RVListStyle::Decimal));
    }));
}

void TsrvActionsResource::makeInsertActions()
{
    // The picture file is read twice: QImageReader only probes the format and size, while QFile
    // supplies the raw bytes that are stored unchanged in the picture.
    command(rvActionInsertPicture1, "rvActionInsertPicture1", Needs::Editor, EditorGlyphs::picture(), [this] {
        const auto file = dialogs.pictureFile(QStringLiteral("bmp"));
        if (!file)
            return;
        QFile f(*file);
        QImageReader reader(*file);
        const QByteArray format = reader.format();
        const QSize size = reader.size();
        // If the format or size cannot be read, or the file cannot be opened, the reader's error
        // is shown with the bare file name and nothing is inserted.
        if (format.isEmpty() || !size.isValid() || !f.open(QIODevice::ReadOnly)) {
            dialogs.info(reader.errorString(), QFileInfo(*file).fileName());
            return;
        }
        RVPicture pic;
        pic.format = format;
        pic.data = f.readAll();
        pic.width = size.width();
        pic.height = size.height();
        insertPicture(*m_editor, pic, RVVAlign::Baseline);
    });
    command(rvActionInsertHyperlink1, "rvActionInsertHyperlink1", Needs::Editor, EditorGlyphs::link(),
            [this] {
                // Prefills the link text with the current selection; cancelling or leaving the
                // target empty inserts nothing.
                const auto link = dialogs.hyperlink({m_editor->selectedText(), QString()});
                if (!link || link->target.isEmpty())
                    return;
                // An empty text shows the filler, so the link can still be clicked.
                const QString text = link->text.isEmpty() ? QStringLiteral(" ") : link->text;
                m_editor->beginUndoGroup(); // the style it may append goes with it
                m_editor->insertHyperlink(text, GetHyperlinkStyleNo(m_editor), EncodeTarget(link->target));
                m_editor->endUndoGroup();
            });
    rvActionInsertHyperlink1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    command(rvActionInsertSymbol1, "rvActionInsertSymbol1", Needs::Editor, EditorGlyphs::letter("\u03a9"), [this] {
        // The body keeps text as Unicode, so any character goes in as itself.
        if (const auto s = dialogs.symbol())
            m_editor->insertText(*s);
    });
    command(rvActionInsertHLine1, "rvActionInsertHLine1", Needs::Editor, EditorGlyphs::rule(),
            [this] { insertBreak(*m_editor, 1); });
    command(rvActionInsertPageBreak1, "rvActionInsertPageBreak1", Needs::Editor, EditorGlyphs::letter("\u21b5"),
            [this] { setPageBreak(*m_editor, true); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    command(rvActionRemovePageBreak1, "rvActionRemovePageBreak1", Needs::Editor, EditorGlyphs::letter("\u2715"),
            [this] { setPageBreak(*m_editor, false); });
    // One loop builds both note actions: false builds the footnote action and true the endnote
    // action. The flag is captured so insertNote knows which kind to make, and a cancelled text
    // dialog inserts nothing.
    for (bool endnote : {false, true}) {
        command(endnote ? srvActionInsertEndnote1 : srvActionInsertFootnote1,
                endnote ? "srvActionInsertEndnote1" : "srvActionInsertFootnote1", Needs::Editor,
                EditorGlyphs::letter(endnote ? "i" : "\u00b9"), [this, endnote] {
                    if (const auto text = dialogs.noteText(endnote))
                        insertNote(*m_editor, endnote, *text);
                });
    }
    // Both background actions start from the document's current background. This one calls the
    // colour dialog directly, while rvActionColor1 goes through pickColor and so also emits the
    // picker show/hide signals.
    command(rvActionBackground1, "rvActionBackground1", Needs::Editor, EditorGlyphs::color("", QColor(220, 235, 255)),
            [this] {
                if (const auto c = dialogs.color(m_editor->document().background()))
                    setBackground(*m_editor, *c);
            });
    command(rvActionColor1, "rvActionColor1", Needs::Editor, EditorGlyphs::color("", QColor(255, 250, 200)), [this] {
        if (const auto c = pickColor(rvActionColor1, m_editor->document().background()))
            setBackground(*m_editor, *c);
    });
}

void TsrvActionsResource::makeTableActions()
{
    // tableSize returns the columns as width and the rows as height, so an answer of 3 rows and 4
    // columns is QSize(4, 3) and reaches insertTable as 3, 4.
    command(rvActionInsertTable1, "rvActionInsertTable1", Needs::Editor, EditorGlyphs::table(), [this] {
        if (const auto size = dialogs.tableSize())
            insertTable(*m_editor, size->height(), size->width());
    });
    // All row, column, cell and selection operations go to tableOp with their TableOp value, and
    // each one needs the caret in a table.
    const std::tuple<QAction **, const char *, TableOp, QIcon> ops[] = {
        {&rvActionTableInsertRowsAbove1, "rvActionTableInsertRowsAbove1", TableOp::InsertRowsAbove, EditorGlyphs::table(0)},
        {&rvActionTableInsertRowsBelow1, "rvActionTableInsertRowsBelow1", TableOp::InsertRowsBelow, EditorGlyphs::table(0)},
        {&rvActionTableInsertColLeft1, "rvActionTableInsertColLeft1", TableOp::InsertColsLeft, EditorGlyphs::table(1)},
        {&rvActionTableInsertColRight1, "rvActionTableInsertColRight1", TableOp::InsertColsRight, EditorGlyphs::table(1)},
        {&rvActionTableDeleteRows1, "rvActionTableDeleteRows1", TableOp::DeleteRows, EditorGlyphs::table(0)},
        {&rvActionTableDeleteCols1, "rvActionTableDeleteCols1", TableOp::DeleteCols, EditorGlyphs::table(1)},
        {&rvActionTableDeleteTable1, "rvActionTableDeleteTable1", TableOp::DeleteTable, EditorGlyphs::table(2)},
        {&rvActionTableMergeCells1, "rvActionTableMergeCells1", TableOp::MergeCells, EditorGlyphs::table(3)},
        {&rvActionTableSplitCells1, "rvActionTableSplitCells1", TableOp::SplitCells, EditorGlyphs::table()},
        {&rvActionTableSelectTable1, "rvActionTableSelectTable1", TableOp::SelectTable, EditorGlyphs::table(2)},
        {&rvActionTableSelectRows1, "rvActionTableSelectRows1", TableOp::SelectRows, EditorGlyphs::table(0)},
        {&rvActionTableSelectCols1, "rvActionTableSelectCols1", TableOp::SelectCols, EditorGlyphs::table(1)},
        {&rvActionTableSelectCell1, "rvActionTableSelectCell1", TableOp::SelectCell, EditorGlyphs::table()}};
    for (const auto &[field, name, op, icon] : ops) {
        const TableOp o = op;
        command(*field, name, Needs::Table, icon, [this, o] { tableOp(*m_editor, o); });
    }
    // Returns quietly when the caret is not in a table; otherwise only the border width, cell
    // padding and border colour from the dialog are applied.
    command(rvActionTableProperties1, "rvActionTableProperties1", Needs::Table, EditorGlyphs::table(), [this] {
        const auto current = currentTable(*m_editor);
        if (!current)
            return;
        if (const auto t = dialogs.tableProperties(*current))
            setTableProperties(*m_editor, t->borderWidth, t->cellPadding, t->borderColor);
    });
    command(rvActionTableCellColor1, "rvActionTableCellColor1", Needs::Table, EditorGlyphs::color("", Qt::lightGray),
            [this] {
                // The cell colour dialog always starts from white, not from the cell's current
                // colour.
                if (const auto c = dialogs.color(QColor(Qt::white)))
                    setCellColor(*m_editor, *c);
            });
    // Order matters: localizeCommands labels CellBorders by index as all, none, left, top, right,
    // bottom, so the 0 entry is the no-border action.
    const quint8 sides[] = {rvcsAll, 0, rvcsLeft, rvcsTop, rvcsRight, rvcsBottom};
    for (quint8 side : sides) {
        QAction *a = nullptr;
        command(a, "rvActionTableCellBorder", Needs::Table, EditorGlyphs::table(side == rvcsAll ? -1 : 3),
                [this, side] { setCellBorders(*m_editor, side); });
        CellBorders.append(a);
    }
    // Top, middle and bottom, in the order localizeCommands expects when it labels CellAlign by
    // index.
    for (Qt::Alignment align : {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom}) {
        QAction *a = nullptr;
        command(a, "rvActionTableCellVAlign", Needs::Table, EditorGlyphs::lines(Qt::AlignHCenter),
                [this, align] { setCellVAlign(*m_editor, align); });
        CellAlign.append(a);
    }
    // Rotations in degrees, labelled by index in localizeCommands; the icon shows the number
    // itself.
    for (int degrees : {0, 90, 180, 270}) {
        QAction *a = nullptr;
        command(a, "rvActionTableCellRotation", Needs::Table, EditorGlyphs::letter(QString::number(degrees)),
                [this, degrees] { setCellRotation(*m_editor, degrees); });
        CellRotation.append(a);
    }
}

void TsrvActionsResource::makeEditActions()
{
    // Format 2 is the position of plain text in the paste-special list below, so this action
    // pastes as plain text.
    command(rvActionPasteAsText1, "rvActionPasteAsText1", Needs::Editor, EditorGlyphs::letter("T"),
            [this] { pasteAs(2); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    command(rvActionPasteSpecial1, "rvActionPasteSpecial1", Needs::Editor, EditorGlyphs::letter("P"), [this] {
        // The position chosen in this list is what pasteAs receives and casts to PasteFormat, so
        // the order must follow that enum: RTF, HTML, plain text, picture.
        const QStringList names = {RVLanguage::text(Text::PasteRtf), RVLanguage::text(Text::PasteHtml),
                                   RVLanguage::text(Text::PastePlain), RVLanguage::text(Text::PastePicture)};
        if (const auto format = dialogs.pasteFormat(names))
            pasteAs(*format);
    });
    command(rvActionFind1, "rvActionFind1", Needs::Nothing, EditorGlyphs::letter("\u2315"), [this] { runFind(false); })
        ->setShortcut(QKeySequence::Find);
    // Find Next repeats the last request made in the find dialog, or opens the find dialog when
    // there has been no search yet. A miss shows the not-found text with %s replaced by the
    // searched text.
    command(rvActionFindNext1, "rvActionFindNext1", Needs::Nothing, EditorGlyphs::letter("\u2192"), [this] {
        if (m_lastFind.text.isEmpty())
            return runFind(false);
        if (!findNext(*m_editor, m_lastFind.text, m_lastFind.options))
            dialogs.info(RVLanguage::text(Text::NotFound).replace(QLatin1String("%s"), m_lastFind.text),
                         RVLanguage::text(Text::Find).remove('&').remove(QLatin1String("...")));
    });
    rvActionFindNext1->setShortcut(QKeySequence::FindNext);
    command(rvActionReplace1, "rvActionReplace1", Needs::Editor, EditorGlyphs::letter("\u21c4"),
            [this] { runFind(true); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    for (bool footer : {false, true}) {
        // Header and footer share one loop; each action switches the editor's edit area and gives
        // the editor focus, so typing goes straight into that area.
        command(footer ? rvActionEditFooter1 : rvActionEditHeader1, footer ? "rvActionEditFooter1" : "rvActionEditHeader1",
                Needs::Editor, EditorGlyphs::lines(footer ? Qt::AlignRight : Qt::AlignLeft), [this, footer] {
                    m_editor->setEditArea(footer ? RVEditArea::Footer : RVEditArea::Header);
                    m_editor->setFocus();
                });
    }
    command(rvActionMainText1, "rvActionMainText1", Needs::Editor, EditorGlyphs::lines(Qt::AlignJustify), [this] {
        m_editor->setEditArea(RVEditArea::Main);
        m_editor->setFocus();
    });
    // Needs no editor state; it passes the action's current checked state to the editor instead of
    // keeping a flag of its own.
    checkable(command(rvActionShowSpecialCharacters1, "rvActionShowSpecialCharacters1", Needs::Nothing,
                      EditorGlyphs::letter("\u00b6"),
                      [this] { m_editor->setShowSpecialCharacters(rvActionShowSpecialCharacters1->isChecked()); }));
    command(rvActionItemProperties1, "rvActionItemProperties1", Needs::Editor, EditorGlyphs::letter("\u2699"), [this] {
        // A picture at the caret takes precedence, the table dialog opens only when there is no
        // current picture, and with neither the action does nothing.
        if (const auto pic = currentPicture(*m_editor)) {
            if (const auto changed = dialogs.pictureProperties(*pic))
                setPictureProperties(*m_editor, changed->size, changed->align);
        } else if (const auto t = currentTable(*m_editor)) {
            if (const auto changed = dialogs.tableProperties(*t))
                setTableProperties(*m_editor, changed->borderWidth, changed->cellPadding, changed->borderColor);
        }
    });
    command(rvActionRemoveHyperlinks1, "rvActionRemoveHyperlinks1", Needs::Selection, EditorGlyphs::letter("\u2204"),
            [this] { removeHyperlinks(*m_editor); });
}

std::optional<QColor> TsrvActionsResource::pickColor(QAction *action, const QColor &initial)
{
    // Emits show before and hide after the modal dialog, whatever its outcome, so listeners can
    // tell which action's picker is open; the dialog's result is passed through unchanged.
    Q_EMIT colorPickerShow(action);
    const auto c = dialogs.color(initial);
    Q_EMIT colorPickerHide(action);
    return c;
}

void TsrvActionsResource::runFind(bool replace)
{
    // The caption strips the & mnemonic and the ellipsis from the Find or Replace text, for use as
    // the title of messages.
    const QString caption = RVLanguage::text(replace ? Text::Replace : Text::Find).remove('&').remove(QLatin1String("..."));
    // The dialog may call this handler many times while it stays open; each request is stored in
    // m_lastFind so Find Next can repeat it later.
    dialogs.find(replace, [this, caption](const TEditDialogs::Find &request) {
        m_lastFind = request;
        // found starts true, so a replace refused on a read-only editor shows no not-found
        // message.
        bool found = true;
        switch (request.action) {
        case TEditDialogs::Find::FindNext: found = findNext(*m_editor, request.text, request.options); break;
        case TEditDialogs::Find::Replace:
            if (!m_editor->isReadOnly())
                found = replaceNext(*m_editor, request.text, request.replaceWith, request.options);
            break;
        case TEditDialogs::Find::ReplaceAll: {
            if (m_editor->isReadOnly())
                break;
            // Replace All reports its count only when something was replaced; zero replacements
            // fall through to the not-found message.
            const int n = replaceAll(*m_editor, request.text, request.replaceWith, request.options);
            found = n > 0;
            if (found)
                dialogs.info(RVLanguage::format(Text::ReplacedCount, {n}), caption);
            break;
        }
        }
        if (!found)
            dialogs.info(RVLanguage::text(Text::NotFound).replace(QLatin1String("%s"), request.text), caption);
    });
}

void TsrvActionsResource::pasteAs(int format)
{
    // pasteAs fills cuts with whatever it had to drop while pasting, and tellCuts reports that
    // afterwards.
    RVCuts cuts;
    RVEditCommands::pasteAs(*m_editor, QApplication::clipboard()->mimeData(), RVEditCommands::PasteFormat(format),
                            &cuts);
    tellCuts(cuts);
}

void TsrvActionsResource::tellCuts(const RVCuts &cuts)
{
    // Stays silent when nothing was cut or when no info dialog is installed.
    if (cuts.any() && dialogs.info)
        dialogs.info(cuts.describe(), QApplication::applicationName());
}

void TsrvActionsResource::localizeCommands()
{
    // Pairs each named action with its text id; rvActionFonts1 and rvActionFontEx1 share the Fonts
    // text.
    const std::pair<QAction *, Text> texts[] = {
        {rvActionFonts1, Text::Fonts}, {rvActionFontEx1, Text::Fonts}, {rvActionFontBold1, Text::Bold},
        {rvActionFontItalic1, Text::Italic}, {rvActionFontUnderline1, Text::Underline},
        {rvActionFontStrikeout1, Text::StrikeOut}, {rvActionSubscript1, Text::Subscript},
        {rvActionSuperscript1, Text::Superscript}, {rvActionFontGrowOnePoint1, Text::GrowFont},
        {rvActionFontShrinkOnePoint1, Text::ShrinkFont}, {rvActionFontColor1, Text::TextColor},
        {rvActionFontBackColor1, Text::TextBackColor}, {rvActionCaseUpper1, Text::CaseUpper},
        {rvActionCaseLower1, Text::CaseLower}, {rvActionCaseSentence1, Text::CaseSentence},
        {rvActionCaseToggle1, Text::CaseToggle}, {rvActionAlignLeft1, Text::AlignLeft},
        {rvActionAlignCenter1, Text::AlignCenter}, {rvActionAlignRight1, Text::AlignRight},
        {rvActionJustify1, Text::Justify}, {rvActionIndentDec1, Text::IndentDec}, {rvActionIndentInc1, Text::IndentInc},
        {rvActionParagraph1, Text::ParagraphDlg}, {rvActionParaColor1, Text::ParaBackColor},
        {rvActionParaBorder1, Text::ParaBorder}, {rvActionParaBullets1, Text::Bullets},
        {rvActionParaNumbering1, Text::Numbering}, {rvActionInsertPicture1, Text::Picture},
        {rvActionInsertHyperlink1, Text::Hyperlink}, {rvActionInsertSymbol1, Text::Symbol},
        {rvActionInsertHLine1, Text::HorizontalLine}, {rvActionInsertPageBreak1, Text::PageBreak},
        {rvActionRemovePageBreak1, Text::RemovePageBreak}, {srvActionInsertFootnote1, Text::Footnote},
        {srvActionInsertEndnote1, Text::Endnote}, {rvActionBackground1, Text::PageBackground},
        {rvActionColor1, Text::BackColor}, {rvActionInsertTable1, Text::InsertTable},
        {rvActionTableInsertRowsAbove1, Text::RowsAbove}, {rvActionTableInsertRowsBelow1, Text::RowsBelow},
        {rvActionTableInsertColLeft1, Text::ColsLeft}, {rvActionTableInsertColRight1, Text::ColsRight},
        {rvActionTableDeleteRows1, Text::DeleteRows}, {rvActionTableDeleteCols1, Text::DeleteCols},
        {rvActionTableDeleteTable1, Text::DeleteTable}, {rvActionTableMergeCells1, Text::MergeCells},
        {rvActionTableSplitCells1, Text::SplitCells}, {rvActionTableSelectTable1, Text::SelectTable},
        {rvActionTableSelectRows1, Text::SelectRows}, {rvActionTableSelectCols1, Text::SelectCols},
        {rvActionTableSelectCell1, Text::SelectCell}, {rvActionTableProperties1, Text::TableProperties},
        {rvActionTableCellColor1, Text::CellColor}, {rvActionPasteAsText1, Text::PasteAsText},
        {rvActionPasteSpecial1, Text::PasteSpecial}, {rvActionFind1, Text::Find}, {rvActionFindNext1, Text::FindNext},
        {rvActionReplace1, Text::Replace}, {rvActionEditHeader1, Text::EditHeader},
        {rvActionEditFooter1, Text::EditFooter}, {rvActionMainText1, Text::MainText},
        {rvActionShowSpecialCharacters1, Text::ShowSpecial}, {rvActionItemProperties1, Text::ObjectProperties},
        {rvActionRemoveHyperlinks1, Text::RemoveHyperlinks}};
    for (const auto &[action, id] : texts) {
        action->setText(RVLanguage::text(id));
        // The tooltip is the menu text without its & mnemonic marker and ellipsis, so "&Find..."
        // becomes "Find".
        action->setToolTip(action->text().remove('&').remove(QLatin1String("...")));
    }
    const Text borders[] = {Text::BordersAll, Text::BordersNone, Text::BorderLeft,
                            Text::BorderTop,  Text::BorderRight, Text::BorderBottom};
    // These arrays are indexed by list position, so each list must hold exactly the actions made
    // in makeTableActions, in that order.
    for (int i = 0; i < CellBorders.size(); ++i)
        CellBorders[i]->setText(RVLanguage::text(borders[i]));
    const Text aligns[] = {Text::CellTop, Text::CellMiddle, Text::CellBottom};
    for (int i = 0; i < CellAlign.size(); ++i)
        CellAlign[i]->setText(RVLanguage::text(aligns[i]));
    const Text rotations[] = {Text::Rotate0, Text::Rotate90, Text::Rotate180, Text::Rotate270};
    for (int i = 0; i < CellRotation.size(); ++i)
        CellRotation[i]->setText(RVLanguage::text(rotations[i]));
}

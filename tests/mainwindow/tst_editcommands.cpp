/*
 * Drives the editor's editing commands through their QAction objects and checks the changed model,
 * its saved body, a reload of that body, and undo and redo. Before each test, init() makes a fresh
 * SRichViewEdit and TsrvActionsResource, replaces every dialog with a scripted lambda so commands
 * run without input, and loads the small document; cleanup() deletes both. A test places a caret
 * or selection with select(), then trigger() finds the action by object name or submenu index,
 * refreshes enabled states and fires it. The kCases table pairs a selection, an action and a check
 * on the model, and feeds both the per-command round-trip test and the all-commands byte-for-byte
 * test. The remaining tests cover enabled and checked states, find and replace (including a
 * 5000-character run), header and footer editing, paste special, localisation and selecting table
 * rows.
 */
#include "platform/Dialogs.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/richview/RVHtmlReader.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/richview/RichViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

// The editing commands run through their actions on this fixture:
//
//   0  "Alpha beta gamma."          text 0, para 0
//   1  "second line here"           text 0, para 0
//   2  table 2x2: "a1" "b1" / "a2" "b2"
//   3  "Tail words end"             text 0, para 0
namespace {

// Builds the four-item document pictured above, and init() loads it for every test. Several checks
// index items 0 to 3 directly, so adding or reordering items here shifts what those checks look
// at.
RVDocument smallDocument()
{
    RVDocument doc;
    doc.addText("Alpha beta gamma.", 0, 0);
    doc.addText("second line here", 0, 0);
    RVTable t(2, 2);
    const char *texts[] = {"a1", "b1", "a2", "b2"};
    // Cells are filled in the order a1, b1, a2, b2, which is the two-row layout shown above. So
    // cell(0, 1) in the checks is the one holding "b1".
    for (int i = 0; i < 4; ++i) {
        // Each cell first gets one default item, and last() then refers to it so its text can be
        // set.
        t.cells[i].items.append(RVItem{});
        t.cells[i].items.last().text = QString::fromLatin1(texts[i]);
    }
    doc.addTable(t);
    doc.addText("Tail words end", 0, 0);
    return doc;
}

// Searches depth-first for the first text item whose text contains the substring, going into table
// cells in item order. It returns a pointer into the list passed in, so the pointer is good only
// while that document stays unchanged. It returns nullptr when nothing matches, and the checks
// below treat that as a failed check.
const RVItem *itemWithText(const RVItemList &items, const QString &text)
{
    for (const RVItem &it : items) {
        // This is a substring match: "beta" finds the item "Alpha beta gamma." until a command
        // splits beta into an item of its own.
        if (it.isText() && it.text.contains(text))
            return &it;
        // A table item is searched only when its table pointer is set.
        if (it.kind == RVItemKind::Table && it.table)
            for (const RVTableCell &c : it.table->cells)
                if (const RVItem *found = itemWithText(c.items, text))
                    return found;
    }
    return nullptr;
}

using Check = std::function<bool(const RVDocument &)>;

// If the word is missing, -1 is passed to textStyle(), so what the check then sees depends on how
// the style sheet answers -1, not on a failure here.
const RVTextStyle &textOf(const RVDocument &d, const QString &word)
{
    const RVItem *it = itemWithText(d.items(), word);
    return d.style().textStyle(it ? it->textStyle : -1);
}

// Works like textOf but returns the paragraph style through paraNo, again passing -1 when the word
// is missing.
const RVParaStyle &paraOf(const RVDocument &d, const QString &word)
{
    const RVItem *it = itemWithText(d.items(), word);
    return d.style().paraStyle(it ? it->paraNo : -1);
}

// Looks only at top-level items and returns the first table found. When there is none, it returns
// a default-constructed RVTable; the delete cases expect rows == 0 there.
const RVTable &tableOf(const RVDocument &d)
{
    for (const RVItem &it : d.items())
        if (it.kind == RVItemKind::Table)
            return *it.table;
    // The function-local static keeps the returned reference valid after the call returns.
    static const RVTable none;
    return none;
}

// One row of the command table. The name is the QTest row tag, select is a spec for select(),
// action is a spec for action(), and check is a predicate on the document.
struct Case {
    const char *name;
    const char *select; // word selected first ("" leaves the caret at the start); "@b1" puts the caret in that cell
    const char *action; // object name of the action, or "FontSizes/N", "CellBorders/N", ...
    // check is run on the document reloaded from the saved body, so it tests what survives saving,
    // not only the live model.
    Check check;
};

// The expected values follow from the hooks set in init(). For example, every colour dialog
// answers red, the font dialog answers Courier New at 15 pt, and the paragraph dialog answers
// indent 200 and first line -100. A select of "@a1-b1" selects two cells, and "FontSizes/4" is
// index 4 of that submenu list.
const Case kCases[] = {
    {"bold", "beta", "rvActionFontBold1", [](const RVDocument &d) { return textOf(d, "beta").bold && !textOf(d, "Alpha").bold; }},
    {"italic", "beta", "rvActionFontItalic1", [](const RVDocument &d) { return textOf(d, "beta").italic; }},
    {"underline", "beta", "rvActionFontUnderline1", [](const RVDocument &d) { return textOf(d, "beta").underline; }},
    {"strike-out", "beta", "rvActionFontStrikeout1", [](const RVDocument &d) { return textOf(d, "beta").strikeOut; }},
    {"subscript", "beta", "rvActionSubscript1",
     [](const RVDocument &d) { return textOf(d, "beta").vAlign == RVTextStyle::Subscript; }},
    {"superscript", "beta", "rvActionSuperscript1",
     [](const RVDocument &d) { return textOf(d, "beta").vAlign == RVTextStyle::Superscript; }},
    {"grow one point", "beta", "rvActionFontGrowOnePoint1", [](const RVDocument &d) { return textOf(d, "beta").sizePt == 11; }},
    {"shrink one point", "beta", "rvActionFontShrinkOnePoint1", [](const RVDocument &d) { return textOf(d, "beta").sizePt == 9; }},
    {"size submenu", "beta", "FontSizes/4", [](const RVDocument &d) { return textOf(d, "beta").sizePt == 12; }},
    {"font dialog", "beta", "rvActionFonts1",
     [](const RVDocument &d) { return textOf(d, "beta").fontFamily == "Courier New" && textOf(d, "beta").sizePt == 15; }},
    {"advanced font dialog", "beta", "rvActionFontEx1",
     [](const RVDocument &d) { return textOf(d, "beta").charSpacing == 40 && textOf(d, "beta").vShift == 20; }},
    {"text colour", "beta", "rvActionFontColor1", [](const RVDocument &d) { return textOf(d, "beta").color == QColor(Qt::red); }},
    {"text background", "beta", "rvActionFontBackColor1",
     [](const RVDocument &d) { return textOf(d, "beta").backColor == QColor(Qt::red); }},
    {"upper case", "beta", "rvActionCaseUpper1", [](const RVDocument &d) { return d.itemText(0) == "Alpha BETA gamma."; }},
    {"lower case", "Alpha", "rvActionCaseLower1", [](const RVDocument &d) { return d.itemText(0) == "alpha beta gamma."; }},
    {"sentence case", "second", "rvActionCaseSentence1", [](const RVDocument &d) { return d.itemText(1) == "Second line here"; }},
    {"toggle case", "Alpha", "rvActionCaseToggle1", [](const RVDocument &d) { return d.itemText(0) == "aLPHA beta gamma."; }},
    {"centre", "beta", "rvActionAlignCenter1",
     [](const RVDocument &d) { return paraOf(d, "beta").alignment == Qt::AlignHCenter && paraOf(d, "second").alignment == Qt::AlignLeft; }},
    {"right", "beta", "rvActionAlignRight1", [](const RVDocument &d) { return paraOf(d, "beta").alignment == Qt::AlignRight; }},
    {"justify", "beta", "rvActionJustify1", [](const RVDocument &d) { return paraOf(d, "beta").alignment == Qt::AlignJustify; }},
    {"indent more", "beta", "rvActionIndentInc1", [](const RVDocument &d) { return paraOf(d, "beta").leftIndent == 360; }},
    {"paragraph dialog", "beta", "rvActionParagraph1",
     [](const RVDocument &d) {
         // The paragraph hook in init() sets exactly these five fields, so all five must survive
         // the save and the reload.
         const RVParaStyle &p = paraOf(d, "beta");
         return p.leftIndent == 200 && p.firstIndent == -100 && p.spaceBefore == 120 && p.lineSpacing == 150
             && p.keepTogether;
     }},
    {"paragraph colour", "beta", "rvActionParaColor1",
     [](const RVDocument &d) { return paraOf(d, "beta").backColor == QColor(Qt::red); }},
    {"paragraph border", "beta", "rvActionParaBorder1", [](const RVDocument &d) { return paraOf(d, "beta").border.width == 2; }},
    {"bullets", "beta", "rvActionParaBullets1",
     [](const RVDocument &d) {
         // listNo is -1 for a paragraph outside a list, so the check tests it before indexing
         // listStyles().
         const int l = paraOf(d, "beta").listNo;
         return l >= 0 && d.style().listStyles()[l].kind == RVListStyle::Bullet;
     }},
    {"numbering", "beta", "rvActionParaNumbering1",
     [](const RVDocument &d) {
         // Numbering must give a decimal list style, not a bullet one.
         const int l = paraOf(d, "beta").listNo;
         return l >= 0 && d.style().listStyles()[l].kind == RVListStyle::Decimal;
     }},
    {"hyperlink", "beta", "rvActionInsertHyperlink1",
     [](const RVDocument &d) {
         // The hyperlink hook answers with "Link text" and a tag, so the new item is found by that
         // text rather than by the replaced word.
         const RVItem *it = itemWithText(d.items(), "Link text");
         // isJump confirms that the item's text style is a hyperlink style, not only that the tag
         // was set.
         return it && it->tag == "1:17\\Intro" && d.style().isJump(it->textStyle);
     }},
    {"symbol", "beta", "rvActionInsertSymbol1", [](const RVDocument &d) { return d.itemText(0) == "Alpha \u20ac gamma."; }},
    {"horizontal line", "beta", "rvActionInsertHLine1",
     [](const RVDocument &d) { return d.items()[1].kind == RVItemKind::Break && d.itemText(2) == " gamma."; }},
    {"page break", "second", "rvActionInsertPageBreak1",
     [](const RVDocument &d) { return d.items()[1].pageBreakBefore && !d.items()[0].pageBreakBefore; }},
    {"footnote", "beta", "srvActionInsertFootnote1",
     [](const RVDocument &d) {
         // The note replaces the selected beta, so it is expected as item 1, between the parts of
         // the split first item.
         return d.items()[1].kind == RVItemKind::Note && !d.items()[1].note->endnote
             && d.items()[1].note->items[0].text == "Note body";
     }},
    {"endnote", "beta", "srvActionInsertEndnote1",
     [](const RVDocument &d) { return d.items()[1].kind == RVItemKind::Note && d.items()[1].note->endnote; }},
    {"page background", "", "rvActionColor1", [](const RVDocument &d) { return d.background() == QColor(Qt::red); }},
    {"picture", "beta", "rvActionInsertPicture1",
     [](const RVDocument &d) {
         // fixtureJpeg() is also what init() writes to pic.jpg, so equal data shows the file's
         // bytes were embedded. The picture hook offers that file only for the "bmp" extension.
         return d.items()[1].kind == RVItemKind::Picture && d.items()[1].picture->data == fixtureJpeg()
             && d.items()[1].picture->width == 24;
     }},
    {"insert table", "second", "rvActionInsertTable1",
     [](const RVDocument &d) {
         // Counts top-level tables only: the fixture's own table plus the one inserted, which
         // makes two.
         int tables = 0;
         for (const RVItem &it : d.items())
             tables += it.kind == RVItemKind::Table;
         return tables == 2;
     }},
    {"rows below", "@a1", "rvActionTableInsertRowsBelow1", [](const RVDocument &d) { return tableOf(d).rows == 3; }},
    {"columns left", "@a1", "rvActionTableInsertColLeft1", [](const RVDocument &d) { return tableOf(d).cols == 3; }},
    {"delete rows", "@a2", "rvActionTableDeleteRows1",
     [](const RVDocument &d) { return tableOf(d).rows == 1 && !itemWithText(d.items(), "a2"); }},
    {"delete columns", "@b1", "rvActionTableDeleteCols1", [](const RVDocument &d) { return tableOf(d).cols == 1; }},
    {"delete table", "@b1", "rvActionTableDeleteTable1", [](const RVDocument &d) { return tableOf(d).rows == 0; }},
    {"merge cells", "@a1-b1", "rvActionTableMergeCells1",
     [](const RVDocument &d) { return tableOf(d).cell(0, 0).colSpan == 2 && tableOf(d).cell(0, 1).isCovered(); }},
    {"cell borders", "@b1", "CellBorders/2", [](const RVDocument &d) { return tableOf(d).cell(0, 1).borders == rvcsLeft; }},
    {"align cell", "@b1", "CellAlign/1", [](const RVDocument &d) { return tableOf(d).cell(0, 1).vAlign == Qt::AlignVCenter; }},
    {"rotate cell", "@b1", "CellRotation/1", [](const RVDocument &d) { return tableOf(d).cell(0, 1).rotation == 90; }},
    {"cell colour", "@b1", "rvActionTableCellColor1", [](const RVDocument &d) { return tableOf(d).cell(0, 1).color == QColor(Qt::red); }},
    {"table properties", "@b1", "rvActionTableProperties1",
     [](const RVDocument &d) { return tableOf(d).borderWidth == 3 && tableOf(d).cellPadding == 5; }},
    {"picture properties", "", "rvActionItemProperties1",
     [](const RVDocument &d) {
         // This is the picture inserted at index 0 for this case. The properties hook returns
         // 48x32 only when it was handed 24x16, so width 48 also proves the dialog received the
         // right input.
         const RVItem &it = d.items()[0];
         return it.kind == RVItemKind::Picture && it.picture->width == 48 && it.picture->height == 32
             && it.vAlign == RVVAlign::Middle && it.picture->data == fixtureJpeg() && it.tag == "pic";
     }},
    {"remove hyperlinks", "Tail words", "rvActionRemoveHyperlinks1",
     [](const RVDocument &d) {
         // This case loads a document whose last item is a hyperlink. After removal, that item
         // needs an empty tag and a style that is no longer a jump style.
         const RVItem *it = itemWithText(d.items(), "Tail");
         return it && it->tag.isEmpty() && !d.style().isJump(it->textStyle);
     }},
};

} // namespace

// Each private slot is a QTest function. QTest calls initTestCase once, then runs init and cleanup
// around every test function and around each data row.
class TestEditCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void command_savedReloadedAndUndone_data();
    void command_savedReloadedAndUndone();
    void enabledState_followsModeSelectionAndTable();
    void numbering_continuesAcrossParagraphs();
    void find_data();
    void find();
    void replaceAll_countsAndUndoesAsOneStep();
    void findInLongRun_data();
    void findInLongRun();
    void replaceInLongRun_data();
    void replaceInLongRun();
    void notFound_showsTheEditorsMessage();
    void everyCommand_roundTripsByteForByte();
    void pastedAddress_getsTheHyperlinkStyleAndTag();
    void styleForTyping_goesWithTheTypingsUndo();
    void headerAndFooter_editedInPlaceWithEveryCommand_data();
    void headerAndFooter_editedInPlaceWithEveryCommand();
    void pasteSpecial_keepsTheFormatting_data();
    void pasteSpecial_keepsTheFormatting();
    void colourPicker_reportsOpenAndClose();
    void texts_inThreeLanguages();
    void tableIcon_selectsAllRowsOfItsTable();

private:
    void load(const RVDocument &doc);
    void select(const QString &what);
    QAction *action(const QString &name);
    void trigger(const QString &name);

    // Created anew in init() and deleted in cleanup(), so undo stacks and edit areas do not carry
    // over between rows.
    SRichViewEdit *editor = nullptr;
    // Set in init() to a TsrvActionsResource bound to editor with setEditor().
    TsrvActionsResource *rv = nullptr;
    // Collects every text passed to the info dialog hook, so tests can count not-found and
    // replacement messages. init() clears it.
    QStringList infos;
    // Holds pic.jpg, which init() writes for the picture hook. It lives as long as the test
    // object.
    QTemporaryDir dir;
};

void TestEditCommands::initTestCase()
{
    // Fixes the language so the message and action texts compared below are the US English ones.
    // The tests that switch language set it back to this.
    RVLanguage::setCurrent("English (US)");
    // Every init() writes the picture file into this directory, so an invalid directory would
    // break all picture cases.
    QVERIFY(dir.isValid());
}

void TestEditCommands::init()
{
    editor = new SRichViewEdit;
    // Gives the editor a definite size before any document is laid out.
    editor->resize(800, 600);
    rv = new TsrvActionsResource;
    rv->setEditor(editor);
    // Sets the action texts. texts_inThreeLanguages calls localize() again after each language
    // switch.
    rv->localize();
    infos.clear();
    // Scripted answers for every dialog.
    TEditDialogs &d = rv->dialogs;
    // Every colour action gets red, which is why all colour checks compare with Qt::red.
    d.color = [](const QColor &) { return std::optional(QColor(Qt::red)); };
    // Copies the incoming choice and overrides only family and size, so any other attributes pass
    // through unchanged.
    d.font = [](const TEditDialogs::FontChoice &c) {
        auto out = c;
        out.family = "Courier New";
        out.sizePt = 15;
        return std::optional(out);
    };
    // Keeps the text style it is given and changes only character spacing and vertical shift, the
    // two fields the advanced font check reads.
    d.fontEx = [](const RVTextStyle &s) {
        RVTextStyle out = s;
        out.charSpacing = 40;
        out.vShift = 20;
        return std::optional(out);
    };
    d.paragraph = [](const RVParaStyle &p) {
        RVParaStyle out = p;
        out.leftIndent = 200;
        out.firstIndent = -100;
        out.spaceBefore = 120;
        out.lineSpacing = 150;
        out.keepTogether = true;
        return std::optional(out);
    };
    // Width 2 is the value the paragraph border check looks for.
    d.border = [](const RVBorder &) { return std::optional(RVBorder{2, Qt::blue, 60}); };
    d.hyperlink = [](const TEditDialogs::Link &) { return std::optional(TEditDialogs::Link{"Link text", "1:17\\Intro"}); };
    d.symbol = [] { return std::optional(QString("\u20ac")); };
    // The file must exist before any picture command runs, because the hook hands back only its
    // path.
    const QString picture = dir.filePath("pic.jpg");
    QFile f(picture);
    f.open(QIODevice::WriteOnly);
    f.write(fixtureJpeg());
    f.close();
    // Answers only when asked for the "bmp" extension and cancels otherwise, so the picture
    // command must ask with that extension for its case to pass.
    d.pictureFile = [picture](const QString &ext) {
        return ext == "bmp" ? std::optional(picture) : std::nullopt;
    };
    d.noteText = [](bool) { return std::optional(QString("Note body")); };
    // The insert-table check only counts tables, so it does not look at the size given here.
    d.tableSize = [] { return std::optional(QSize(3, 2)); };
    d.tableProperties = [](const RVTable &t) {
        RVTable out = t;
        out.borderWidth = 3;
        out.cellPadding = 5;
        return std::optional(out);
    };
    d.plainText = [](const QString &, const QString &) { return std::optional(QString("Typed text")); };
    d.pictureProperties = [](const RVEditCommands::PictureProperties &p) {
        auto out = p;
        // Returns 48x32 only if the hook was handed the picture's current and natural size of
        // 24x16. Any other input yields 1x1, which the picture-properties check rejects.
        out.size = p.size == QSize(24, 16) && p.naturalSize == QSize(24, 16) ? QSize(48, 32) : QSize(1, 1);
        out.align = RVVAlign::Middle;
        return std::optional(out);
    };
    // Captures this so that messages land in the current test's infos list.
    d.info = [this](const QString &text, const QString &) { infos.append(text); };
    load(smallDocument());
}

// Deletes the resource before the editor it was bound to in init().
void TestEditCommands::cleanup()
{
    delete rv;
    delete editor;
}

// Replaces the editor's model, lays it out, enters edit mode and refreshes the action states.
// Tests that swap documents mid-test call it so the actions reflect the new content.
void TestEditCommands::load(const RVDocument &doc)
{
    // The model is replaced before format(), so the layout is built from the new items.
    editor->documentForChange() = doc;
    editor->format();
    editor->setEditMode(true);
    rv->updateStates();
}

// Turns a spec into a text cursor on the editor's laid-out QTextDocument, then tells the editor
// the cursor changed. A plain word is found case-sensitively from the start, so "beta" selects its
// first occurrence. "@a1" finds that text and collapses it to a caret at its end. "@a1-b1" selects
// from the end of a1 to the end of b1. An empty spec, or a word that is not found, puts the caret
// at the document start.
void TestEditCommands::select(const QString &what)
{
    // The cursor is taken by reference, so the assignments below change the editor's own cursor.
    QTextCursor &c = editor->textCursor();
    if (what.startsWith('@')) {
        // "@a1" puts the caret in that cell, "@a1-b1" selects both cells.
        const QStringList cells = what.mid(1).split('-');
        c = editor->textDocument()->find(cells.first());
        // clearSelection drops the anchor and keeps the position at the end of the found text.
        c.clearSelection();
        if (cells.size() > 1) {
            const QTextCursor last = editor->textDocument()->find(cells.last());
            c.setPosition(last.position(), QTextCursor::KeepAnchor);
        }
    } else if (!what.isEmpty()) {
        c = editor->textDocument()->find(what, 0, QTextDocument::FindCaseSensitively);
    }
    // QTextDocument::find returns a null cursor on a miss, so both a miss and an empty spec are
    // replaced by a cursor at position 0.
    if (c.isNull() || what.isEmpty())
        c = QTextCursor(editor->textDocument());
    // The cursor was assigned directly rather than moved through the editor, so the editor is told
    // about the change explicitly.
    editor->notifyCursorChanged();
}

// A spec with one slash names a submenu list and an index into it; for example, "CellBorders/2" is
// the third action of rv->CellBorders. Any prefix other than FontSizes, CellBorders or CellAlign
// falls through to CellRotation. Any other spec is matched against the object names of all
// actions.
QAction *TestEditCommands::action(const QString &name)
{
    const QStringList parts = name.split('/');
    if (parts.size() == 2) {
        const QList<QAction *> &list = parts[0] == "FontSizes" ? rv->FontSizes
            : parts[0] == "CellBorders"                        ? rv->CellBorders
            : parts[0] == "CellAlign"                          ? rv->CellAlign
                                                               : rv->CellRotation;
        // QList::value gives nullptr for an index out of range, and trigger() reports that as a
        // missing action.
        return list.value(parts[1].toInt());
    }
    for (QAction *a : rv->allActions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Fails with the spec as its message when the action is missing or disabled. updateStates() runs
// first so the enabled check reflects the selection just set. QVERIFY2 returns only from this
// helper; QTest has already recorded the failure.
void TestEditCommands::trigger(const QString &name)
{
    QAction *a = action(name);
    QVERIFY2(a, qPrintable(name));
    rv->updateStates();
    QVERIFY2(a->isEnabled(), qPrintable(name + " is disabled"));
    a->trigger();
}

// Adds one row per kCases entry, tagged with its name. The row carries only the index, and the
// Case itself, lambda included, is read from the array.
void TestEditCommands::command_savedReloadedAndUndone_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kCases)); ++i)
        QTest::newRow(kCases[i].name) << i;
}

// For each case: save, select, trigger, then save again. The new body must reload into a model
// that passes the check, equals the live model, and saves back to the same bytes. Undo must then
// restore the first body exactly, and redo the second.
void TestEditCommands::command_savedReloadedAndUndone()
{
    QFETCH(int, index);
    const Case &c = kCases[index];
    // Remove hyperlinks needs a link to remove, so item 3 ("Tail words end") is given the
    // hyperlink style and a tag first.
    if (QByteArray(c.name) == "remove hyperlinks") {
        RVDocument doc = smallDocument();
        doc.items()[3].textStyle = doc.style().findOrAddHyperlinkStyle(-1);
        doc.items()[3].tag = "http://example.com";
        load(doc);
    }
    if (QByteArray(c.name) == "picture properties") {
        // A tagged picture (24x16) at the start of the first paragraph.
        RVDocument doc = smallDocument();
        RVItem pic;
        pic.kind = RVItemKind::Picture;
        pic.picture = std::make_shared<const RVPicture>(RVPicture{"jpeg", fixtureJpeg(), 24, 16});
        pic.tag = "pic";
        // Inserting at index 0 moves the old first text item to index 1. Clearing its newPara
        // keeps it in the picture's paragraph.
        doc.items().insert(0, pic);
        doc.items()[1].newPara = false;
        load(doc);
    }
    // The body before any change is the reference that undo must restore.
    const QByteArray before = editor->saveBody();
    select(c.select);
    trigger(c.action);
    const QByteArray body = editor->saveBody();

    // A separate editor loads the saved bytes, so the check sees only what the body format kept.
    SRichViewEdit reloaded;
    QVERIFY(reloaded.loadBody(body));
    QVERIFY2(c.check(reloaded.document()), "the reloaded document lacks the change");
    // The reloaded model must equal the live one, not merely pass the check.
    QVERIFY(reloaded.document() == editor->document());
    // Saving the reloaded model must give the same bytes back, so load and save are inverse for
    // this content.
    QCOMPARE(reloaded.saveBody(), body);

    // Undo gives back the model exactly, style sheet included; redo the change.
    QVERIFY(editor->canUndo());
    editor->undo();
    QCOMPARE(editor->saveBody(), before);
    editor->redo();
    QCOMPARE(editor->saveBody(), body);
}

// States are read only after updateStates() has run for the current selection or mode.
void TestEditCommands::enabledState_followsModeSelectionAndTable()
{
    select("beta");
    rv->updateStates();
    QVERIFY(rv->rvActionFontBold1->isEnabled());
    QVERIFY(rv->rvActionCaseUpper1->isEnabled());
    // Merging needs cells selected, so the action is off while ordinary text is selected.
    QVERIFY(!rv->rvActionTableMergeCells1->isEnabled());
    select("@a1");
    rv->updateStates();
    QVERIFY(rv->rvActionTableMergeCells1->isEnabled());
    QVERIFY(!rv->rvActionCaseUpper1->isEnabled()); // nothing selected
    // Outside edit mode, the editing commands and Replace turn off, while Find stays available.
    editor->setEditMode(false);
    rv->updateStates();
    for (QAction *a : {rv->rvActionFontBold1, rv->rvActionAlignCenter1, rv->rvActionInsertHyperlink1,
                       rv->rvActionTableMergeCells1, rv->rvActionReplace1})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(rv->rvActionFind1->isEnabled());
    // Checked state follows the caret.
    editor->setEditMode(true);
    select("beta");
    trigger("rvActionFontBold1");
    rv->updateStates();
    QVERIFY(rv->rvActionFontBold1->isChecked());
    // With gamma selected the checked state must drop, so it follows the style at the caret, not
    // the last command fired.
    select("gamma");
    rv->updateStates();
    QVERIFY(!rv->rvActionFontBold1->isChecked());
}

// Each paragraph is numbered by its own trigger, yet the reloaded QTextList must hold both.
// QTextList::itemNumber is 0-based, so Tail, the second entry, reports 1.
void TestEditCommands::numbering_continuesAcrossParagraphs()
{
    // Numbering the first and the last paragraph: one list counts both, 1 and 2.
    select("beta");
    trigger("rvActionParaNumbering1");
    select("Tail");
    trigger("rvActionParaNumbering1");
    // The result is checked after a reload, through Qt's QTextList of the laid-out document.
    SRichViewEdit reloaded;
    QVERIFY(reloaded.loadBody(editor->saveBody()));
    const QTextBlock tail = reloaded.textDocument()->find("Tail").block();
    QVERIFY(tail.textList());
    QCOMPARE(tail.textList()->itemNumber(tail), 1);
    QCOMPARE(tail.textList()->count(), 2);
    // The button takes it off again.
    select("Tail");
    trigger("rvActionParaNumbering1");
    QCOMPARE(reloaded.document().style().paraStyle(itemWithText(editor->document().items(), "Tail")->paraNo).listNo, -1);
}

// Each row pairs search options with the expected selection and the characters right after it. The
// following characters tell apart several hits of short strings such as "e".
void TestEditCommands::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("caretAfter"); // word the caret is put after first
    QTest::addColumn<QString>("found");      // selected text, empty = not found
    QTest::addColumn<QString>("nextWord");   // a word right after the hit, to tell hits apart

    QTest::newRow("any case") << "ALPHA" << false << false << false << "" << "Alpha" << " beta";
    QTest::newRow("match case misses") << "ALPHA" << true << false << false << "" << "" << "";
    QTest::newRow("part of a word") << "lin" << false << false << false << "" << "lin" << "e here";
    QTest::newRow("whole word misses a part") << "lin" << false << true << false << "" << "" << "";
    QTest::newRow("whole word") << "line" << false << true << false << "" << "line" << " here";
    // An empty nextWord compares an empty selection after the hit.
    QTest::newRow("inside a table cell") << "b2" << false << false << false << "" << "b2" << "";
    // Alpha is made bold before searching, so "ha be" starts in the bold item and ends in the
    // plain one.
    QTest::newRow("across a style change") << "ha be" << false << false << false << "" << "ha be" << "ta";
    // With the caret after "words", the next "e" going down is the one in "end", so "nd" follows
    // the hit.
    QTest::newRow("down from the caret") << "e" << false << false << false << "words" << "e" << "nd";
    // With the caret after "line", the nearest "e" going up is the last letter of "line", so "
    // here" follows the hit.
    QTest::newRow("up from the caret") << "e" << false << false << true << "line" << "e" << " here";
}

// Bold is applied first so that one row spans two items. The caret is then placed after caretAfter
// with no selection, the scripted dialog runs one search, and the selection and the characters
// after it are compared. A miss must leave exactly one info message, and a hit none.
void TestEditCommands::find()
{
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, up);
    QFETCH(QString, caretAfter);
    QFETCH(QString, found);
    QFETCH(QString, nextWord);
    // "Alpha" bold: the hit "ha be" spans two items.
    select("Alpha");
    trigger("rvActionFontBold1");
    select(caretAfter);
    // Clearing leaves the caret at the end of the word; with an empty caretAfter it stays at the
    // start.
    editor->textCursor().clearSelection();
    // Captures the row's values by reference while they live in this function.
    rv->dialogs.find = [&](bool replace, const std::function<void(const TEditDialogs::Find &)> &run) {
        // Find must open the dialog without its replace part.
        QVERIFY(!replace);
        TEditDialogs::Find f;
        f.text = text;
        f.options = {matchCase, wholeWord, up};
        run(f);
    };
    trigger("rvActionFind1");
    QCOMPARE(editor->selectedText(), found);
    if (found.isEmpty()) {
        QCOMPARE(infos.size(), 1);
        return;
    }
    // A copy of the cursor, collapsed at the end of the hit, then selects nextWord.size()
    // characters to the right.
    QTextCursor after = editor->textCursor();
    after.clearSelection();
    after.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, int(nextWord.size()));
    QCOMPARE(after.selectedText(), nextWord);
    QVERIFY(infos.isEmpty());
}

void TestEditCommands::replaceAll_countsAndUndoesAsOneStep()
{
    // Case-sensitive "e" occurs once in "beta", four times in "second line here" and once in
    // "end", with none in the table cells, making the six counted.
    const QByteArray before = editor->saveBody();
    rv->dialogs.find = [](bool replace, const std::function<void(const TEditDialogs::Find &)> &run) {
        QVERIFY(replace);
        TEditDialogs::Find f;
        f.text = "e";
        f.replaceWith = "EE";
        f.options.matchCase = true;
        f.action = TEditDialogs::Find::ReplaceAll;
        run(f);
    };
    trigger("rvActionReplace1");
    QCOMPARE(infos, QStringList{"6 replacements made"});
    QCOMPARE(editor->document().itemText(1), QString("sEEcond linEE hEErEE"));
    QCOMPARE(editor->document().itemText(3), QString("Tail words EEnd"));
    // A single undo must restore the original body, so all six replacements form one undo step.
    editor->undo();
    QCOMPARE(editor->saveBody(), before);
    // Replace one by one: the first request finds, the second replaces and finds no more.
    rv->dialogs.find = [](bool, const std::function<void(const TEditDialogs::Find &)> &run) {
        TEditDialogs::Find f;
        f.text = "beta";
        f.replaceWith = "B";
        f.action = TEditDialogs::Find::Replace;
        run(f); // finds the first hit
        run(f); // replaces it; no further hit
    };
    // The caret goes back to the start so that the first request finds the first beta.
    select("");
    infos.clear();
    trigger("rvActionReplace1");
    QCOMPARE(editor->document().itemText(0), QString("Alpha B gamma."));
    // The second request replaces and then finds no further hit, which gives exactly one info
    // message.
    QCOMPARE(infos.size(), 1);
}

namespace {
// A run of 5000 characters without a space, mixed case: the layout breaks it
// every 16 characters. A second paragraph holds zero-width spaces of its own.
QString longRun()
{
    // Character i is i % 26 letters after 'A' when i is a multiple of 3, else after 'a': i=0 'A',
    // i=1 'b', i=2 'c', i=3 'D'. Letters only, so the whole run is one word. Ignoring case it
    // repeats every 26 characters, and exactly every 78.
    QString run;
    for (int i = 0; i < 5000; ++i)
        run += QChar((i % 3 == 0 ? u'A' : u'a') + i % 26);
    return run;
}
// Holds two zero-width spaces as ordinary text, at offsets 1 and 8 of its 9 characters.
const QString kOwnBreaks = QStringLiteral("x\u200By tail\u200B");

// Two paragraphs in the normal text and left paragraph styles: the long run as item 0 and
// kOwnBreaks as item 1.
RVDocument longRunDocument()
{
    RVDocument doc;
    doc.addText(longRun(), RVStyle::tsNormal, RVStyle::psLeft);
    doc.addText(kOwnBreaks, RVStyle::tsNormal, RVStyle::psLeft);
    return doc;
}

// Where a search in the model text finds what: forward from caret, or the last
// hit that starts before it. Whole words are never asked for inside the run.
qsizetype expectedHit(const QString &text, const QString &what, Qt::CaseSensitivity cs, bool up, int caret)
{
    // Going down, it searches from the caret inclusive. Going up, it takes the last hit starting
    // at or before caret - 1, and caret 0 finds nothing. For example, item 1 with caret 9 and a
    // zero-width space searched upward gives 8.
    return up ? (caret > 0 ? text.lastIndexOf(what, caret - 1, cs) : -1) : text.indexOf(what, caret, cs);
}
} // namespace

void TestEditCommands::findInLongRun_data()
{
    const QString run = longRun();
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("caret"); // item offset, 0-based
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("found");
    // Layout breaks follow characters 16, 32, 48, ...
    QTest::newRow("across a break") << 0 << 0 << run.mid(10, 12) << false << false << false << true;
    QTest::newRow("across a break, match case") << 0 << 0 << run.mid(10, 12) << true << false << false << true;
    // The slice includes upper-case letters at 12, 15, 18 and 21, so after lower-casing it a
    // case-sensitive search misses.
    QTest::newRow("match case misses across a break") << 0 << 0 << run.mid(10, 12).toLower() << true << false << false << false;
    QTest::newRow("across several breaks") << 0 << 1000 << run.mid(40, 60) << false << false << false << true;
    // Ignoring case, run.mid(30, 5) recurs every 26 characters, so expectedHit picks the last
    // occurrence before 4000.
    QTest::newRow("up across a break") << 0 << 4000 << run.mid(30, 5) << false << false << true << true;
    // Exact-case occurrences of run.mid(30, 5) lie 78 apart, starting at 30, so none starts before
    // offset 20.
    QTest::newRow("up, none before the caret") << 0 << 20 << run.mid(30, 5) << true << false << true << false;
    // Characters 16 to 31 lie between two breaks but have letters on both sides, so they are not a
    // whole word.
    QTest::newRow("whole word between two breaks") << 0 << 0 << run.mid(16, 16) << false << true << false << false;
    QTest::newRow("whole word ending at a break") << 0 << 0 << run.left(16) << false << true << false << false;
    // The run fills its whole item, so it counts as one whole word found at 0.
    QTest::newRow("the whole run is a whole word") << 0 << 0 << run << false << true << false << true;
    QTest::newRow("zero-width space of the text") << 1 << 0 << QString("x\u200By") << true << true << false << true;
    QTest::newRow("zero-width space of the text, up") << 1 << 9 << QString("\u200B") << false << false << true << true;
}

// Places the caret by model offsets, runs one find, and compares the selection with expectedHit on
// the model text; Find Next must then move to the next model hit. RVSelection offsets here are one
// more than the 0-based caret, hence caret + 1 and the - 1 in the comparisons.
void TestEditCommands::findInLongRun()
{
    QFETCH(int, item);
    QFETCH(int, caret);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, up);
    QFETCH(bool, found);
    load(longRunDocument());
    editor->setSelectionBounds(RVSelection{{}, item, caret + 1, item, caret + 1});
    rv->dialogs.find = [&](bool, const std::function<void(const TEditDialogs::Find &)> &run) {
        TEditDialogs::Find f;
        f.text = text;
        f.options = {matchCase, wholeWord, up};
        run(f);
    };
    trigger("rvActionFind1");
    const QString itemText = editor->document().itemText(item);
    // Inside the run no part is a whole word.
    const qsizetype at = wholeWord && !found
        ? -1
        : expectedHit(itemText, text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive, up, caret);
    QCOMPARE(at >= 0, found);
    if (!found) {
        QCOMPARE(infos.size(), 1);
        return;
    }
    const RVSelection hit = editor->selectionBounds();
    QCOMPARE(hit.startItem, item);
    QCOMPARE(hit.endItem, item);
    QCOMPARE(hit.startOffs - 1, int(at));
    QCOMPARE(hit.endOffs - 1, int(at + text.size()));
    QCOMPARE(editor->selectedText(), itemText.mid(at, text.size()));
    // Find next goes on after the hit, as a search of the model text does.
    trigger("rvActionFindNext1");
    // The next search starts at the end of the hit going down, or at its start going up, so the
    // hit itself is skipped.
    const qsizetype next = expectedHit(itemText, text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive, up,
                                       int(up ? at : at + text.size()));
    // Whole-word rows skip this comparison, since expectedHit cannot tell word bounds.
    if (next >= 0 && !wholeWord)
        QCOMPARE(editor->selectionBounds().startOffs - 1, int(next));
    // An info message is allowed only when there is no next hit or when word bounds apply.
    QVERIFY(infos.isEmpty() || next < 0 || wholeWord);
}

void TestEditCommands::replaceInLongRun_data()
{
    const QString run = longRun();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("matchCase");
    QTest::newRow("across a break") << run.mid(14, 4) << "#" << true;
    QTest::newRow("across a break, any case") << run.mid(14, 4).toLower() << "#" << false;
    // The replacement carries a zero-width space of its own, which must be kept as text through
    // save and reload.
    QTest::newRow("with zero-width spaces of its own") << run.mid(30, 6) << "+\u200B+" << false;
    // The replacement is 40 characters, longer than the 16-character spacing of the breaks.
    QTest::newRow("with a longer text") << run.mid(60, 3) << "0123456789012345678901234567890123456789" << true;
}

// Counts hits the way QString::replace finds them, builds the expected model with
// QString::replace, then checks a single Replace on the first hit and Replace All against that
// model, its saved bytes and a reload.
void TestEditCommands::replaceInLongRun()
{
    QFETCH(QString, text);
    QFETCH(QString, with);
    QFETCH(bool, matchCase);
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString run = longRun();
    int count = 0;
    // Each scan resumes after the previous hit, so overlapping hits are counted once, as
    // QString::replace treats them.
    for (qsizetype at = run.indexOf(text, 0, cs); at >= 0; at = run.indexOf(text, at + text.size(), cs))
        ++count;
    // With the run's period of 78, each pattern recurs many times in 5000 characters; this guards
    // that premise.
    QVERIFY(count > 10);
    RVDocument expected = longRunDocument();
    expected.items()[0].text = QString(run).replace(text, with, cs);

    // The dialog's answer: requests times the action.
    auto answer = [&](TEditDialogs::Find::Action action, int requests) {
        return [=](bool, const std::function<void(const TEditDialogs::Find &)> &run) {
            TEditDialogs::Find f;
            f.text = text;
            f.replaceWith = with;
            f.options.matchCase = matchCase;
            f.action = action;
            for (int i = 0; i < requests; ++i)
                run(f);
        };
    };
    // Replace: the first request finds the first hit, the second replaces it.
    load(longRunDocument());
    rv->dialogs.find = answer(TEditDialogs::Find::Replace, 2);
    trigger("rvActionReplace1");
    // Only the first hit, at run.indexOf(text), is replaced.
    QCOMPARE(editor->document().itemText(0), QString(run).replace(run.indexOf(text, 0, cs), text.size(), with));

    // Replace all counts every hit; the saved body is the model's, byte for byte.
    load(longRunDocument());
    infos.clear();
    rv->dialogs.find = answer(TEditDialogs::Find::ReplaceAll, 1);
    trigger("rvActionReplace1");
    QCOMPARE(infos, QStringList{QString("%1 replacements made").arg(count)});
    QCOMPARE(editor->document().items(), expected.items());
    // The saved bytes must equal those of a model built directly, not only its item list.
    QCOMPARE(editor->saveBody(), expected.saveBody());
    SRichViewEdit reloaded;
    QVERIFY(reloaded.loadBody(editor->saveBody()));
    QCOMPARE(reloaded.document().items(), expected.items());
}

// The not-found message comes from the editor's language texts. The find and each Find Next add
// one info message, and a language switch changes the next message.
void TestEditCommands::notFound_showsTheEditorsMessage()
{
    rv->dialogs.find = [](bool, const std::function<void(const TEditDialogs::Find &)> &run) {
        TEditDialogs::Find f;
        f.text = "zebra";
        run(f);
    };
    trigger("rvActionFind1");
    QCOMPARE(infos, QStringList{"Search string 'zebra' not found"});
    // Find next repeats the last search.
    trigger("rvActionFindNext1");
    QCOMPARE(infos.size(), 2);
    // No localize() call happens between the switch and the message, yet the message must already
    // be in the new language.
    RVLanguage::setCurrent("Czech");
    trigger("rvActionFindNext1");
    QCOMPARE(infos.last(), QString("Hledaný řetězec 'zebra' nebyl nalezen"));
    // Restores English so later tests compare English texts.
    RVLanguage::setCurrent("English (US)");
    // The real box is the application's information box.
    Dialogs::Request seen;
    // The answerer records the request and answers Ok, and it is cleared right after, since it
    // captures the local seen.
    Dialogs::setAnswerer([&](const Dialogs::Request &r) {
        seen = r;
        return Dialogs::Answer::Ok;
    });
    InfoMessageBox("Text", "Caption");
    Dialogs::setAnswerer({});
    QCOMPARE(seen.kind, Dialogs::Kind::Information);
    QCOMPARE(seen.caption, QString("Caption"));
}

// Applies the cases one after another to a single document, then edits the header and footer.
// Save, load, save must give identical bytes, both through SRichViewEdit and through a bare
// RVDocument. The checks of the cases are not run here.
void TestEditCommands::everyCommand_roundTripsByteForByte()
{
    for (const Case &c : kCases) {
        // Skips the table deletions and the rows whose name contains "case", which are the four
        // case-change commands.
        if (QByteArray(c.action).startsWith("rvActionTableDelete") || QByteArray(c.name).contains("case"))
            continue;
        select(c.select);
        trigger(c.action);
    }
    // In each area, text is typed and made italic before editing returns to the main text.
    for (const char *area : {"rvActionEditHeader1", "rvActionEditFooter1"}) {
        trigger(area);
        editor->insertText("Area text");
        select("Area");
        trigger("rvActionFontItalic1");
        trigger("rvActionMainText1");
    }
    const QByteArray body = editor->saveBody();
    QVERIFY(!editor->document().header().isEmpty() && !editor->document().footer().isEmpty());
    SRichViewEdit second;
    QVERIFY(second.loadBody(body));
    const QByteArray again = second.saveBody();
    QCOMPARE(again, body);
    // An RVDocument with no editor must read and write the same bytes.
    RVDocument third;
    QVERIFY(third.loadBody(again));
    QCOMPARE(third.saveBody(), body);
    // The model read without an editor must equal the editor's own.
    QVERIFY(third == editor->document());
}

// Pasting a plain-text address over beta must give an item tagged with the full address, in the
// resource's hyperlink style.
void TestEditCommands::pastedAddress_getsTheHyperlinkStyleAndTag()
{
    select("beta");
    // QClipboard::setMimeData takes ownership of the QMimeData, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setText("https://example.com/a?b=c");
    QApplication::clipboard()->setMimeData(mime);
    trigger("rvActionPaste1");
    const RVItem *it = itemWithText(editor->document().items(), "https://example.com");
    QVERIFY(it);
    QCOMPARE(it->tag, QString("https://example.com/a?b=c"));
    QCOMPARE(it->textStyle, TsrvActionsResource::GetHyperlinkStyleNo(editor));
}

namespace {
// Encodes a solid image of the given size as a PNG inside a base64 data URL, so pasted HTML
// carries the picture inline.
QString pngDataUrl(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(png.toBase64());
}

// Looks at top-level items only; items inside tables are not searched.
const RVItem *firstOfKind(const RVItemList &items, RVItemKind kind)
{
    for (const RVItem &it : items)
        if (it.kind == kind)
            return &it;
    return nullptr;
}
} // namespace

void TestEditCommands::styleForTyping_goesWithTheTypingsUndo()
{
    // Bold with nothing selected is for what is typed next: no edit yet.
    const QByteArray before = editor->saveBody();
    // beta is selected only to put the caret after it, and the selection is then dropped.
    select("beta");
    editor->textCursor().clearSelection();
    trigger("rvActionFontBold1");
    QTest::keyClicks(editor, "xy");
    const QByteArray typed = editor->saveBody();
    QVERIFY(textOf(editor->document(), "xy").bold);
    // Undo runs until nothing is left to undo, so the test does not depend on how many steps the
    // typing makes.
    while (editor->canUndo())
        editor->undo();
    QCOMPARE(editor->saveBody(), before);
    while (editor->canRedo())
        editor->redo();
    QCOMPARE(editor->saveBody(), typed);
}

void TestEditCommands::headerAndFooter_editedInPlaceWithEveryCommand_data()
{
    QTest::addColumn<bool>("footer");
    QTest::newRow("header") << false;
    QTest::newRow("footer") << true;
}

// Opens the area with beta selected, types and formats there, and undoes only the centring. While
// the area is open, the document must report the main items with the area as it stands; after
// returning, it must save the same body. A reload must show the area's two items.
void TestEditCommands::headerAndFooter_editedInPlaceWithEveryCommand()
{
    QFETCH(bool, footer);
    const RVItemList mainItems = editor->document().items();
    const QByteArray before = editor->saveBody();
    select("beta");
    trigger(footer ? "rvActionEditFooter1" : "rvActionEditHeader1");
    QCOMPARE(editor->editArea(), footer ? RVEditArea::Footer : RVEditArea::Header);
    QVERIFY(editor->textDocument()->find("beta").isNull()); // the area, not the main text, is shown
    editor->insertText("Typed text");
    select("Typed");
    trigger("rvActionFontBold1");
    trigger("rvActionAlignCenter1");
    // The area has its own undo: the centring goes, the bold stays.
    editor->undo();
    // Meanwhile the document is the whole one, with the area as it stands.
    const QByteArray whileEditing = editor->saveBody();
    // document().items() stays the main text even while the area is on screen.
    QCOMPARE(editor->document().items(), mainItems);
    trigger("rvActionMainText1");
    QCOMPARE(editor->editArea(), RVEditArea::Main);
    const QByteArray body = editor->saveBody();
    // Leaving the area adds nothing to the saved body.
    QCOMPARE(body, whileEditing);

    SRichViewEdit reloaded;
    QVERIFY(reloaded.loadBody(body));
    const RVDocument &d = reloaded.document();
    const RVItemList &area = footer ? d.footer() : d.header();
    // Bold on "Typed" splits the typed text into two items: bold "Typed" and plain " text".
    QCOMPARE(area.size(), 2);
    QCOMPARE(area[0].text, QString("Typed"));
    QVERIFY(d.style().textStyle(area[0].textStyle).bold);
    QCOMPARE(area[1].text, QString(" text"));
    QVERIFY(!d.style().textStyle(area[1].textStyle).bold);
    // The centring was undone inside the area, so the paragraph is left-aligned again.
    QCOMPARE(d.style().paraStyle(area[0].paraNo).alignment, Qt::AlignLeft);
    QVERIFY((footer ? d.header() : d.footer()).isEmpty());
    QCOMPARE(d.items(), mainItems);
    QCOMPARE(reloaded.saveBody(), body);

    // In the main text the whole visit is one step, style sheet included.
    editor->undo();
    QCOMPARE(editor->saveBody(), before);
    editor->redo();
    QCOMPARE(editor->saveBody(), body);
    // Loading another document leaves the area without keeping it.
    trigger("rvActionEditHeader1");
    editor->insertText("dropped");
    QVERIFY(editor->loadBody(before));
    QCOMPARE(editor->editArea(), RVEditArea::Main);
    QCOMPARE(editor->saveBody(), before);
}

// Each row gives an entry of the four-entry paste special list, a clipboard format and its
// content, an optional plain text and a check on the reloaded document.
void TestEditCommands::pasteSpecial_keepsTheFormatting_data()
{
    QTest::addColumn<int>("format"); // entry of the paste special list
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("text"); // the clipboard's plain text
    QTest::addColumn<Check>("check");

    // Entry 0 with RTF data set under the text/rtf type.
    QTest::newRow("rtf") << 0 << "text/rtf" << R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 plain {\b boldword} {\i slanted}\par})"
                         << "" << Check([](const RVDocument &d) { return textOf(d, "boldword").bold && textOf(d, "slanted").italic && !textOf(d, "plain").bold; });
    QTest::newRow("html character formats")
        << 1 << "text/html"
        << "<p>plain <b>boldword</b> <i>slanted</i> <u>under</u> <span style='font-family:Courier New; font-size:14pt; "
           "color:#ff0000; background-color:#ffff00'>styled</span> <a href='https://example.com/x'>linked</a></p>"
        << "" << Check([](const RVDocument &d) {
               const RVTextStyle &s = textOf(d, "styled");
               const RVItem *link = itemWithText(d.items(), "linked");
               return textOf(d, "boldword").bold && textOf(d, "slanted").italic && textOf(d, "under").underline
                   && s.fontFamily == "Courier New" && s.sizePt == 14 && s.color == QColor(Qt::red)
                   && s.backColor == QColor(Qt::yellow) && link && link->tag == "https://example.com/x"
                   && d.style().isJump(link->textStyle);
           });
    QTest::newRow("html paragraphs, lists and tables")
        << 1 << "text/html"
        << "<p>joins the caret's paragraph</p><p align=center>centred</p><ol><li>first</li><li>second</li></ol>"
           "<table border=1><tr><td colspan=2>wide</td></tr><tr><td>left</td><td>right</td></tr></table>"
        << "" << Check([](const RVDocument &d) {
               const int list = paraOf(d, "second").listNo;
               const RVItem *t = firstOfKind(d.items(), RVItemKind::Table);
               return paraOf(d, "centred").alignment == Qt::AlignHCenter && list >= 0
                   && d.style().listStyles()[list].kind == RVListStyle::Decimal && t && t->table->rows == 2
                   && t->table->cell(0, 0).colSpan == 2 && t->table->cell(0, 1).isCovered()
                   && itemWithText(t->table->cell(1, 1).items, "right");
           });
    QTest::newRow("html picture given inline")
        << 1 << "text/html" << "<p>pic<img src='" + pngDataUrl(QSize(6, 4)) + "'>end</p>" << ""
        << Check([](const RVDocument &d) {
               const RVItem *pic = firstOfKind(d.items(), RVItemKind::Picture);
               return pic && pic->picture->format == "png" && pic->picture->width == 6 && pic->picture->height == 4;
           });
    // Pictures whose source is not a data URL are not loaded, while the text around them stays.
    QTest::newRow("html picture elsewhere is left out")
        << 1 << "text/html" << "<p>before<img src='http://127.0.0.1:9/x.png'><img src='file:///etc/hostname'>after</p>"
        << "" << Check([](const RVDocument &d) {
               return !firstOfKind(d.items(), RVItemKind::Picture) && itemWithText(d.items(), "before")
                   && itemWithText(d.items(), "after");
           });
    // The HTML is longer than RVHtmlReader::kMaxChars, so the plain alternative "fallback" is
    // pasted instead, without bold.
    QTest::newRow("html too large goes in as text")
        << 1 << "text/html" << "<b>" + QString(RVHtmlReader::kMaxChars, 'x') + "</b>" << "fallback"
        << Check([](const RVDocument &d) { return itemWithText(d.items(), "fallback") && !textOf(d, "fallback").bold; });
    // A row of kMaxTableColumns + 6 cells must still become a table, cut to exactly
    // kMaxTableColumns columns.
    QTest::newRow("html row wider than a table may be is cut to its columns")
        << 1 << "text/html"
        << "<table><tr>" + QString("<td>c</td>").repeated(RVLimits::kMaxTableColumns + 5) + "<td>lastcell</td></tr></table>"
        << "fallback" << Check([](const RVDocument &d) {
               const RVItem *t = firstOfKind(d.items(), RVItemKind::Table);
               return !itemWithText(d.items(), "fallback") && t && t->table->rows == 1
                   && t->table->cols == RVLimits::kMaxTableColumns;
           });
    // 200 unclosed nested tables must still let the word through.
    QTest::newRow("html tables nested deeply")
        << 1 << "text/html" << QString("<table><tr><td>").repeated(200) + "deepword" << ""
        << Check([](const RVDocument &d) { return itemWithText(d.items(), "deepword"); });
    // Entry 0 with only HTML on the clipboard must still keep the bold.
    QTest::newRow("rich text without rtf takes the html")
        << 0 << "text/html" << "<b>boldword</b>" << "" << Check([](const RVDocument &d) { return textOf(d, "boldword").bold; });
    // Entry 2 pastes the plain text, so the HTML bold is lost.
    QTest::newRow("plain text") << 2 << "text/html" << "<b>boldword</b>" << "boldword"
                                << Check([](const RVDocument &d) { return !textOf(d, "boldword").bold; });
    // Entry 3 pastes the 5x3 image data set in the test body.
    QTest::newRow("picture") << 3 << "image" << "" << ""
                             << Check([](const RVDocument &d) {
                                    const RVItem *pic = firstOfKind(d.items(), RVItemKind::Picture);
                                    return pic && pic->picture->width == 5 && pic->picture->height == 3;
                                });
}

void TestEditCommands::pasteSpecial_keepsTheFormatting()
{
    QFETCH(int, format);
    QFETCH(QString, type);
    QFETCH(QString, content);
    QFETCH(QString, text);
    QFETCH(Check, check);
    auto *mime = new QMimeData;
    // Image rows use setImageData, HTML rows setHtml, and any other type raw Latin-1 bytes under
    // that type.
    if (type == "image")
        mime->setImageData(QImage(5, 3, QImage::Format_RGB32));
    else if (type == "text/html")
        mime->setHtml(content);
    else
        mime->setData(type, content.toLatin1());
    if (!text.isEmpty())
        mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
    // The hook answers only when offered exactly four entries, so a list of another size cancels
    // the paste.
    rv->dialogs.pasteFormat = [&](const QStringList &names) {
        return names.size() == 4 ? std::optional(format) : std::nullopt;
    };
    const QByteArray before = editor->saveBody();
    select("beta");
    // Timed, so that oversized or deeply nested input cannot stall the paste beyond five seconds.
    QElapsedTimer timer;
    timer.start();
    trigger("rvActionPasteSpecial1");
    QVERIFY2(timer.elapsed() < 5000, "pasting took too long");
    // The pasted content replaces the selected beta.
    QVERIFY(!itemWithText(editor->document().items(), "beta"));
    const QByteArray body = editor->saveBody();
    SRichViewEdit reloaded;
    QVERIFY(reloaded.loadBody(body));
    QVERIFY2(check(reloaded.document()), "the reloaded document lacks the pasted content");
    QCOMPARE(reloaded.saveBody(), body);
    editor->undo();
    QCOMPARE(editor->saveBody(), before);
}

// The show and hide signals must bracket the dialog call. A cancelled colour, given as an empty
// optional, must leave nothing to undo.
void TestEditCommands::colourPicker_reportsOpenAndClose()
{
    QStringList events;
    connect(rv, &TsrvActionsResource::colorPickerShow, this, [&](QAction *a) { events << "show " + a->objectName(); });
    connect(rv, &TsrvActionsResource::colorPickerHide, this, [&](QAction *a) { events << "hide " + a->objectName(); });
    rv->dialogs.color = [&](const QColor &) {
        events << "open";
        return std::optional<QColor>();
    };
    select("beta");
    trigger("rvActionFontColor1");
    QCOMPARE(events, (QStringList{"show rvActionFontColor1", "open", "hide rvActionFontColor1"}));
    QVERIFY(!editor->canUndo()); // cancelled: nothing changed
}

void TestEditCommands::texts_inThreeLanguages()
{
    // The expected texts keep their ampersands, which mark the mnemonic letter in Qt action texts.
    const std::tuple<const char *, const char *, const char *> expected[] = {
        {"English (US)", "&Bold", "Select &Rows"}, {"Czech", "&Tučné", "Vybrat řá&dky"},
        {"Slovak", "&Tučné", "Vybrať ria&dky"}};
    for (const auto &[language, bold, rows] : expected) {
        RVLanguage::setCurrent(language);
        rv->localize();
        QCOMPARE(rv->rvActionFontBold1->text(), QString::fromUtf8(bold));
        QCOMPARE(rv->rvActionTableSelectRows1->text(), QString::fromUtf8(rows));
    }
    // No command is left without a text of its own.
    for (QAction *a : rv->allActions())
        QVERIFY2(!a->text().startsWith("rvAction") && !a->text().startsWith("srvAction"), qPrintable(a->objectName()));
    RVLanguage::setCurrent("English (US)");
}

// selectTableRows takes an item index: 2 is the fixture's table, so both rows and both columns get
// selected, while 0 is a text item and no cells are selected.
void TestEditCommands::tableIcon_selectsAllRowsOfItsTable()
{
    RVEditCommands::selectTableRows(*editor, 2);
    int row = -1, rows = 0, col = -1, cols = 0;
    // QTextCursor::selectedTableCells reports the first row, the row count, the first column and
    // the column count of the cell selection.
    editor->textCursor().selectedTableCells(&row, &rows, &col, &cols);
    QCOMPARE(row, 0);
    QCOMPARE(rows, 2);
    QCOMPARE(cols, 2);
    // pmTable's one entry then deletes that table.
    trigger("rvActionTableDeleteTable1");
    QCOMPARE(tableOf(editor->document()).rows, 0);
    // Not a table: nothing is selected.
    RVEditCommands::selectTableRows(*editor, 0);
    QVERIFY(!editor->textCursor().hasComplexSelection());
}

// QTEST_MAIN supplies main(), which creates the application object that the widgets and clipboard
// need.
QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"

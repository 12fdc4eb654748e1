/*
 * Builds the editor's shared action set and binds it to one rich-text editor. Every action comes
 * from make, which parents it to the module, records it in m_all, starts it disabled and, when
 * marked offered, records it in m_offered; command additionally records what the action needs and
 * runs its body only while an editor is bound. setEditor connects the clipboard and undo actions
 * to the editor, adds the offered actions to it and calls updateStates on its change, selection
 * and modification signals. updateStates turns the editor's read-only state, selection, undo
 * stack, table position and caret styles into enabled and checked states. localize replaces
 * captions with the editor layer's language.
 */
#include "mainwindow/dmActionsSRVAlpha.h"

#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVLimits.h"
#include "platform/richview/RVPageFormats.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAction>
#include <QKeySequence>

TsrvActionsResource *srvActionsResource = nullptr;

TsrvActionsResource::TsrvActionsResource(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("srvActionsResource"));
    make(rvActionUndo1, "rvActionUndo1", tr("&Undo"), true)->setShortcut(QKeySequence::Undo);
    make(rvActionRedo1, "rvActionRedo1", tr("&Redo"), true)->setShortcut(QKeySequence::Redo);
    make(rvActionCut1, "rvActionCut1", tr("Cu&t"), true)->setShortcut(QKeySequence::Cut);
    make(rvActionCopy1, "rvActionCopy1", tr("&Copy"), true)->setShortcut(QKeySequence::Copy);
    make(rvActionPaste1, "rvActionPaste1", tr("&Paste"), true)->setShortcut(QKeySequence::Paste);
    make(rvActionSelectAll1, "rvActionSelectAll1", tr("Select &All"), true)->setShortcut(QKeySequence::SelectAll);
    makeTextActions();
    makeParagraphActions();
    makeInsertActions();
    makeTableActions();
    makeEditActions();
    // Shortcut context WidgetWithChildrenShortcut makes each key act only while the focus is
    // inside the widget the action is added to, which setEditor makes the editor. Only actions
    // made so far are covered; the file actions below are not offered.
    for (QAction *a : std::as_const(m_offered))
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    setDefaultDialogs();

    make(rvActionNew1, "rvActionNew1", tr("New"), false);
    make(rvActionOpen1, "rvActionOpen1", tr("Open..."), false);
    make(rvActionSave1, "rvActionSave1", tr("Save"), false);
    make(rvActionSaveAs1, "rvActionSaveAs1", tr("Save As..."), false);
    make(rvActionExport1, "rvActionExport1", tr("Export..."), false);
    make(srvActionPrint1, "srvActionPrint1", tr("Print..."), false);
    make(srvActionPreview1, "srvActionPreview1", tr("Print Preview"), false);
    make(srvActionThumbnails1, "srvActionThumbnails1", tr("Thumbnails"), false);
    make(srvActionPageSetup1, "srvActionPageSetup1", tr("Page Setup..."), false);
    // Each page format gets its own action, appended to PageFormats in RVPageFormats::all() order;
    // a local null pointer serves as the field because no named member keeps these actions.
    for (const RVPageFormats::Format &f : RVPageFormats::all()) {
        QAction *a = nullptr;
        PageFormats.append(make(a, "srvActionPageFormat", f.name, false));
    }
    makePageActions();
}

QAction *TsrvActionsResource::make(QAction *&field, const char *name, const QString &text, bool offered)
{
    field = new QAction(text, this);
    field->setObjectName(QLatin1String(name));
    m_all.append(field);
    field->setEnabled(false); // until an editor is bound
    if (offered)
        m_offered.append(field);
    return field;
}

QAction *TsrvActionsResource::command(QAction *&field, const char *name, Needs needs, const QIcon &icon,
                                      std::function<void()> run)
{
    // The object name is the caption until another text is set.
    make(field, name, QLatin1String(name), true);
    field->setIcon(icon);
    m_needs.append({field, needs});
    // The guard makes a trigger before setEditor do nothing.
    connect(field, &QAction::triggered, this, [this, run = std::move(run)] {
        if (m_editor)
            run();
    });
    return field;
}

void TsrvActionsResource::setEditor(SRichViewEdit *editor)
{
    m_editor = editor;
    // The editor is the context of these connections, so they end when the editor is destroyed.
    connect(rvActionUndo1, &QAction::triggered, editor, [editor] { editor->undo(); });
    connect(rvActionRedo1, &QAction::triggered, editor, [editor] { editor->redo(); });
    connect(rvActionCut1, &QAction::triggered, editor, [editor] { editor->cut(); });
    connect(rvActionCopy1, &QAction::triggered, editor, [editor] { editor->copy(); });
    connect(rvActionPaste1, &QAction::triggered, editor, [this, editor] {
        // The paste fills cuts with what it trimmed to stay within the limits, which tellCuts then
        // reports.
        RVCuts cuts;
        editor->paste(&cuts);
        tellCuts(cuts);
    });
    connect(rvActionSelectAll1, &QAction::triggered, editor, [editor] { editor->selectAll(); });
    // The editor owns the keys of its commands: they work while the focus is in
    // it, and only there, so no other widget's key of the same sequence is taken.
    editor->addActions(m_offered);
    connect(editor, &SRichViewEdit::changed, this, &TsrvActionsResource::updateStates);
    connect(editor, &SRichViewEdit::selectionChanged, this, &TsrvActionsResource::updateStates);
    connect(editor, &SRichViewEdit::modifiedChanged, this, &TsrvActionsResource::updateStates);
    wirePageActions();
    // Every action starts disabled in make, so this gives the bound editor's states at once.
    updateStates();
}

void TsrvActionsResource::updateStates()
{
    // Without an editor the states stay as they are.
    if (!m_editor)
        return;
    const bool editable = !m_editor->isReadOnly();
    const bool selected = !m_editor->selectedText().isEmpty();
    rvActionUndo1->setEnabled(editable && m_editor->canUndo());
    rvActionRedo1->setEnabled(editable && m_editor->canRedo());
    rvActionCut1->setEnabled(editable && selected);
    // Copy needs only a selection, so it works in a read-only editor too.
    rvActionCopy1->setEnabled(selected);
    rvActionPaste1->setEnabled(editable);
    rvActionSelectAll1->setEnabled(true);
    // Requiring editable greys out every Table command in a read-only editor.
    const bool inTable = editable && RVEditCommands::inTable(*m_editor);
    for (const auto &[action, needs] : std::as_const(m_needs)) {
        switch (needs) {
        case Needs::Nothing: action->setEnabled(true); break;
        case Needs::Editor: action->setEnabled(editable); break;
        case Needs::Selection: action->setEnabled(editable && selected); break;
        case Needs::Table: action->setEnabled(inTable); break;
        }
    }
    // Checked states follow the caret.
    const RVTextStyle &text = m_editor->styleSheet().textStyle(RVEditCommands::currentTextStyle(*m_editor));
    using RVEditCommands::Flag;
    const std::pair<QAction *, Flag> flags[] = {
        {rvActionFontBold1, Flag::Bold},         {rvActionFontItalic1, Flag::Italic},
        {rvActionFontUnderline1, Flag::Underline}, {rvActionFontStrikeout1, Flag::StrikeOut},
        {rvActionSubscript1, Flag::Subscript},   {rvActionSuperscript1, Flag::Superscript}};
    for (const auto &[action, flag] : flags)
        action->setChecked(RVEditCommands::hasFlag(text, flag));
    const Qt::Alignment align = m_editor->styleSheet().paraStyle(RVEditCommands::currentParaStyle(*m_editor)).alignment;
    rvActionAlignLeft1->setChecked(align & Qt::AlignLeft);
    rvActionAlignCenter1->setChecked(align & Qt::AlignHCenter);
    rvActionAlignRight1->setChecked(align & Qt::AlignRight);
    rvActionJustify1->setChecked(align & Qt::AlignJustify);
    const auto list = RVEditCommands::currentList(*m_editor);
    rvActionParaBullets1->setChecked(list && *list == RVListStyle::Bullet);
    // With no list neither is checked; any list style other than Bullet counts as numbering.
    rvActionParaNumbering1->setChecked(list && *list != RVListStyle::Bullet);
    // Set after the loop, so this is the action's final enabled state in each update.
    rvActionRemovePageBreak1->setEnabled(editable && RVEditCommands::hasPageBreak(*m_editor));
    updatePageStates();
}

void TsrvActionsResource::localize()
{
    using RVLanguage::Text;
    // These captions replace the constructor's tr texts; the remaining commands get theirs from
    // localizeCommands and localizePageActions.
    const std::pair<QAction *, Text> texts[] = {
        {rvActionUndo1, Text::Undo}, {rvActionRedo1, Text::Redo}, {rvActionCut1, Text::Cut},
        {rvActionCopy1, Text::Copy}, {rvActionPaste1, Text::Paste}, {rvActionSelectAll1, Text::SelectAll},
        {rvActionNew1, Text::New}, {rvActionOpen1, Text::Open}, {rvActionSave1, Text::Save},
        {rvActionSaveAs1, Text::SaveAs}, {rvActionExport1, Text::Export}, {srvActionPrint1, Text::Print},
        {srvActionPreview1, Text::PrintPreview}, {srvActionThumbnails1, Text::Thumbnails},
        {srvActionPageSetup1, Text::PageSetup}};
    for (const auto &[action, id] : texts)
        action->setText(RVLanguage::text(id));
    localizeCommands();
    localizePageActions();
}

int TsrvActionsResource::GetHyperlinkStyleNo(SRichViewEdit *editor)
{
    // The style number comes from the editor's own style sheet, which finds or adds the hyperlink
    // style.
    return editor->styleSheet().findOrAddHyperlinkStyle(-1);
}

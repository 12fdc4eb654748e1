#include "mainwindow/dmActionsSRVAlpha.h"

#include "platform/richview/RVLanguage.h"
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
    for (QAction *a : std::as_const(m_offered))
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    make(rvActionNew1, "rvActionNew1", tr("New"), false);
    make(rvActionOpen1, "rvActionOpen1", tr("Open..."), false);
    make(rvActionSave1, "rvActionSave1", tr("Save"), false);
    make(rvActionSaveAs1, "rvActionSaveAs1", tr("Save As..."), false);
    make(rvActionExport1, "rvActionExport1", tr("Export..."), false);
    make(srvActionPrint1, "srvActionPrint1", tr("Print..."), false);
    make(srvActionPreview1, "srvActionPreview1", tr("Print Preview"), false);
    make(rvActionFind1, "rvActionFind1", tr("Find..."), false);
    make(rvActionFindNext1, "rvActionFindNext1", tr("Find Next"), false);
    make(rvActionReplace1, "rvActionReplace1", tr("Replace..."), false);
    make(rvActionFonts1, "rvActionFonts1", tr("Font..."), false);
    make(rvActionFontEx1, "rvActionFontEx1", tr("Font Style..."), false);
    make(rvActionColor1, "rvActionColor1", tr("Background Color..."), false);
    make(rvActionParaColor1, "rvActionParaColor1", tr("Paragraph Background..."), false);
    make(rvActionFontColor1, "rvActionFontColor1", tr("Text Color..."), false);
    make(rvActionFontBackColor1, "rvActionFontBackColor1", tr("Text Background Color..."), false);
    make(rvActionInsertPicture1, "rvActionInsertPicture1", tr("Picture..."), false);
    make(rvActionInsertHyperlink1, "rvActionInsertHyperlink1", tr("Hyperlink..."), false);
    make(rvActionInsertSymbol1, "rvActionInsertSymbol1", tr("Symbol..."), false);
    make(rvActionInsertHLine1, "rvActionInsertHLine1", tr("Line"), false);
    make(srvActionThumbnails1, "srvActionThumbnails1", tr("Thumbnails"), false);
    make(srvActionPageSetup1, "srvActionPageSetup1", tr("Page Setup..."), false);
    const char *formats[] = {"A4", "A5", "A6", "Letter", "Legal", "80,0x100,0 mm"};
    for (const char *f : formats) {
        QAction *a = nullptr;
        PageFormats.append(make(a, "srvActionPageFormat", QString::fromUtf8(f), false));
    }
    makePageActions();
}

QAction *TsrvActionsResource::make(QAction *&field, const char *name, const QString &text, bool offered)
{
    field = new QAction(text, this);
    field->setObjectName(QLatin1String(name));
    m_all.append(field);
    field->setEnabled(false); // until an editor is bound
    if (offered) {
        m_offered.append(field);
    } else {
        // Visible in menus, but plainly not there yet.
        field->setToolTip(text + tr(" (not available in this version)"));
        field->setStatusTip(field->toolTip());
    }
    return field;
}

void TsrvActionsResource::setEditor(SRichViewEdit *editor)
{
    m_editor = editor;
    connect(rvActionUndo1, &QAction::triggered, editor, [editor] { editor->undo(); });
    connect(rvActionRedo1, &QAction::triggered, editor, [editor] { editor->redo(); });
    connect(rvActionCut1, &QAction::triggered, editor, [editor] { editor->cut(); });
    connect(rvActionCopy1, &QAction::triggered, editor, [editor] { editor->copy(); });
    connect(rvActionPaste1, &QAction::triggered, editor, [editor] { editor->paste(); });
    connect(rvActionSelectAll1, &QAction::triggered, editor, [editor] { editor->selectAll(); });
    connect(editor, &SRichViewEdit::changed, this, &TsrvActionsResource::updateStates);
    connect(editor, &SRichViewEdit::selectionChanged, this, &TsrvActionsResource::updateStates);
    connect(editor, &SRichViewEdit::modifiedChanged, this, &TsrvActionsResource::updateStates);
    wirePageActions();
    updateStates();
}

void TsrvActionsResource::updateStates()
{
    if (!m_editor)
        return;
    const bool editable = !m_editor->isReadOnly();
    const bool selected = !m_editor->selectedText().isEmpty();
    rvActionUndo1->setEnabled(editable && m_editor->canUndo());
    rvActionRedo1->setEnabled(editable && m_editor->canRedo());
    rvActionCut1->setEnabled(editable && selected);
    rvActionCopy1->setEnabled(selected);
    rvActionPaste1->setEnabled(editable);
    rvActionSelectAll1->setEnabled(true);
    updatePageStates();
}

void TsrvActionsResource::localize()
{
    using RVLanguage::Text;
    const std::pair<QAction *, Text> texts[] = {
        {rvActionUndo1, Text::Undo}, {rvActionRedo1, Text::Redo}, {rvActionCut1, Text::Cut},
        {rvActionCopy1, Text::Copy}, {rvActionPaste1, Text::Paste}, {rvActionSelectAll1, Text::SelectAll},
        {rvActionNew1, Text::New}, {rvActionOpen1, Text::Open}, {rvActionSave1, Text::Save},
        {rvActionSaveAs1, Text::SaveAs}, {rvActionExport1, Text::Export}, {srvActionPrint1, Text::Print},
        {srvActionPreview1, Text::PrintPreview}, {rvActionFind1, Text::Find}, {rvActionFindNext1, Text::FindNext},
        {rvActionReplace1, Text::Replace}, {rvActionFonts1, Text::Fonts}, {rvActionFontEx1, Text::Fonts},
        {rvActionColor1, Text::BackColor}, {rvActionParaColor1, Text::ParaBackColor},
        {rvActionFontColor1, Text::TextColor}, {rvActionFontBackColor1, Text::TextBackColor},
        {rvActionInsertPicture1, Text::Picture}, {rvActionInsertHyperlink1, Text::Hyperlink},
        {rvActionInsertSymbol1, Text::Symbol}, {rvActionInsertHLine1, Text::HorizontalLine},
        {srvActionThumbnails1, Text::Thumbnails}, {srvActionPageSetup1, Text::PageSetup}};
    for (const auto &[action, id] : texts) {
        action->setText(RVLanguage::text(id));
        if (!m_offered.contains(action))
            action->setToolTip(action->text().remove('&') + tr(" (not available in this version)"));
    }
    localizePageActions();
}

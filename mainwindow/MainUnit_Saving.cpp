// Edit mode, new documents, saving the editor into a database, and deleting.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/DocumentSaver.h"
#include "mainwindow/Glyphs.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/PropertyForm.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/Dialogs.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "store/DocumentWrite.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>

void TForm1::connectSaving()
{
    // The tick flips inside EditDocActionExecute, which other callers run directly too.
    connect(EditDocAction, &QAction::triggered, this, [this](bool checked) {
        EditDocAction->setChecked(!checked);
        EditDocActionExecute();
    });
    connect(SaveAction, &QAction::triggered, this, [this] { SaveActionExecute(); });
    connect(NewDocumentAction, &QAction::triggered, this, [this] { NewDocumentActionExecute(); });
    connect(srvActionsResource->rvActionNew1, &QAction::triggered, this, [this] { NewDocumentActionExecute(); });
    connect(DelDocAction, &QAction::triggered, this, [this] { DelDocActionExecute(); });
}

void TForm1::SetEditMode(bool edit)
{
    SRichViewEdit->setEditMode(edit);
    VertRVRuler->setVisible(edit);
    PathPanel->setVisible(!edit);
    EditPanel->setVisible(edit);
    const QString text = GetLangMessage(edit ? Lang_CloseEditing : Lang_EditDocument);
    EditDocAction->setText(text);
    EditDocAction->setToolTip(text);
    EditDocAction->setIcon(Glyphs::icon(edit ? Glyphs::CloseEditing : Glyphs::Edit));
    // Commands that change the text are offered while editing only.
    CheckPointAction->setEnabled(edit);
    InserCheckPointFromAction->setEnabled(edit);
    srvActionsResource->updateStates();
}

void TForm1::EditDocActionExecute()
{
    // Whatever the way here, editing starts only where a save would be allowed.
    if (!EditDocAction->isChecked() && !CanSaveDocument())
        return;
    EditDocAction->setChecked(!EditDocAction->isChecked());
    SetEditMode(EditDocAction->isChecked());
    SetRights(LoggedUserID);
}

void TForm1::NewDocumentActionExecute()
{
    if (LoggedUserID <= 0)
        return;
    if (!QueryUnsavedChanges())
        return; // Cancel, or the save was cancelled: the edits stay
    ShowEmptyPage();
    SetEditMode(true);
    EditDocAction->setChecked(true);
    EditDocAction->setEnabled(true);
    SetRights(LoggedUserID);
    RVPageSetup page = SRichViewEdit->document().pageSetup();
    page.width = RVPageSetup::a4().width;
    page.height = RVPageSetup::a4().height;
    SRichViewEdit->setPageSetup(page);
    ShowCaptionInfo();
    UpdateDocumentActions();
}

void TForm1::SaveActionExecute()
{
    // Every way here (menu, shortcut, the unsaved-changes question) asks the same as the action's state.
    if (!CanSaveDocument())
        return;
    const TDocInfoSnapshot before(*CurrentDocInfo);
    if (!ShowPropertyDialog(RightsLevel))
        return;
    TDocumentSaver saver(*VelmarData, RightsLevel, LoggedUserID);
    saver.setOverwriteQuestion([this] {
        return Dialogs::ask(GetLangMessage(Msg_DocumentSavedElsewhere), GetLangMessage(Mess_confirmation),
                            Dialogs::Buttons::YesNo, this) == Dialogs::Answer::Yes;
    });
    TDocumentSaver::Target target;
    try {
        target = saver.Save(*CurrentDocInfo, before.Database(), SRichViewEdit->saveBody(),
                            SRichViewEdit->plainText(), QDate::currentDate());
    } catch (...) {
        before.restore(*CurrentDocInfo);
        throw;
    }
    if (target == TDocumentSaver::Target::NotSaved) {
        before.restore(*CurrentDocInfo);
        return; // the edits stay in the editor, unsaved
    }
    SRichViewEdit->setModified(false);
    switch (target) {
    case TDocumentSaver::Target::NotSaved:
    case TDocumentSaver::Target::History: break;
    case TDocumentSaver::Target::Shared:
        ShowCaptionInfo();
        Fill_DocList(this);
        break;
    case TDocumentSaver::Target::User:
        Remember(false, -1, QStringLiteral("Aktualizace"));
        UpdateFronta();
        Fill_UserDocList(this);
        break;
    }
    UpdateDocumentActions();
    FollowShownDocument(); // a new row is selected in its refilled list
}

bool TForm1::MarkDocumentDeleted(const DbConnection &DataConnection, int DocID)
{
    const TDocInfo_ &d = *CurrentDocInfo;
    const QString name = d.fDocName.isEmpty() ? d.fFileName : d.fDocName;
    const QString text = GetLangMessage(Lang_DeleteFromDatabase) + QStringLiteral(" \"") + name +
                         QStringLiteral("\"\r") + GetLangMessage(Mess_AreYouSure);
    if (Dialogs::ask(text, GetLangMessage(Mess_confirmation), Dialogs::Buttons::YesNo, this) != Dialogs::Answer::Yes)
        return false;
    MarkDocumentRowDeleted(DataConnection, DocID, QDate::currentDate());
    return true;
}

void TForm1::DelDocActionExecute()
{
    const bool shared = TVelmarData::IsSystemDatabase(CurrentDocInfo->fdatabase);
    if (shared && RightsLevel != 1)
        return;
    // Checked here, not only by the action's state: a page shown in place of
    // the document (overview, version) and a document the user may not change
    // are never deleted, whatever way the command came.
    if (!CanSaveDocument() || CurrentDocInfo->fHistorie)
        return;
    if (CurrentDocInfo->fDocId <= 0)
        return; // nothing stored to delete
    const DbConnection &connection = shared ? VelmarData->ZConnection1 : VelmarData->ZConnection2;
    if (!MarkDocumentDeleted(connection, CurrentDocInfo->fDocId))
        return;
    // The record no longer names the deleted row, so a later save cannot write the empty page over it.
    ShowEmptyPage();
    if (shared)
        Fill_DocList(this);
    else
        Fill_UserDocList(this);
}

void TForm1::SaveDocumentFileChange(const QString &FileName)
{
    for (QAction *a : {srvActionsResource->srvActionPrint1, srvActionsResource->srvActionQuickPrint1})
        a->setProperty(PrintTitleProperty, QFileInfo(FileName).fileName());
}

// Rights level of the workstation, the logged-in user, and what they allow.
#include "lang/LANG_Lokalize.h"
#include "admin/LoginUnit.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/Rights.h"
#include "mainwindow/StartHint.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"

#include <QAction>
#include <QLabel>

void TForm1::SetRights(int ID)
{
    QString name;
    // Before the databases are open (the first step of the start-up) only the rights file counts.
    if (ID != -1 && VelmarData && VelmarData->ZConnection2.Connected())
        GetManagerDisplayName(VelmarData->ZConnection2, ID, name);
    LoggedUserName = name;
    LoggedUserID = ID;
    RightsLevel = 0;
    RightsLevel = static_cast<std::uint8_t>(ReadRightsLevel(DataFolder + QStringLiteral("Prava.ini")) & 0xFF);
    SetPossibleFunction();
    UpdateDocumentActions();
}

void TForm1::SetPossibleFunction()
{
    for (QAction *action : ActionList1)
        action->setVisible(ActionTag(action) != 1 || RightsLevel == 1);
    // Only the one of Log in and Log out that applies now.
    LoginAction->setVisible(LoggedUserID == -1);
    LogOutAction->setVisible(LoggedUserID != -1);
}

void TForm1::ShowLoginInfo()
{
    // The name's parts are joined with blanks even where a title is missing: shown once each.
    if (!LoggedUserName.isEmpty())
        StatusPanels[5]->setText(GetLangMessage(Login_Logged) + QStringLiteral(": ") + LoggedUserName.simplified());
    else
        StatusPanels[5]->setText(GetLangMessage(Login_NotLoggedIn));
}

bool TForm1::IsPossibleEditDocuments(int)
{
    if (RightsLevel == 1)
        return true;
    if (LoggedUserID == -1)
        return false;
    const TDocInfo_ &d = *CurrentDocInfo;
    // Another account's user document: only a public one that is not read-only.
    // A private one keeps its owner's rights (or full rights, above).
    if (TVelmarData::IsUserDatabase(d.fdatabase) && d.fManagerID != LoggedUserID)
        return d.fShared && !d.fProtect;
    return true;
}

bool TForm1::CanSaveDocument()
{
    const TDocInfo_ &d = *CurrentDocInfo;
    if (d.fTypDoc == TDocInfo_::UpdateOverviewPage)
        return false;
    // A body not read whole stays read-only: saving it would lose the rest. One
    // whose sizes were cut down or long paragraphs split loses nothing.
    if (SRichViewEdit->loadLostContent())
        return false;
    if (d.fHistorie)
        return RightsLevel == 1;
    if (d.fDocId <= 0 && LoggedUserID <= 0)
        return false; // creating a document needs a logged-in user
    return IsPossibleEditDocuments(d.fDocId);
}

bool TForm1::HoldsSharedDocument() const
{
    return CurrentDocInfo->fDocId > 0 && TVelmarData::IsSystemDatabase(CurrentDocInfo->fdatabase);
}

void TForm1::UpdateDocumentActions()
{
    const TDocInfo_ &d = *CurrentDocInfo;
    const bool editable = CanSaveDocument();
    EditDocAction->setEnabled(editable);
    SaveAction->setEnabled(editable);
    DelDocAction->setVisible(editable && d.fDocId > 0 && !d.fHistorie);
    AddToHeartAction->setEnabled(IsPosibleAddToHeart(d.fDocId, d.fdatabase));
    ShowDocUpdateAction->setEnabled(HoldsSharedDocument());
    // A new document needs a logged-in user.
    NewDocumentAction->setEnabled(LoggedUserID > 0);
}

QString TForm1::WindowCaption(const QString &Suffix) const
{
    // The record's own placeholder for "no document", never shown as a name.
    static const QString placeholder = QStringLiteral("bezejmena");
    const TDocInfo_ &d = *CurrentDocInfo;
    QString name = !d.fDocName.isEmpty() && d.fDocName != placeholder ? d.fDocName : d.fFileName;
    if (name == placeholder)
        name = m_pageName.isEmpty() ? GetLangMessage(Lang_Untitled) : m_pageName;
    QString caption = QStringLiteral("VEL-MAR EDITOR");
    if (!name.isEmpty())
        caption += QStringLiteral(" [") + name + QLatin1Char(']');
    if (!Suffix.isEmpty())
        caption += QStringLiteral(" - ") + Suffix;
    return caption;
}

void TForm1::ShowCaptionInfo()
{
    setWindowTitle(WindowCaption());
    // Before anything is opened the record has no file name at all.
    StartHint->Follow(CurrentDocInfo->fFileName.isEmpty() && CurrentDocInfo->fDocId <= 0);
}

void TForm1::AutoLogin()
{
    if (ProgramOptions->fAutoLogin && CheckUserLogin(ProgramOptions->fID, ProgramOptions->fPassword)) {
        SetRights(ProgramOptions->fID);
        ShowCaptionInfo();
    }
}

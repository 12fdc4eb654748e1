// Logging in and out of an account of the users' database.
#include "admin/LoginUnit.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/DocumentChange.h"
#include "mainwindow/MainUnit.h"
#include "platform/Dialogs.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "store/Options.h"

#include <QAction>

#include <exception>

void TForm1::connectLogin()
{
    connect(LoginAction, &QAction::triggered, this, [this] { LoginActionExecute(); });
    connect(LogOutAction, &QAction::triggered, this, [this] { LogOutActionExecute(); });
}

void TForm1::LoginActionExecute()
{
    // The account in use, else the last one, is picked for the user.
    const int picked = LoggedUserID > 0 ? LoggedUserID : m_lastLoginID > 0 ? m_lastLoginID : ProgramOptions->fID;
    const int id = ShowLoginDialog(RightsLevel == 1, picked);
    if (id != 0) {
        m_lastLoginID = id;
        SetRights(id);
        ShowCaptionInfo();
        Fill_UserDocList(LoginAction);
    } else {
        // A refused name and password were answered inside the dialog; it was closed.
        Dialogs::message(GetLangMessage(Login_Cancelled), this);
    }
    ShowLoginInfo();
}

void TForm1::LogOutActionExecute()
{
    // Asked once, while the user is still logged in: Cancel, or a save that did
    // not happen, keeps the session and the edits.
    if (!QueryUnsavedChanges())
        return;
    // Still marked changed after the question: "No", the edits go with the session.
    const bool editsDropped = SRichViewEdit->isModified();
    SRichViewEdit->setModified(false);
    // A private document never stays on screen once nobody is logged in.
    // A reload that fails leaves no dropped edits on screen either, and the
    // session ends all the same; the failure is reported afterwards.
    std::exception_ptr failure;
    try {
        if (CurrentDocInfo->UserDoc && !CurrentDocInfo->fShared)
            ShowEmptyPage();
        else if (editsDropped)
            ShowStoredAgain();
    } catch (...) {
        failure = std::current_exception();
        ShowEmptyPage();
    }
    VelmarData->ZConnection2.Disconnect(); // reconnects by itself at its next statement
    SetRights(-1);
    EditDocAction->setChecked(false);
    EditDocAction->setEnabled(false);
    SetEditMode(false);
    ShowCaptionInfo();
    Fill_UserDocList(LogOutAction);
    ShowLoginInfo();
    if (failure)
        std::rethrow_exception(failure);
}

void TForm1::ShowEmptyPage()
{
    TDocumentChange change(*this);
    SRichViewEdit->clear();
    SRichViewEdit->setModified(false);
    ClearDocInfo();
    change.Commit();
    ShowCaptionInfo();
}

void TForm1::ShowStoredAgain()
{
    TDocInfo_ doc;
    doc.CopyFrom(*CurrentDocInfo);
    bool shown = false;
    if (doc.fHistorie)
        shown = showVersion(doc, doc.fHistorie->fID, true);
    else if (doc.fDocId > 0 && doc.fTypDoc != TDocInfo_::UpdateOverviewPage)
        shown = LoadFromDatabase(doc.fdatabase, doc.fDocId, -1, QString(), 0, true, doc.UserDoc);
    if (!shown)
        ShowEmptyPage();
}

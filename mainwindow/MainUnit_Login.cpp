// Logging in and out of an account of the users' database.
#include "admin/LoginUnit.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/MainUnit.h"
#include "platform/Dialogs.h"
#include "store/Data.h"

#include <QAction>

void TForm1::connectLogin()
{
    connect(LoginAction, &QAction::triggered, this, [this] { LoginActionExecute(); });
    connect(LogOutAction, &QAction::triggered, this, [this] { LogOutActionExecute(); });
}

void TForm1::LoginActionExecute()
{
    const int id = ShowLoginDialog(RightsLevel == 1);
    if (id != 0) {
        SetRights(id);
        ShowCaptionInfo();
        Fill_UserDocList(LoginAction);
    } else {
        Dialogs::message(GetLangMessage(Login_IncorrectLogin), this);
    }
    ShowLoginInfo();
}

void TForm1::LogOutActionExecute()
{
    VelmarData->ZConnection2.Disconnect(); // reconnects by itself at its next statement
    // While the user is still logged in: a private document must not stay on screen.
    if (CurrentDocInfo->UserDoc && !CurrentDocInfo->fShared)
        NewDocumentActionExecute();
    SetRights(-1);
    EditDocAction->setChecked(false);
    EditDocAction->setEnabled(false);
    SetEditMode(false);
    ShowCaptionInfo();
    Fill_UserDocList(LogOutAction);
    ShowLoginInfo();
}

// Start-up and shut-down steps of subsystems that are not built yet. Each is a
// named no-op that the subsystem replaces with its real work.
#include "mainwindow/MainUnit.h"

void TForm1::SetRights(int userId) { LoggedUserID = userId; }
void TForm1::Lokalize() {}
void TForm1::WireEditorActions() {}
void TForm1::SetMeasuringUnits() {}
void TForm1::InstallApplicationHint() {}
void TForm1::SRichViewEditZoomChanged() {}
void TForm1::RefreshTree() {}
void TForm1::UpdatePopMenu() {}
void TForm1::WriteStyleSheetSnapshot() {}
void TForm1::SetEditMode(bool) {}
void TForm1::DisableEditDocAction() {}
void TForm1::AutoLogin() {}
void TForm1::ShowLoginInfo() {}
void TForm1::ClearTree() {}

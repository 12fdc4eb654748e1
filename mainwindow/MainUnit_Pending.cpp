// Start-up and shut-down steps of subsystems that are not built yet. Each is a
// named no-op that the subsystem replaces with its real work.
#include "mainwindow/MainUnit.h"

void TForm1::WireEditorActions() {}
void TForm1::SetMeasuringUnits() {}
void TForm1::InstallApplicationHint() {}
void TForm1::SRichViewEditZoomChanged() {}
void TForm1::UpdatePopMenu() {}
void TForm1::WriteStyleSheetSnapshot() {}
void TForm1::AutoLogin() {}

void TForm1::GetHistoryList(int, bool) {}
void TForm1::LoadHistory(int, int, bool) {}
// Bookmark list of the open document, and saving: later parts of the window.
void TForm1::ShowLinks() {}
void TForm1::SaveActionExecute() {}

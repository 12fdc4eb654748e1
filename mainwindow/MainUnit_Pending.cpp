// Start-up and shut-down steps of subsystems that are not built yet. Each is a
// named no-op that the subsystem replaces with its real work.
#include "mainwindow/MainUnit.h"

void TForm1::GetHistoryList(int, bool) {}
void TForm1::LoadHistory(int, int, bool) {}
// Bookmark list of the open document, and saving: later parts of the window.
void TForm1::ShowLinks() {}
void TForm1::SaveActionExecute() {}
// The new-document command belongs to the editing part of the window.
void TForm1::NewDocumentActionExecute() {}

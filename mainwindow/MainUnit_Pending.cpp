// Start-up and shut-down steps of subsystems that are not built yet. Each is a
// named no-op that the subsystem replaces with its real work.
#include "mainwindow/MainUnit.h"

#include <QTabWidget>

void TForm1::Lokalize() {}

// Page actions; the tree and the lists add their own refills when empty.
void TForm1::ShowDocumentsActionExecute()
{
    PageControl1->setCurrentIndex(1);
    UpdateThumbPanel();
}

void TForm1::ShowUserDocumentsActionExecute()
{
    PageControl1->setCurrentIndex(2);
    UpdateThumbPanel();
}


void TForm1::GetHistoryList(int, bool) {}
void TForm1::LoadHistory(int, int, bool) {}
// Bookmark list of the open document, and saving: later parts of the window.
void TForm1::ShowLinks() {}
void TForm1::SaveActionExecute() {}

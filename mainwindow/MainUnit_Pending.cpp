// Start-up and shut-down steps of subsystems that are not built yet. Each is a
// named no-op that the subsystem replaces with its real work.
#include "mainwindow/MainUnit.h"

void TForm1::GetHistoryList(int, bool) {}
void TForm1::LoadHistory(int, int, bool) {}
void TForm1::DeleteHistory(int) {}
void TForm1::AddHistory() {}
void TForm1::EditHistory(int) {}

// The main window's start-up and shut-down steps on the store's files and lists.
#include "mainwindow/MainUnit.h"

#include "store/Data.h"

#include <QFileInfo>

namespace {
QString optionFile() { return DataFolder + QStringLiteral("Option.ini"); }
QString heartFile() { return DataFolder + QStringLiteral("HeartList.ini"); }
QString historyFile() { return DataFolder + QStringLiteral("HistoryList.ini"); }
} // namespace

void TForm1::LoadOptionsAndLists()
{
    ProgramOptions->LoadOption(optionFile());
    if (QFileInfo::exists(heartFile()))
        HeartList->Load(heartFile());
    if (QFileInfo::exists(historyFile()))
        HistoryList->Load(historyFile());
}

void TForm1::SaveOptionsAndLists()
{
    HeartList->Save(heartFile());
    HistoryList->Save(historyFile());
    ProgramOptions->SaveOption(optionFile());
}

void TForm1::LoadManagers() { LoadManagerList(); }

void TForm1::ClearManagers() { ClearManagerList(); }

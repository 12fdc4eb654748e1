// The main window's start-up and shut-down steps on the store's files and lists.
#include "mainwindow/MainUnit.h"

#include "platform/VelmarError.h"
#include "store/Data.h"

#include <QFileInfo>

#include <functional>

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
    // Each file is written even when another one fails; the failures are reported together.
    QStringList failures;
    const auto attempt = [&failures](const std::function<void()> &write) {
        try {
            write();
        } catch (const VelmarError &e) {
            failures << e.message();
        }
    };
    attempt([] { HeartList->Save(heartFile()); });
    attempt([] { HistoryList->Save(historyFile()); });
    attempt([] { ProgramOptions->SaveOption(optionFile()); });
    if (!failures.isEmpty())
        throw VelmarError(failures.join('\n'));
}

void TForm1::LoadManagers() { LoadManagerList(); }

void TForm1::ClearManagers() { ClearManagerList(); }

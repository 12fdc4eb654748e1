/*
 * Holds a fixed table of named units, each with an optional start action and an optional stop
 * action. initUnits sets the default message box caption, runs each start in table order and
 * records every unit's name, even for a unit without a start. finalizeUnits runs the stops in
 * reverse table order and empties that record, and unitStartOrder returns a copy of it.
 */
#include "app/Units.h"

#include "filters/FilterUnit.h"
#include "filters/Filters.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/CheckPointDialogUnit.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/Fronta.h"
#include "mainwindow/MainUnit.h"
#include "platform/Dialogs.h"
#include "store/Data.h"

#include <functional>
#include <vector>

namespace {
struct Unit {
    const char *name;
    std::function<void()> start;
    std::function<void()> stop;
};

const std::vector<Unit> &units()
{
    // Built once on first call; the entry order is the start order, and read backwards it is the
    // stop order.
    static const std::vector<Unit> list = {
        {"Lang_EngUS", Lang_EngUS_Initialization, {}},
        {"Lang_Czech", Lang_Czech_Initialization, {}},
        {"Lang_Slovak", Lang_Slovak_Initialization, {}},
        {"LANG_Lokalize", {}, FreeLanguages},
        {"Data", Data_Initialization, Data_Finalization},
        {"FilterUnit", FilterUnit_Initialization, FilterUnit_Finalization},
        {"DocPropertyUnit", DocPropertyUnit_Initialization, DocPropertyUnit_Finalization},
        {"Fronta", Fronta_Initialization, Fronta_Finalization},
        {"CheckPointDialogUnit", CheckPointDialogUnit_Initialization, CheckPointDialogUnit_Finalization},
        {"MainUnit", MainUnit_Initialization, MainUnit_Finalization},
        {"Filters", Filters_Initialization, Filters_Finalization},
    };
    return list;
}

QStringList started;
} // namespace

void initUnits()
{
    // A message box without a caption of its own is titled with the program's name.
    Dialogs::setDefaultCaption(QStringLiteral("VEL-MAR EDITOR"));
    // Cleared first, so a second initUnits lists each name once.
    started.clear();
    for (const Unit &u : units()) {
        if (u.start)
            u.start();
        started.append(QString::fromLatin1(u.name));
    }
}

void finalizeUnits()
{
    const auto &list = units();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->stop)
            it->stop();
    started.clear();
}

QStringList unitStartOrder() { return started; }

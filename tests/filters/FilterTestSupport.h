#pragma once

#include "filters/FilterUnit.h"
#include "filters/Filters.h"
#include "platform/Dialogs.h"
#include "tests/lang/LanguageStartup.h"
#include "tests/support/WhenModal.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>

// The filter units as the program starts them (languages first), stopped again
// at the end of the scope.
struct FilterUnits {
    FilterUnits()
    {
        restartLanguages();
        FilterUnit_Initialization();
        Filters_Initialization();
    }
    ~FilterUnits()
    {
        Filters_Finalization();
        FilterUnit_Finalization();
    }
    FilterUnits(const FilterUnits &) = delete;
    FilterUnits &operator=(const FilterUnits &) = delete;
};

// Message boxes shown through the dialog seam, each answered with its first button.
struct ShownBoxes {
    QList<Dialogs::Request> requests;
    ShownBoxes()
    {
        Dialogs::setAnswerer([this](const Dialogs::Request &r) {
            requests.append(r);
            return r.buttons == Dialogs::Buttons::Ok || r.buttons == Dialogs::Buttons::OkCancel ? Dialogs::Answer::Ok
                                                                                                 : Dialogs::Answer::Yes;
        });
    }
    ~ShownBoxes() { Dialogs::setAnswerer({}); }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &r : requests)
            t.append(r.text);
        return t;
    }
};

// Stands in for a list fill: counts the refreshes of one registry and keeps
// their senders. The callback reaches the filters as the program hands it on.
struct RefreshRecorder {
    QList<QObject *> senders;
    explicit RefreshRecorder(TFilter &registry)
    {
        registry.fRefresh = [this](QObject *sender) { senders.append(sender); };
        registry.RebuildStrList();
    }
    int count() const { return int(senders.size()); }
};


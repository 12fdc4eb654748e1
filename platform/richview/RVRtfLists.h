#pragma once

#include "platform/richview/RVStyle.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// Lists as RTF holds them: one list has nine levels, and an item starts the
// levels below it counting again. Our list styles are one kind at one level
// each, so the styles that nest under one top item are written as the levels of
// one RTF list; readers then number 1. a. b. 2. a. as the view does.
class RVRtfLists
{
public:
    explicit RVRtfLists(const RVStyle &style) : m_style(style) {}

    static constexpr int kIndentTwips = 600; // one list level as the view indents it (40 px)
    static constexpr int kMarkerTwips = 360; // room for the marker before the text

    struct Item {
        int override; // \ls, from 1
        int level;    // \ilvl
        QString marker;
    };
    // The next paragraph of list style listNo at level, in document order.
    Item add(int listNo, int level);
    // \listtable and \listoverridetable; empty when no list was added.
    QByteArray tables() const;

    static QString markerText(RVListStyle::Kind kind, int n);

private:
    struct List {
        std::array<int, 9> styles; // list style of each level, -1 = none yet
        std::array<int, 9> counts;
    };
    int listFor(int listNo, int level);

    const RVStyle &m_style;
    QList<List> m_lists;
    std::array<int, 9> m_open{-1, -1, -1, -1, -1, -1, -1, -1, -1}; // list of the last item at each level
};

#pragma once

#include "filters/FilterUnit.h"

#include "store/UpdateStatistics.h" // ReadMaxUpdateNumber

// Narrows the shared list to the documents with a history row of one update
// number (ID 1); the only filter with a join of its own.
class TFilterByActNum : public TFilterItem {
public:
    static constexpr int ID = 1;
    static QString JoinScript();
    static QString Condition(int updateNumber);

    void GetFilter(QObject *Owner) override;
    void ChangLang() override;
    // What OK does with the chosen number.
    void Apply(int updateNumber);
};

void FilterByActUnit_Initialization();

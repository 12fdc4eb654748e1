#pragma once

#include "filters/FilterUnit.h"

class DbConnection;

// The highest update number among the history rows of documents that are not
// deleted; 0 when there is none.
int ReadMaxUpdateNumber(const DbConnection &connection);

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

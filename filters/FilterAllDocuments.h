#pragma once

#include "filters/FilterUnit.h"

// Lists the documents that are not deleted (ID 4), the first filter of both
// registries and the one an empty list page applies.
class TFilterAllDoc : public TFilterItem {
public:
    static constexpr int ID = 4;
    static QString Condition() { return QStringLiteral("d.smazano=0"); }

    void GetFilter(QObject *Owner) override;
    void ChangLang() override;
};

void FilterAllDocuments_Initialization();

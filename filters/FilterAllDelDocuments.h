/*
 * Declares the deleted-documents filter item, which keeps its ID and condition as statics.
 */
#pragma once

#include "filters/FilterUnit.h"

// Lists the deleted documents (ID 5).
class TFilterAllDelDoc : public TFilterItem {
public:
    static constexpr int ID = 5;
    static QString Condition() { return QStringLiteral("d.smazano=1"); }

    void GetFilter(QObject *Owner) override;
    void ChangLang() override;
};

void FilterAllDelDocuments_Initialization();

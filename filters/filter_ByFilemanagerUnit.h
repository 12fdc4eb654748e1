#pragma once

#include "filters/FilterUnit.h"

class DbConnection;

// One administrator of the shared database with the number of his or her
// documents that are not deleted.
struct TManagerDocCount {
    int IdSpravci = 0;
    QString Name;          // titles and names joined by blanks, trimmed at both ends
    QString DocumentCount; // as the database returns it; empty when there are no documents
};

// Every administrator in the order the database returns them.
QList<TManagerDocCount> ReadManagerDocumentCounts(const DbConnection &connection);

// Narrows the shared list to the documents of the ticked administrators (ID 6).
class TFilterManager : public TFilterItem {
public:
    static constexpr int ID = 6;
    static QString IdList(const QList<int> &ids); // "1,3"
    static QString Condition(const QList<int> &ids);

    void GetFilter(QObject *Owner) override;
    void ChangLang() override;
    // What OK does with the ticked ids: none ticked only refreshes.
    void Apply(const QList<int> &ids);
};

void filter_ByFilemanagerUnit_Initialization();

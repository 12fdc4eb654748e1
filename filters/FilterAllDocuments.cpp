/*
 * The all-documents filter sets no join and the condition d.smazano=0 before it refreshes.
 */
#include "filters/FilterAllDocuments.h"

void TFilterAllDoc::GetFilter(QObject *Owner)
{
    SetFragments(QString(), Condition());
    // It also records its ID as the registry's fID, which the deleted-documents filter does not
    // do.
    Registry().fID = fID;
    Refresh(Owner);
}

void TFilterAllDoc::ChangLang() { SetLangTexts(Filter_All, Filter_AllDescription); }

void FilterAllDocuments_Initialization()
{
    for (TFilter *registry : {DocFilter, UserDocFilter})
        RegisterNewFilter<TFilterAllDoc>(*registry, TFilterAllDoc::ID, 0, QStringLiteral("All documents"),
                                         QStringLiteral("Show all documents"));
}

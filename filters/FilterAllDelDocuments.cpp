/*
 * Lists the deleted documents: this filter sets no join and the condition d.smazano=1, then
 * refreshes its owner.
 */
#include "filters/FilterAllDelDocuments.h"

void TFilterAllDelDoc::GetFilter(QObject *Owner)
{
    SetFragments(QString(), Condition());
    Refresh(Owner);
}

void TFilterAllDelDoc::ChangLang() { SetLangTexts(Filter_AllDeleted, Filter_AllDeletedDescription); }

void FilterAllDelDocuments_Initialization()
{
    // It is registered in both registries under the same ID.
    for (TFilter *registry : {DocFilter, UserDocFilter})
        RegisterNewFilter<TFilterAllDelDoc>(*registry, TFilterAllDelDoc::ID, 0,
                                            QStringLiteral("All deleted documents"),
                                            QStringLiteral("Show all deleted documents"));
}

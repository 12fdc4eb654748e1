#include "filters/FilterAllDocuments.h"

#include "lang/LANG_Lokalize.h"

void TFilterAllDoc::GetFilter(QObject *Owner)
{
    SetFragments(QString(), Condition());
    Registry().fID = fID;
    Refresh(Owner);
}

void TFilterAllDoc::ChangLang()
{
    fDescription = GetLangMessage(Filter_AllDescription);
    fName = GetLangMessage(Filter_All);
}

void FilterAllDocuments_Initialization()
{
    for (TFilter *registry : {DocFilter, UserDocFilter})
        RegisterNewFilter<TFilterAllDoc>(*registry, TFilterAllDoc::ID, 0, QStringLiteral("All documents"),
                                         QStringLiteral("Show all documents"));
}

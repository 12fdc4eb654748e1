#include "filters/FilterAllDelDocuments.h"

#include "lang/LANG_Lokalize.h"

void TFilterAllDelDoc::GetFilter(QObject *Owner)
{
    SetFragments(QString(), Condition());
    Refresh(Owner);
}

void TFilterAllDelDoc::ChangLang()
{
    fDescription = GetLangMessage(Filter_AllDeletedDescription);
    fName = GetLangMessage(Filter_AllDeleted);
}

void FilterAllDelDocuments_Initialization()
{
    for (TFilter *registry : {DocFilter, UserDocFilter})
        RegisterNewFilter<TFilterAllDelDoc>(*registry, TFilterAllDelDoc::ID, 0,
                                            QStringLiteral("All deleted documents"),
                                            QStringLiteral("Show all deleted documents"));
}

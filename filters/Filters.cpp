/*
 * Starts the filter units in a fixed sequence. Each start-up registers its filters, so this
 * sequence decides the order filters take in DocFilter and UserDocFilter.
 */
#include "filters/Filters.h"

#include "filters/FilterAllDelDocuments.h"
#include "filters/FilterAllDocuments.h"
#include "filters/FilterByActUnit.h"
#include "filters/FilterBySizeUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "filters/filter_ByFilemanagerUnit.h"

void Filters_Initialization()
{
    FilterAllDocuments_Initialization();
    filter_ByFilemanagerUnit_Initialization();
    Filter_ByWordUnit_Initialization();
    FilterByActUnit_Initialization();
    FilterBySizeUnit_Initialization();
    FilterAllDelDocuments_Initialization();
}

// The registries own the filters; only the word filter's unit keeps state.
void Filters_Finalization() { Filter_ByWordUnit_Finalization(); }

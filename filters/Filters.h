#pragma once

// The six filter units' start-ups, in link order: they register the filters
// in DocFilter (IDs 4, 6, 2, 1, 3, 5) and UserDocFilter (4, 2, 3, 5).
void Filters_Initialization();
void Filters_Finalization();

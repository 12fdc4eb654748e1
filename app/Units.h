#pragma once

#include <QStringList>

// The program's units start in link order and stop in the reverse order.
void initUnits();
void finalizeUnits();

// Names of the units in the order they were started (diagnostics and tests).
QStringList unitStartOrder();

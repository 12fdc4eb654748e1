// Steps of subsystems that are not built yet. Each is a named no-op that the
// subsystem replaces with its real work.
#include "mainwindow/MainUnit.h"

// The update from the network; until it exists the update action only lists
// what changed since the newest history row.
void TForm1::DoUpdateFromNet() {}

// The tree editor opened from the main window.
#include "mainwindow/EditTreeUnit.h"
#include "mainwindow/MainUnit.h"

// The main tree keeps its old shape until the user refreshes it.
void TForm1::TreeEditorActionExecute() { ShowTreeEditor(this); }

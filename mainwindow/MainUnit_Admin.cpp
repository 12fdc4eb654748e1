// The administration dialogs the main window opens: administrators, the
// favourites editor and the about box.
#include "mainwindow/MainUnit.h"

#include "admin/AdminPropertyUnit.h"
#include "admin/EditListUnit.h"
#include "admin/aboutUnit.h"
#include "store/MyList.h"

void TForm1::ShowAdminPropertyActionExecute() { ShowAdminProperties(); }

void TForm1::ToolButton30Click()
{
    ShowListEditor(*HeartList);
    RefreshFavoritesNode();
}

void TForm1::About1Click() { ShowAboutBox(); }

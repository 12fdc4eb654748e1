#pragma once

#include "admin/Accounts.h"

// Rows of SPRAVCI of the shared database, the administrators to whom shared
// documents are assigned. No widgets here: the administrators dialog calls these.

// Inserts an administrator without personal data; returns the new id.
int CreateAdmin();
// An empty record when there is no such administrator.
TUserAccount ReadAdminProperties(int ID);
void WriteAdminProperties(int ID, const TUserAccount &Admin);

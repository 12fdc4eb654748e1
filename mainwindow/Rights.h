#pragma once

#include <QString>

class DbConnection;

// Value of [Prava] "User" of the rights file; 0 when absent or not a number.
int ReadRightsLevel(const QString &FileName);

// Display name of an account of the users' database: titles and names when the
// account has a name, else its user name; empty for -1 or an unknown id.
void GetManagerDisplayName(const DbConnection &users, int ID, QString &Name);

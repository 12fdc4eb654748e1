#pragma once

#include <QString>

// The stored procedure LOGIN of the users' database: the account id for a user
// name and password, 0 (or less) when they do not match.
int LoginUser(const QString &UserName, const QString &Password);
// True when the account ID still logs in with Password (the automatic login).
bool CheckUserLogin(int ID, const QString &Password);

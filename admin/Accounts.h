#pragma once

#include <QList>
#include <QString>

// Rows of the account table SPRAVCI of the users' database. No widgets here:
// the login and account dialogs call these.

struct TAccountName {
    QString UserName;
    int ID = 0;
};

// The personal columns of an account (name and password are kept apart).
struct TUserAccount {
    QString Titulpred, Jmeno, Prijmeni, Titulza, Ulice, Obec, Psc, Oddeleni, Stat, Email, Telefon;

    bool operator==(const TUserAccount &) const = default;
};

// SPRAVCI has the same personal columns in both databases.
class DbConnection;
int NextSpravciID(const DbConnection &Connection); // the next value of GEN_SPRAVCI_ID
// An empty record when the row does not exist.
TUserAccount ReadPersonalData(const DbConnection &Connection, int ID);
void WritePersonalData(const DbConnection &Connection, int ID, const TUserAccount &Account);

// Every account, in the order the database returns them.
QList<TAccountName> ReadAccountNames();
// The user name of account ID; empty when there is none.
QString ReadAccountUserName(int ID);
void DeleteAccount(int ID);
// An account may be deleted by whoever knows its password, or with full rights.
bool CanDeleteAccount(int ID, const QString &Password, bool FullRights);

// A new account with the next id of GEN_SPRAVCI_ID; returns that id.
int CreateUser(const QString &UserName, const QString &Password);
// No account has the name UserName (the database's comparison).
bool IsUserNameFree(const QString &UserName);
TUserAccount ReadUserAccount(int ID);
void WriteUserAccount(int ID, const TUserAccount &Account);
void WriteUserPassword(int ID, const QString &Password);

// Column widths of SPRAVCI, so that an edit never holds more than its column.
namespace AccountColumns {
constexpr int UserName = 100, Password = 100, Title = 50, Name = 100, Street = 200, City = 100, PostCode = 20,
              Department = 200, Country = 100, Email = 200, Phone = 50;
}

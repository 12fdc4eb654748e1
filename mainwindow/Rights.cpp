/*
 * Reads a user's rights level from an ini file, and builds an account's display name from the
 * spravci table, with titles and names joined by single blanks.
 */
#include "mainwindow/Rights.h"

#include "platform/Db.h"
#include "platform/IniFile.h"

int ReadRightsLevel(const QString &FileName) { return TIniFile(FileName).ReadInteger("Prava", "User", 0); }

void GetManagerDisplayName(const DbConnection &users, int ID, QString &Name)
{
    Name.clear();
    if (ID == -1)
        return;
    DbQuery q(users);
    q.add("Select UserName, Titulpred, Prijmeni, Jmeno, Titulza from spravci where IdSpravci=:ID").add(";");
    q.bind("ID", ID);
    q.open();
    const QString surname = q.asString("PRIJMENI");
    const QString first = q.asString("JMENO");
    // Titles alone never count. An account with neither a surname nor a first name falls back to
    // its user name.
    if (!(surname + first).isEmpty())
        Name = q.asString("TITULPRED") + ' ' + surname + ' ' + first + ' ' + q.asString("TITULZA");
    else
        Name = q.asString("USERNAME");
}

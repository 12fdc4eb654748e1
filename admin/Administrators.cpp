/*
 * Administrator rows of SPRAVCI on ZConnection1, sharing the generator and personal-column code of
 * Accounts.cpp. CreateAdmin inserts only the id; WriteAdminProperties supplies the personal data.
 */
#include "admin/Administrators.h"

#include "store/Data.h"

namespace {

const DbConnection &shared() { return VelmarData->ZConnection1; }

} // namespace

int CreateAdmin()
{
    const int id = NextSpravciID(shared());
    DbQuery insert(shared());
    insert.setSql(QStringLiteral("Insert Into SPRAVCI (IDSpravci) values (:ID)")).bind(QStringLiteral("ID"), id);
    insert.exec();
    return id;
}

TUserAccount ReadAdminProperties(int ID) { return ReadPersonalData(shared(), ID); }

void WriteAdminProperties(int ID, const TUserAccount &Admin) { WritePersonalData(shared(), ID, Admin); }

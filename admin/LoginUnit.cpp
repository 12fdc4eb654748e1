#include "admin/LoginUnit.h"

#include "store/Data.h"

int LoginUser(const QString &UserName, const QString &Password)
{
    DbQuery call(VelmarData->ZConnection2);
    call.setSql(QStringLiteral("execute procedure Login(:UserName, :UserPass)"));
    call.bind(QStringLiteral("UserName"), UserName).bind(QStringLiteral("UserPass"), Password);
    call.open();
    return call.asString(QStringLiteral("RESULT")).toInt();
}

bool CheckUserLogin(int ID, const QString &Password)
{
    DbQuery q(VelmarData->ZConnection2);
    q.add(QStringLiteral("Select UserName from Spravci where idspravci=:ID")).add(QStringLiteral(";"));
    q.bind(QStringLiteral("ID"), ID);
    q.open();
    const QString userName = q.asString(QStringLiteral("USERNAME"));
    q.close();
    return LoginUser(userName, Password) == ID;
}

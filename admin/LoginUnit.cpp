/*
 * Logs in through the LOGIN procedure on ZConnection2. CheckUserLogin finds the user name of an
 * account id and runs the same login, accepting only when the procedure returns that id.
 */
#include "admin/LoginUnit.h"

#include "admin/Accounts.h"
#include "platform/Utf8Text.h"
#include "store/Data.h"

int LoginUser(const QString &UserName, const QString &Password)
{
    // No account holds a longer name or password (a hand-edited Option.ini may):
    // such a pair simply does not match.
    if (Utf8Text::CharCount(UserName) > AccountColumns::UserName
        || Utf8Text::CharCount(Password) > AccountColumns::Password)
        return 0;
    DbQuery call(VelmarData->ZConnection2);
    call.setSql(QStringLiteral("execute procedure Login(:UserName, :UserPass)"));
    call.bind(QStringLiteral("UserName"), UserName).bind(QStringLiteral("UserPass"), Password);
    call.open();
    // RESULT is read as text; text that is not a number gives 0, i.e. no match.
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
    // For account 7, a login returning 7 is true; 0 or another account's id is false.
    return LoginUser(userName, Password) == ID;
}

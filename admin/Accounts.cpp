/*
 * Reads and writes rows of the SPRAVCI table with DbQuery objects and named parameters. The plain
 * account functions always use VelmarData's ZConnection2. NextSpravciID, ReadPersonalData and
 * WritePersonalData take the connection as a parameter, so the administrator code can run them on
 * another database. The personalColumns table drives both the personal select and the personal
 * update, pairing each column name with a TUserAccount member. A column added there is therefore
 * read and written without further changes.
 */
#include "admin/Accounts.h"

#include "admin/LoginUnit.h"
#include "store/Data.h"

namespace {

// The connection behind every function here except the three that take one as a parameter.
const DbConnection &users() { return VelmarData->ZConnection2; }

// Column name and member of every personal column, in the order of the table.
struct PersonalColumn {
    const char *name;
    QString TUserAccount::*field;
};
// Both directions look values up by column name, so this order only sets the order of the select
// list and the SET list.
constexpr PersonalColumn personalColumns[] = {
    {"Titulpred", &TUserAccount::Titulpred}, {"Jmeno", &TUserAccount::Jmeno},
    {"Prijmeni", &TUserAccount::Prijmeni},   {"Titulza", &TUserAccount::Titulza},
    {"Ulice", &TUserAccount::Ulice},         {"Obec", &TUserAccount::Obec},
    {"Psc", &TUserAccount::Psc},             {"Oddeleni", &TUserAccount::Oddeleni},
    {"Stat", &TUserAccount::Stat},           {"Email", &TUserAccount::Email},
    {"Telefon", &TUserAccount::Telefon},
};

} // namespace

QList<TAccountName> ReadAccountNames()
{
    QList<TAccountName> names;
    DbQuery q(users());
    q.setSql(QStringLiteral("Select UserName, IDSpravci from Spravci"));
    // Fields are looked up in upper case because Firebird returns unquoted identifiers
    // upper-cased.
    for (q.open(); !q.eof(); q.next())
        names.append({q.asString(QStringLiteral("USERNAME")), q.asInt(QStringLiteral("IDSPRAVCI"))});
    return names;
}

QString ReadAccountUserName(int ID)
{
    DbQuery q(users());
    q.setSql(QStringLiteral("Select UserName from Spravci where IDSpravci=:ID")).bind(QStringLiteral("ID"), ID);
    q.open();
    return q.asString(QStringLiteral("USERNAME"));
}

void DeleteAccount(int ID)
{
    DbQuery q(users());
    q.setSql(QStringLiteral("Delete from Spravci where IDSpravci=:ID")).bind(QStringLiteral("ID"), ID);
    q.exec();
}

bool CanDeleteAccount(int ID, const QString &Password, bool FullRights)
{
    // With full rights the password is never checked and no query runs.
    return FullRights || CheckUserLogin(ID, Password);
}

int NextSpravciID(const DbConnection &Connection)
{
    DbQuery gen(Connection);
    // GEN_ID adds 1 to the generator and returns the new value; a drawn value is never handed out
    // again, even when the insert that follows fails.
    gen.setSql(QStringLiteral("select GEN_ID(GEN_SPRAVCI_ID, 1) as ID from RDB$DATABASE"));
    gen.open();
    return gen.asInt(QStringLiteral("ID"));
}

int CreateUser(const QString &UserName, const QString &Password)
{
    // The id is drawn before the insert so that it can be inserted explicitly and returned.
    const int id = NextSpravciID(users());
    DbQuery insert(users());
    insert.setSql(QStringLiteral("Insert Into SPRAVCI (IDspravci, UserName, UserPass) values (:ID, :UserName, :UserPass)"));
    insert.bind(QStringLiteral("ID"), id)
        .bind(QStringLiteral("UserName"), UserName)
        .bind(QStringLiteral("UserPass"), Password);
    insert.exec();
    return id;
}

bool IsUserNameFree(const QString &UserName)
{
    DbQuery q(users());
    q.setSql(QStringLiteral("Select IDSpravci from Spravci where UserName=:UserName"))
        .bind(QStringLiteral("UserName"), UserName);
    q.open();
    // Eof right after open means no row matched, so the name is free.
    return q.eof();
}

TUserAccount ReadPersonalData(const DbConnection &Connection, int ID)
{
    QStringList names;
    for (const PersonalColumn &c : personalColumns)
        names << QString::fromLatin1(c.name);
    DbQuery q(Connection);
    // With the table above this builds "Select Titulpred,Jmeno,...,Telefon from spravci where
    // IdSpravci=:ID".
    q.add(QStringLiteral("Select ") + names.join(',') + QStringLiteral(" from spravci"));
    q.add(QStringLiteral(" where IdSpravci=:ID")).bind(QStringLiteral("ID"), ID);
    q.open();
    TUserAccount account;
    for (const PersonalColumn &c : personalColumns)
        account.*c.field = q.asString(QString::fromLatin1(c.name));
    return account;
}

void WritePersonalData(const DbConnection &Connection, int ID, const TUserAccount &Account)
{
    QStringList assignments;
    DbQuery q(Connection);
    for (const PersonalColumn &c : personalColumns) {
        const QString name = QString::fromLatin1(c.name);
        // Builds assignments like "Titulpred=:Titulpred", so every personal column is written each
        // time, empty edits included.
        assignments << name + QStringLiteral("=:") + name;
        q.bind(name, Account.*c.field);
    }
    q.add(QStringLiteral("UPDATE SPRAVCI SET ") + assignments.join(','));
    q.add(QStringLiteral(" where IdSpravci=:ID")).bind(QStringLiteral("ID"), ID);
    q.exec();
}

TUserAccount ReadUserAccount(int ID) { return ReadPersonalData(users(), ID); }

void WriteUserAccount(int ID, const TUserAccount &Account) { WritePersonalData(users(), ID, Account); }

void WriteUserPassword(int ID, const QString &Password)
{
    DbQuery q(users());
    // Only the password column changes; the name and personal data stay as they are.
    q.setSql(QStringLiteral("UPDATE SPRAVCI SET UserPass=:UserPass where IdSpravci=:ID"));
    q.bind(QStringLiteral("UserPass"), Password).bind(QStringLiteral("ID"), ID);
    q.exec();
}

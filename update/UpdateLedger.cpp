/*
 * Reads and writes the shared database's update records with short DbQuery statements on one
 * connection, and looks in the RDB$RELATIONS and RDB$RELATION_FIELDS system tables to see what
 * exists. prepare() must come first, so that the VERZE column and both tables are in place before
 * version(), resumeAfter(), recordStep() and recordDone() run. None of these methods starts or
 * commits a transaction; the caller's transaction decides what is kept together.
 */
#include "update/UpdateLedger.h"

bool UpdateLedger::hasColumn(const QString &table, const QString &column) const
{
    DbQuery q(m_data);
    q.add("select count(*) as N from RDB$RELATION_FIELDS");
    q.add("where RDB$RELATION_NAME = :T and RDB$FIELD_NAME = :C");
    // Names are compared as stored, so callers pass upper-case names, the form in which unquoted
    // names appear in the system tables.
    q.bind("T", table).bind("C", column);
    q.open();
    return q.asInt("N") > 0;
}

bool UpdateLedger::hasTable(const QString &table) const
{
    DbQuery q(m_data);
    q.setSql("select count(*) as N from RDB$RELATIONS where RDB$RELATION_NAME = :T");
    q.bind("T", table);
    q.open();
    return q.asInt("N") > 0;
}

void UpdateLedger::create(const QString &table, const QString &ddl)
{
    if (hasTable(table))
        return;
    try {
        DbQuery q(m_data);
        q.setSql(ddl);
        q.exec();
    } catch (const DatabaseError &) {
        // A failed create counts as done when the table now exists, since the other workstation's
        // table serves as well; otherwise the error goes on to the caller.
        if (!hasTable(table)) // another workstation may have made it at the same moment
            throw;
    }
}

void UpdateLedger::prepare()
{
    if (!hasColumn(QStringLiteral("LASTUPDATE"), QStringLiteral("VERZE"))) {
        DbQuery q(m_data);
        q.setSql("ALTER TABLE LASTUPDATE ADD VERZE CISLO;");
        q.exec();
    }
    create(QStringLiteral("UPDATEPROGRESS"),
           QStringLiteral("CREATE TABLE UPDATEPROGRESS (VERZE INTEGER NOT NULL PRIMARY KEY, HOTOVO INTEGER NOT NULL)"));
    create(QStringLiteral("UPDATELOCK"),
           QStringLiteral("CREATE TABLE UPDATELOCK (ID INTEGER NOT NULL PRIMARY KEY, ZACATEK TIMESTAMP)"));
    DbQuery q(m_data);
    q.setSql("select count(*) as N from UPDATELOCK where ID = 1");
    q.open();
    // UpdateLock updates row 1 of this table, so the row has to exist; when it does, nothing more
    // is needed.
    if (q.asInt("N") > 0)
        return;
    q.close();
    try {
        q.setSql("INSERT INTO UPDATELOCK (ID) VALUES (1)");
        q.exec();
    } catch (const DatabaseError &) {
        // The other workstation's row serves as well.
    }
}

int UpdateLedger::version() const
{
    DbQuery q(m_data);
    q.setSql("SELECT VERZE FROM LASTUPDATE;");
    q.open();
    return q.asInt("VERZE");
}

int UpdateLedger::resumeAfter(int package) const
{
    DbQuery q(m_data);
    q.setSql("SELECT HOTOVO FROM UPDATEPROGRESS WHERE VERZE = :P");
    q.bind("P", package);
    q.open();
    return q.asInt("HOTOVO");
}

void UpdateLedger::recordStep(int package, int commandId)
{
    DbQuery q(m_data);
    // UPDATE OR INSERT … MATCHING keeps a single row per package, and each step overwrites the
    // previous command id.
    q.setSql("UPDATE OR INSERT INTO UPDATEPROGRESS (VERZE, HOTOVO) VALUES (:P, :H) MATCHING (VERZE)");
    q.bind("P", package).bind("H", commandId);
    q.exec();
}

void UpdateLedger::recordDone(int package)
{
    DbQuery q(m_data);
    q.setSql("DELETE FROM UPDATEPROGRESS WHERE VERZE = :P");
    q.bind("P", package);
    q.exec();
    // With no WHERE clause this sets VERZE on every row LASTUPDATE holds.
    q.setSql("UPDATE LASTUPDATE SET VERZE = :VERZE;");
    q.bind("VERZE", package);
    q.exec();
    // Without a row the number has no place: a table of the old shape
    // (no ID) stays so and applies every package again, as it always did.
    if (q.rowsAffected() > 0 || !hasColumn(QStringLiteral("LASTUPDATE"), QStringLiteral("ID")))
        return;
    // Reached only when LASTUPDATE had no row and has an ID column; the row with ID 1 is made with
    // the package number.
    q.setSql("UPDATE OR INSERT INTO LASTUPDATE (ID, VERZE) VALUES (1, :VERZE) MATCHING (ID);");
    q.bind("VERZE", package);
    q.exec();
}

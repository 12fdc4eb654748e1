/*
 * Finds out once per database, through SchemaFacts and the system table RDB$RELATION_FIELDS,
 * whether DOKUMENTY has a VELIKOST column. That answer decides which size expression the list
 * statements use.
 */
#include "store/SizeColumn.h"

#include "platform/Db.h"
#include "store/SchemaFacts.h"

bool TSizeColumn::Present(const DbConnection &connection)
{
    return SchemaFacts::Known(connection, QStringLiteral("size column"), [&connection] {
        DbQuery q(connection);
        q.add(QStringLiteral("select count(*) as N from RDB$RELATION_FIELDS "
                             "where RDB$RELATION_NAME = 'DOKUMENTY' and RDB$FIELD_NAME = 'VELIKOST'"));
        q.open();
        return q.asInt(QStringLiteral("N")) > 0;
    });
}

QString TSizeColumn::Expression(const DbConnection &connection)
{
    // A row the upgrade has not filled yet still gives its body's length.
    return Present(connection) ? QStringLiteral("coalesce(d.velikost, char_length(d.rtf))")
                               : QStringLiteral("char_length(d.rtf)");
}

// This clears every cached schema fact, not only the size column's.
void TSizeColumn::Forget() { SchemaFacts::Forget(); }

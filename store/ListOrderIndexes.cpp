#include "store/ListOrderIndexes.h"

#include "platform/Db.h"
#include "store/SchemaFacts.h"
#include "store/SizeColumn.h"

// Answers whether DOKUMENTY has all five list-order indexes, each of them active; the check runs
// inside SchemaFacts::Known under its label.
bool TListOrderIndexes::Present(const DbConnection &connection)
{
    return SchemaFacts::Known(connection, QStringLiteral("list order indexes"), [&connection] {
        // Without the size column the answer is false, and RDB$INDICES is not read.
        if (!TSizeColumn::Present(connection))
            return false;
        DbQuery q(connection);
        q.add(QStringLiteral("select count(*) as N from RDB$INDICES where RDB$RELATION_NAME = 'DOKUMENTY' "
                             "and coalesce(RDB$INDEX_INACTIVE, 0) = 0 and RDB$INDEX_NAME in "
                             "('DOKUMENTY_LIST_ID_DESC', 'DOKUMENTY_LIST_SIZE', 'DOKUMENTY_LIST_SIZE_DESC', "
                             "'DOKUMENTY_LIST_NAME', 'DOKUMENTY_LIST_NAME_DESC')"));
        q.open();
        // coalesce counts a null RDB$INDEX_INACTIVE as active. Any index that is missing or
        // inactive keeps the count below 5.
        return q.asInt(QStringLiteral("N")) == 5;
    });
}

/*
 * Builds the SQL of the document lists as lists of lines. sharedList and userList write the column
 * line, appendFrom attaches the FROM lines from sharedFrom or userFrom, AddConditions adds the
 * where clause from the filter's fragments and the quick search, and a final ";" line closes the
 * statement. The lean shared forms and both counts join Spravci only when namesManagers finds the
 * table named in a fragment. SharedListWithTextVersions relies on ";" being the last line so it
 * can insert its narrowing just before it. AddTo passes the finished lines to a DbQuery.
 */
#include "filters/DocListQuery.h"

#include "filters/FilterUnit.h"
#include "platform/Db.h"

QStringList DocListQuery::SharedList(const TFilter &filter, const QString &searchText, const QString &size)
{
    // lean is left false here, so this form always joins the managers' table.
    return sharedList(filter, searchText, size, QString(), false);
}

QStringList DocListQuery::SharedListWithBodies(const TFilter &filter, const QString &searchText, const QString &size,
                                               const DocListOrder &order)
{
    return sharedList(filter, searchText, size, QStringLiteral(", d.rtf as ") + BodyColumn(), false, true, order);
}

QString DocListQuery::NameKey(const QString &alias)
{
    // With an empty alias the columns stay unqualified.
    const QString d = alias.isEmpty() ? QString() : alias + '.';
    // A NULL or empty title fails the length test, so the file name is used instead.
    const QString name = QStringLiteral("trim(case when char_length(%1NAZEV) > 0 then %1NAZEV else %1FILENAME end)").arg(d);
    const QString first = QStringLiteral("substring(%1 from 1 for 1)").arg(name);
    // The whole part of a leading number: its digits without leading zeros,
    // after their count; ten digits or more all alike.
    const QString whole = QStringLiteral("trim(leading '0' from %1)").arg(name);
    // The patterns run from 9 digits down to 1 because a 3-digit number also matches the 2- and
    // 1-digit patterns: the longest match must win. Ten digits or more give 'A', which sorts after
    // every digit count.
    QString number = QStringLiteral("case when %1 similar to '[0-9]{10}%' then 'A'").arg(whole);
    for (int digits = 9; digits > 0; --digits)
        number += QStringLiteral(" when %1 similar to '[0-9]{%2}%' then '%2' || substring(%1 from 1 for %2)")
                      .arg(whole)
                      .arg(digits);
    number += QStringLiteral(" else '0' end");
    // Example keys: "7 x" gives "217" and "12 x" gives "2212", so 7 sorts before 12. "007" strips
    // its zeros to "7" and gives "217" too. "0000" strips to nothing and gives "20".
    return QStringLiteral("case when coalesce(char_length(%1), 0) = 0 then '0' "
                          "when %2 < '0' then '1' || substring(%1 from 1 for 60) "
                          "when %2 <= '9' then '2' || (%3) "
                          "else '3' || substring(%1 from 1 for 60) end")
        .arg(name, first, number);
}

QStringList DocListQuery::SharedListWithTexts(const TFilter &filter, const QString &searchText, const QString &size)
{
    return sharedList(filter, searchText, size, QStringLiteral(", d.plaintext as ") + TextColumn(), true, true);
}

QStringList DocListQuery::SharedListWithTextVersions(const TFilter &filter, const QString &searchText,
                                                     const QString &size, const QString &narrowing)
{
    // The stamp is the number of milliseconds from a fixed timestamp up to d.zmeneno.
    QStringList lines = sharedList(filter, searchText, size,
                                   QStringLiteral(", d.plaintext as %1, d.rdb$record_version as %2, "
                                                  "datediff(millisecond from timestamp '2000-01-01 00:00' to "
                                                  "d.zmeneno) as %3")
                                       .arg(TextColumn(), VersionColumn(), StampColumn()),
                                   true, true);
    // No order key is passed here, so the line before ";" is still inside the where clause, and
    // the narrowing joins it with "and".
    if (!narrowing.isEmpty())
        lines.insert(lines.size() - 1, QStringLiteral("and (") + narrowing + ')'); // before the ";"
    return lines;
}

QStringList DocListQuery::SharedOlderRows(qint64 version)
{
    // Each term is reduced before it is summed. Mixed ties each row's version to its id, so
    // versions moving between rows can change Mixed even when N and Versions stay the same.
    return {QStringLiteral("Select count(*) as N, sum(mod(d.rdb$record_version, 2147483647)) as Versions, "
                           "sum(mod(mod(d.rdb$record_version, 1000003) * d.iddokumenty, 1000000007)) as Mixed "),
            QStringLiteral("From Dokumenty as d where (d.iddokumenty>0) and (d.smazano=0) "
                           "and d.rdb$record_version < %1;")
                .arg(version)};
}

// Example: version 500 and ids {3, 7} give "d.rdb$record_version >= 500 or d.iddokumenty in
// (3,7)". With no ids, only the version test remains.
QString DocListQuery::ChangedOrListed(qint64 version, const QList<int> &ids)
{
    QString condition = QStringLiteral("d.rdb$record_version >= %1").arg(version);
    if (!ids.isEmpty()) {
        QStringList listed;
        for (const int id : ids)
            listed.append(QString::number(id));
        condition += QStringLiteral(" or d.iddokumenty in (") + listed.join(',') + ')';
    }
    return condition;
}

void DocListQuery::appendFrom(QStringList &lines, QStringList from)
{
    // from is taken by value, so takeFirst leaves the caller's list unchanged. Both lists must be
    // non-empty, which every caller here ensures.
    lines.last() += from.takeFirst(); // "From" ends the columns' line
    lines += from;
}

bool DocListQuery::namesManagers(const TFilter &filter, bool withTexts)
{
    // With texts, the test uses the fragment the engine actually gets, the one without the text
    // test. Any mention of the name, in any case, counts.
    const QString andScript = withTexts ? filter.EngineAndScript() : filter.fAndScript;
    return filter.fJoinScript.contains(QLatin1String("spravci"), Qt::CaseInsensitive) ||
           andScript.contains(QLatin1String("spravci"), Qt::CaseInsensitive);
}

QStringList DocListQuery::sharedFrom(const TFilter &filter, const QString &searchText, bool withTexts, bool managers)
{
    QStringList lines{QStringLiteral("From Dokumenty as d ")};
    if (managers)
        lines.append(QStringLiteral("left join Spravci on d.idSpravci=spravci.IDSpravci "));
    lines.append(filter.fJoinScript);
    AddConditions(lines, filter, searchText, withTexts);
    return lines;
}

QStringList DocListQuery::sharedList(const TFilter &filter, const QString &searchText, const QString &size,
                                     const QString &more, bool withTexts, bool lean, const DocListOrder &order)
{
    // Without lean the join is always made.
    const bool managers = !lean || namesManagers(filter, withTexts);
    // Without the join, MyIDSpravci is the document's own idSpravci, so readers find the same
    // column name either way. %2 adds more and, when ordered, the key aliased KeyColumn().
    QStringList lines{(managers ? QStringLiteral("Select d.FileName,d.Nazev, spravci.Prijmeni,spravci.idSpravci as "
                                                 "MyIDSpravci, d.idDokumenty, %1 as velikost%2 ")
                                : QStringLiteral("Select d.FileName,d.Nazev, d.idSpravci as MyIDSpravci, "
                                                 "d.idDokumenty, %1 as velikost%2 "))
                          .arg(size, order.Key.isEmpty() ? more : more + ", " + order.Key + " as " + KeyColumn())};
    appendFrom(lines, sharedFrom(filter, searchText, withTexts, managers));
    if (!order.Key.isEmpty())
        lines.append(QStringLiteral("order by ") + order.Key + (order.Descending ? QStringLiteral(" desc") : QString()));
    lines.append(QStringLiteral(";"));
    return lines;
}

QStringList DocListQuery::SharedCount(const TFilter &filter, const QString &searchText)
{
    // A count cannot leave out rows that only the program's text test would drop, so no statement
    // is given.
    if (filter.TextMatch())
        return {};
    // A left join on the managers' key adds no rows: counted without it.
    QStringList lines{QStringLiteral("Select count(*) as N ")};
    appendFrom(lines, sharedFrom(filter, searchText, false, namesManagers(filter, false)));
    lines.append(QStringLiteral(";"));
    return lines;
}

QStringList DocListQuery::UserList(const TFilter &filter, const QString &searchText, const QString &size)
{
    return userList(filter, searchText, size, QString(), false);
}

QStringList DocListQuery::UserListWithTexts(const TFilter &filter, const QString &searchText, const QString &size)
{
    // A blob cannot be grouped by: it is fetched for the grouped document.
    return userList(filter, searchText, size,
                    QStringLiteral(", (select t.plaintext from Dokumenty t where t.idDokumenty=d.idDokumenty) as ") +
                        TextColumn(),
                    true);
}

// Verejne is always joined because the user list reads v.ReadOnly.
QStringList DocListQuery::userFrom(const TFilter &filter, const QString &searchText, bool withTexts, bool managers)
{
    QStringList lines{QStringLiteral("From Dokumenty as d ")};
    if (managers)
        lines.append(QStringLiteral("left join Spravci on d.idSpravci=spravci.idSpravci "));
    lines.append(QStringLiteral("Left join Verejne as v on d.IDDokumenty=v.IDDokumenty"));
    lines.append(filter.fJoinScript);
    AddConditions(lines, filter, searchText, withTexts);
    return lines;
}

QStringList DocListQuery::userList(const TFilter &filter, const QString &searchText, const QString &size,
                                   const QString &more, bool withTexts)
{
    // This list reads the managers' names, so userList always joins Spravci.
    QStringList lines{
        QStringLiteral("Select d.nazev,d.FileName, spravci.Prijmeni,spravci.jmeno,spravci.TitulPred,spravci.TitulZa,"),
        QStringLiteral("d.IDSpravci, d.idDokumenty, %1 as velikost, v.ReadOnly%2 ").arg(size, more),
    };
    appendFrom(lines, userFrom(filter, searchText, withTexts, true));
    // Every selected non-aggregate column is grouped, including the size expression, which is why
    // %1 is repeated. The text column of UserListWithTexts is a subquery and is not grouped.
    lines.append(QStringLiteral("Group By d.nazev,d.filename, spravci.Prijmeni,spravci.jmeno,spravci.TitulPred,"
                                "spravci.TitulZa, d.idDokumenty, %1, v.ReadOnly,d.idspravci")
                     .arg(size));
    lines.append(QStringLiteral(";"));
    return lines;
}

QStringList DocListQuery::UserCount(const TFilter &filter, const QString &searchText)
{
    if (filter.TextMatch())
        return {};
    // One row per group of the list: the grouped columns other than these
    // follow from the document and its administrator's row.
    QStringList lines{QStringLiteral("Select count(*) as N from (Select d.idDokumenty, v.ReadOnly ")};
    // The inner query has one row per group and the outer query counts those rows.
    appendFrom(lines, userFrom(filter, searchText, false, namesManagers(filter, false)));
    lines.append(QStringLiteral("Group By d.idDokumenty, v.ReadOnly);"));
    return lines;
}

QStringList DocListQuery::PopUpList(const TFilter &filter)
{
    // This form adds neither the join fragment, the id test nor the quick search.
    QStringList lines{
        QStringLiteral("Select d.FileName, spravci.Prijmeni, d.idDokumenty From Dokumenty as d "),
        QStringLiteral("left join Spravci on d.idSpravci=spravci.idSpravci "),
        QStringLiteral("where d.smazano=0 "),
    };
    if (!filter.fAndScript.isEmpty())
        lines.append(QStringLiteral("and (") + filter.fAndScript + ')');
    lines.append(QStringLiteral(";"));
    return lines;
}

void DocListQuery::AddTo(DbQuery &query, const QStringList &lines)
{
    // The lines are added in list order.
    for (const QString &line : lines)
        query.add(line);
}

void DocListQuery::AddConditions(QStringList &lines, const TFilter &filter, const QString &searchText, bool withTexts)
{
    // Ids below 1 are the program's own pages (folder-page template, favourites and history pages).
    lines.append(QStringLiteral("where (d.iddokumenty>0)"));
    if (const QString andScript = withTexts ? filter.EngineAndScript() : filter.fAndScript; !andScript.isEmpty())
        lines.append(QStringLiteral("and (") + andScript + ')');
    if (!searchText.isEmpty()) {
        // Quotes doubled; "%" and "_" stay wildcards of the prefix match.
        const QString text = DbQuery::escapedLiteral(searchText);
        // Example: "abc" becomes like 'abc%', compared case-insensitively. The parenthesis opened
        // here closes on the title line, so the or stays within the search.
        lines.append(QStringLiteral("and ((d.filename collate Unicode_CI like '") + text +
                     QStringLiteral("%' Collate Unicode_CI) "));
        lines.append(QStringLiteral("or (d.Nazev collate Unicode_CI like '") + text +
                     QStringLiteral("%' Collate Unicode_CI)) "));
    }
}

#pragma once

#include <QString>
#include <QStringList>

class DbQuery;
class TFilter;

// An order of the shared list's rows by a key, rising or falling: the
// statement then has the key as a further column, DocListQuery::KeyColumn().
// Rows of equal keys come in no particular order.
struct DocListOrder {
    QString Key; // over the documents' alias "d"; empty: the statement has no order
    bool Descending = false;
    DocListOrder Reversed() const { return {Key, !Descending}; }
};

// The statements of the two document lists, one line per statement line:
// fixed columns and joins, the registry's join fragment, the condition
// fragment and the quick search (names beginning with the text, any case).
// The row with id -1 is never listed.
class DocListQuery {
public:
    // The body's length as the lists show it, computed from the body.
    static QString BodySize() { return QStringLiteral("char_length(d.rtf)"); }
    // The shared list over DOKUMENTY of the shared database. size: the
    // expression giving the size column (the same numbers as BodySize).
    static QStringList SharedList(const TFilter &filter, const QString &searchText,
                                  const QString &size = BodySize());
    // The same with the body as a further column, BodyColumn(): read only
    // where asked for, it costs the statement nothing else. This form and the
    // one with texts, which the program reads, and the counts join the
    // managers' table only where a fragment names it: the join costs the
    // engine two more reads per row, and the list takes the manager's name
    // from the managers the program holds. MyIDSpravci is then the
    // document's own manager id; the rows are otherwise the same.
    static QStringList SharedListWithBodies(const TFilter &filter, const QString &searchText, const QString &size,
                                            const DocListOrder &order = {});
    static QString BodyColumn() { return QStringLiteral("ListedBody"); }
    static QString KeyColumn() { return QStringLiteral("ListedKey"); }
    // The keys of the orders the database keeps indexes for
    // (tools/sql/list-order-index.sql): the document id, the stored size and
    // NameKey.
    static QString IdKey() { return QStringLiteral("d.idDokumenty"); }
    static QString SizeKey() { return QStringLiteral("d.velikost"); }
    // A coarse key of a document's name (its title, else its file name) in
    // the order of the lists' header sort: names whose keys differ sort as
    // their keys do; names of equal keys may sort either way. Blank names
    // first, then names beginning below "0", names beginning with a number
    // (by the number's whole part, up to nine digits), the rest; names by
    // their first 60 characters. alias: the documents' alias, or none.
    static QString NameKey(const QString &alias = QStringLiteral("d"));
    // With the filter's text test left to the program (TFilter::TextMatch):
    // the plain text as a further column, TextColumn(), and the fragment
    // without the test. Every row the engine gives that the test keeps is a
    // row of the full statement, in the same order.
    static QStringList SharedListWithTexts(const TFilter &filter, const QString &searchText, const QString &size);
    static QStringList UserListWithTexts(const TFilter &filter, const QString &searchText, const QString &size);
    static QString TextColumn() { return QStringLiteral("ListedText"); }
    // The shared form with texts and, for a copy of the texts kept by the
    // program (TFoldedTextCache), each row's version: VersionColumn() the
    // transaction that wrote it, StampColumn() its change stamp in ms.
    // narrowing: a further condition (ChangedOrListed).
    static QStringList SharedListWithTextVersions(const TFilter &filter, const QString &searchText,
                                                  const QString &size, const QString &narrowing = QString());
    // The rows written by transaction version or a later one, and the documents listed.
    static QString ChangedOrListed(qint64 version, const QList<int> &ids);
    // The fingerprint of the shared list's undeleted rows below a version
    // (TFoldedTextCache::OlderRows): columns N, Versions, Mixed.
    static QStringList SharedOlderRows(qint64 version);
    static QString VersionColumn() { return QStringLiteral("ListedVersion"); }
    static QString StampColumn() { return QStringLiteral("ListedStamp"); }
    // The user list, with the VEREJNE flags, over the users' database.
    static QStringList UserList(const TFilter &filter, const QString &searchText, const QString &size = BodySize());
    // The number of rows the two lists give with a filter that leaves no text
    // test to the program, as one column N; empty with such a test.
    static QStringList SharedCount(const TFilter &filter, const QString &searchText);
    static QStringList UserCount(const TFilter &filter, const QString &searchText);
    // The third list (no caller in the program): file names with the
    // administrator's surname, undeleted documents, the condition fragment only.
    static QStringList PopUpList(const TFilter &filter);
    // Adds the lines to a query.
    static void AddTo(DbQuery &query, const QStringList &lines);

private:
    // more: further columns, each with its leading comma; withTexts: they
    // hold the plain text for the filter's text test.
    // lean: without the managers' table where no fragment needs it.
    static QStringList sharedList(const TFilter &filter, const QString &searchText, const QString &size,
                                  const QString &more, bool withTexts, bool lean = false, const DocListOrder &order = {});
    static QStringList userList(const TFilter &filter, const QString &searchText, const QString &size,
                                const QString &more, bool withTexts);
    // The tables and conditions after the columns of each list; managers:
    // with the managers' table.
    static QStringList sharedFrom(const TFilter &filter, const QString &searchText, bool withTexts, bool managers);
    static QStringList userFrom(const TFilter &filter, const QString &searchText, bool withTexts, bool managers);
    // Whether a fragment the engine gets names the managers' table.
    static bool namesManagers(const TFilter &filter, bool withTexts);
    static void appendFrom(QStringList &lines, QStringList from);
    // withTexts: the filter's text test is left to the program.
    static void AddConditions(QStringList &lines, const TFilter &filter, const QString &searchText, bool withTexts);
};

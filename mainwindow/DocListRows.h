#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;
class TFilter;

// One row of a document list as the list shows it: the caption, the
// sub-items in column order (the document id always last, without a column)
// and the row's picture.
struct TDocListRow {
    QString Caption;
    QStringList SubItems;
    int ImageIndex = -1;
    int DocID = 0;
};

// Reads the rows of the two document lists with one statement each, built
// from the registry's fragments and the quick-search text.
class DocListRows {
public:
    static constexpr int OwnDocumentImage = 5;
    static constexpr int OtherDocumentImage = 15;

    // The shared list; the administrator's name only for rights level 1.
    static QList<TDocListRow> ReadShared(const DbConnection &connection, const TFilter &filter,
                                         const QString &searchText, int rightsLevel);
    // The user list: owner, size, public and read-only marks; picture by owner.
    static QList<TDocListRow> ReadUser(const DbConnection &connection, const TFilter &filter,
                                       const QString &searchText, int loggedUserID);
    // The third list: file name, the administrator's surname, the document picture.
    static QList<TDocListRow> ReadPopUp(const DbConnection &connection, const TFilter &filter);
    // Title before, then " surname", " first name", " title after", each when not empty.
    static QString OwnerName(const QString &titulPred, const QString &prijmeni, const QString &jmeno,
                             const QString &titulZa);
    // The name a list shows: Nazev, or FileName when Nazev is empty.
    static QString Caption(const QString &nazev, const QString &fileName);
};

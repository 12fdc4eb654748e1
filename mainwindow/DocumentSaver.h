#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>

class TDocInfo_;
class TVelmarData;

// The values of a document record that the save dialog and a save change, kept
// so that a save the database refused leaves the record as it was.
class TDocInfoSnapshot {
public:
    explicit TDocInfoSnapshot(const TDocInfo_ &Info);
    void restore(TDocInfo_ &Info) const;
    const QString &Database() const { return m_database; }

private:
    QString m_docName, m_fileName, m_database;
    int m_docId = -1, m_managerId = 0;
    QDate m_from, m_to;
    bool m_fromNull = false, m_toNull = false, m_shared = false, m_protect = false, m_userDoc = false;
};

// Writes the document in the editor where its record says: into the open
// history version, in place into the shared database (full rights), or into the
// users' database (a first save of a document from elsewhere makes a personal
// copy). The statements of one save take effect together; when one fails,
// nothing is written, the record is untouched and DatabaseError propagates.
class TDocumentSaver {
public:
    enum class Target { History, Shared, User };

    TDocumentSaver(TVelmarData &Data, std::uint8_t Rights, int OwnerID)
        : m_data(Data), m_rights(Rights), m_owner(OwnerID)
    {
    }

    Target TargetOf(const TDocInfo_ &Info) const;
    // RowDatabase names the database the record's id belongs to (the record's
    // database before the save dialog changed it): an id is reused only in its
    // own database, a save into the other one makes a new row. Today is the
    // valid-from date of a newly inserted document.
    Target Save(TDocInfo_ &Info, const QString &RowDatabase, const QByteArray &Body, const QString &PlainText,
                const QDate &Today) const;

private:
    void saveHistory(const TDocInfo_ &Info, const QByteArray &Body, const QString &PlainText) const;
    void saveShared(TDocInfo_ &Info, int RowID, const QByteArray &Body, const QString &PlainText,
                    const QDate &Today) const;
    void saveUser(TDocInfo_ &Info, int RowID, const QByteArray &Body, const QString &PlainText,
                  const QDate &Today) const;

    TVelmarData &m_data;
    std::uint8_t m_rights;
    int m_owner; // IdSpravci of a user document; -1 = nobody logged in
};

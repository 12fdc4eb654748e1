#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class DbConnection;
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
    enum class Target { History, Shared, User, NotSaved };

    TDocumentSaver(TVelmarData &Data, std::uint8_t Rights, int OwnerID)
        : m_data(Data), m_rights(Rights), m_owner(OwnerID)
    {
    }

    // Asked when the row was saved elsewhere after this record loaded it: true
    // overwrites that newer save. Without a question such a save is refused.
    void setOverwriteQuestion(std::function<bool()> Ask) { m_askOverwrite = std::move(Ask); }

    Target TargetOf(const TDocInfo_ &Info) const;
    // RowDatabase names the database the record's id belongs to (the record's
    // database before the save dialog changed it): an id is reused only in its
    // own database, a save into the other one makes a new row. Today is the
    // valid-from date of a newly inserted document. NotSaved: the user kept the
    // newer save made elsewhere.
    Target Save(TDocInfo_ &Info, const QString &RowDatabase, const QByteArray &Body, const QString &PlainText,
                const QDate &Today) const;

private:
    void saveHistory(const TDocInfo_ &Info, const QByteArray &Body, const QString &PlainText) const;
    bool saveShared(TDocInfo_ &Info, int RowID, const QByteArray &Body, const QString &PlainText,
                    const QDate &Today) const;
    bool saveUser(TDocInfo_ &Info, int RowID, const QByteArray &Body, const QString &PlainText,
                  const QDate &Today) const;
    // Runs Write (which returns the row's id) in one transaction once row
    // RowID may be overwritten; the record then holds the row's new ZMENENO.
    std::optional<int> writeUnlessSavedElsewhere(const DbConnection &Connection, TDocInfo_ &Info, int RowID,
                                                 const std::function<int()> &Write) const;

    TVelmarData &m_data;
    std::uint8_t m_rights;
    int m_owner; // IdSpravci of a user document; -1 = nobody logged in
    std::function<bool()> m_askOverwrite;
};

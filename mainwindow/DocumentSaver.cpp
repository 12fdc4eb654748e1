/*
 * Saves the editor's document into one of three places chosen from its record: the open history
 * row, a row in the shared connection's database, or a row in the users' database. Save picks the
 * target with TargetOf. saveShared and saveUser run their write inside writeUnlessSavedElsewhere,
 * which locks the existing row, compares its change time with the one the record loaded, and asks
 * before writing over a newer save. Only after that transaction commits do they set the record's
 * database, owner, id and valid-from date, so a write that throws leaves those fields as they
 * were. TDocInfoSnapshot keeps the save-relevant fields so the caller can put them back.
 */
#include "mainwindow/DocumentSaver.h"

#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "platform/VelmarError.h"
#include "store/Data.h"
#include "store/DocumentWrite.h"

// The date and null flag are read through fFrom and fTo, so the snapshot holds the values
// themselves, and restore writes them back into the same objects.
TDocInfoSnapshot::TDocInfoSnapshot(const TDocInfo_ &Info)
    : m_docName(Info.fDocName), m_fileName(Info.fFileName), m_database(Info.fdatabase), m_docId(Info.fDocId),
      m_managerId(Info.fManagerID), m_from(Info.fFrom->fDate), m_to(Info.fTo->fDate), m_fromNull(Info.fFrom->fnull),
      m_toNull(Info.fTo->fnull), m_shared(Info.fShared), m_protect(Info.fProtect), m_userDoc(Info.UserDoc)
{
}

void TDocInfoSnapshot::restore(TDocInfo_ &Info) const
{
    Info.fDocName = m_docName;
    Info.fFileName = m_fileName;
    Info.fdatabase = m_database;
    Info.fDocId = m_docId;
    Info.fManagerID = m_managerId;
    Info.fFrom->fDate = m_from;
    Info.fFrom->fnull = m_fromNull;
    Info.fTo->fDate = m_to;
    Info.fTo->fnull = m_toNull;
    Info.fShared = m_shared;
    Info.fProtect = m_protect;
    Info.UserDoc = m_userDoc;
}

namespace {

// The owner and the valid-from values come from the caller, so a first save can put in its own;
// the valid-to values always come from the record.
DocumentContent contentOf(const TDocInfo_ &Info, int ManagerID, bool FromNull, const QDate &From,
                          const QByteArray &Body, const QString &PlainText)
{
    DocumentContent c;
    c.Nazev = Info.fDocName;
    c.FileName = Info.fFileName;
    c.IdSpravci = ManagerID;
    c.FromNull = FromNull;
    c.PlatnostOD = From;
    c.ToNull = Info.fTo->fnull;
    c.PlatnostDO = Info.fTo->fDate;
    c.Body = Body;
    c.PlainText = PlainText;
    return c;
}

// Inserts the row when the record has none yet, then writes it; returns the row's id.
int writeRow(const DbConnection &connection, const TDocInfo_ &Info, int DocID, int ManagerID, bool ClearDeleted,
             const QByteArray &Body, const QString &PlainText, const QDate &Today)
{
    // -1 marks a record with no row in this database yet. Save also passes -1 when the record's id
    // belongs to the other database.
    const bool isNew = DocID == -1;
    if (isNew)
        DocID = InsertNewDocument(connection, Info.fFileName, Info.fDocName, ManagerID, Today);
    // A new document is valid from the day of its first save, whatever the dialog held.
    const DocumentContent content = isNew ? contentOf(Info, ManagerID, false, Today, Body, PlainText)
                                          : contentOf(Info, ManagerID, Info.fFrom->fnull, Info.fFrom->fDate, Body,
                                                      PlainText);
    // The update also runs for a freshly inserted row, writing the body, text and dates that the
    // insert call was not given.
    UpdateDocumentRow(connection, DocID, content, ClearDeleted);
    return DocID;
}

void applyWrittenRow(TDocInfo_ &Info, int OldID, int NewID, const QDate &Today)
{
    // This mirrors writeRow's choice for a new row: valid-from becomes Today and not null, so the
    // record matches what was written.
    if (OldID == -1) {
        Info.fFrom->fDate = Today;
        Info.fFrom->fnull = false;
    }
    Info.fDocId = NewID;
}

} // namespace

// History comes first: an open history version is always written back to its own row. Rights 1
// with a record outside the users' database writes the shared row; any other case, such as rights
// 0, goes to the users' database.
TDocumentSaver::Target TDocumentSaver::TargetOf(const TDocInfo_ &Info) const
{
    if (Info.fHistorie)
        return Target::History;
    if (m_rights == 1 && !TVelmarData::IsUserDatabase(Info.fdatabase))
        return Target::Shared;
    return Target::User;
}

TDocumentSaver::Target TDocumentSaver::Save(TDocInfo_ &Info, const QString &RowDatabase, const QByteArray &Body,
                                            const QString &PlainText, const QDate &Today) const
{
    const Target target = TargetOf(Info);
    // The loader reads every name but "System" from the users' database.
    const bool rowIsShared = TVelmarData::IsSystemDatabase(RowDatabase);
    bool written = true;
    switch (target) {
    case Target::History: saveHistory(Info, Body, PlainText); break;
    // The shared row is reused only when the id belongs to the system database; otherwise -1 makes
    // a new shared row.
    case Target::Shared: written = saveShared(Info, rowIsShared ? Info.fDocId : -1, Body, PlainText, Today); break;
    case Target::User:
        // A document that did not come from the users' database gets a personal copy there.
        written = saveUser(Info, Info.UserDoc && !rowIsShared ? Info.fDocId : -1, Body, PlainText, Today);
        break;
    case Target::NotSaved: break;
    }
    // A refused overwrite turns Shared or User into NotSaved. saveHistory has no such check, so a
    // History save returns History.
    return written ? target : Target::NotSaved;
}

void TDocumentSaver::saveHistory(const TDocInfo_ &Info, const QByteArray &Body, const QString &PlainText) const
{
    UpdateHistoryRow(m_data.ZConnection1, Info.fHistorie->fID, Body, PlainText);
}

std::optional<int> TDocumentSaver::writeUnlessSavedElsewhere(const DbConnection &Connection, TDocInfo_ &Info,
                                                             int RowID, const std::function<int()> &Write) const
{
    QDateTime replaced = Info.fZmeneno; // the save this one may write over
    for (;;) {
        DbTransaction transaction(Connection);
        // If either time is zero, the check is skipped: a new row has no time yet, and a record
        // that never read one cannot tell whose save is newer.
        const QDateTime current = RowID == -1 ? ZeroDate() : LockDocumentRow(Connection, RowID);
        if (!IsZeroDate(replaced) && !IsZeroDate(current) && current != replaced) {
            // No row stays locked while the user thinks about the question.
            transaction.rollback();
            if (!m_askOverwrite || !m_askOverwrite())
                return std::nullopt;
            // After a yes, the newer time becomes the one to replace, so the next pass writes
            // unless yet another save came in meanwhile.
            replaced = current;
            continue;
        }
        const int id = Write();
        // The written row's time is read inside the same transaction, so the record gets the time
        // of this very write.
        const QDateTime written = LockDocumentRow(Connection, id);
        transaction.commit();
        Info.fZmeneno = written;
        return id;
    }
}

bool TDocumentSaver::saveShared(TDocInfo_ &Info, int RowID, const QByteArray &Body, const QString &PlainText,
                                const QDate &Today) const
{
    const DbConnection &connection = m_data.ZConnection1;
    // Saving a shared document also clears its deleted flag.
    const std::optional<int> id = writeUnlessSavedElsewhere(connection, Info, RowID, [&] {
        return writeRow(connection, Info, RowID, Info.fManagerID, true, Body, PlainText, Today);
    });
    if (!id)
        return false;
    Info.UserDoc = false;
    Info.fdatabase = QStringLiteral("System");
    applyWrittenRow(Info, RowID, *id, Today);
    return true;
}

bool TDocumentSaver::saveUser(TDocInfo_ &Info, int RowID, const QByteArray &Body, const QString &PlainText,
                              const QDate &Today) const
{
    // Nobody logged in (full rights): an existing row keeps its owner, and nobody can own a new one.
    const int owner = m_owner > 0 ? m_owner : Info.fManagerID;
    // For example, m_owner -1 with RowID 12 writes row 12 under its stored owner, while m_owner -1
    // with RowID -1 throws before any transaction opens.
    if (RowID == -1 && m_owner <= 0)
        throw VelmarError(GetLangMessage(Mess_LogInToCreate));
    const DbConnection &connection = m_data.ZConnection2;
    const std::optional<int> id = writeUnlessSavedElsewhere(connection, Info, RowID, [&] {
        const int written = writeRow(connection, Info, RowID, owner, false, Body, PlainText, Today);
        // The public flags go into the same transaction as the row, so they are committed or
        // rolled back together with it.
        WritePublicFlag(connection, written, Info.fShared, Info.fProtect);
        return written;
    });
    if (!id)
        return false;
    Info.UserDoc = true;
    Info.fdatabase = QStringLiteral("User");
    Info.fManagerID = owner; // the record agrees with the row it describes
    applyWrittenRow(Info, RowID, *id, Today);
    return true;
}

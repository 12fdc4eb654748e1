/*
 * Reads a stored document's row, its newest and oldest history entries, its body and its tree
 * paths in one DbReadTogether call. ApplyTo then copies these into a TDocInfo_ record, so Read
 * must come first.
 */
#include "mainwindow/LoadedDocument.h"

#include "mainwindow/DocPropertyUnit.h"
#include "store/Data.h"

LoadedDocument LoadedDocument::Read(const DbConnection &connection, int DocID, bool userDatabase, int StromId)
{
    return DbReadTogether(connection, [&] {
        DocumentToOpen read = ReadDocumentToOpen(connection, DocID, userDatabase);
        LoadedDocument d;
        d.row = std::move(read.row);
        d.newest = read.newest;
        d.oldest = read.oldest;
        d.body = std::move(read.body);
        // GetTreePathList fills d.paths and returns the index stored in fIndex.
        d.paths.fIndex = TVelmarData::GetTreePathList(connection, StromId, DocID, &d.paths);
        return d;
    });
}

void LoadedDocument::ApplyTo(TDocInfo_ &info, int DocID, const QString &Database, std::optional<bool> UserDoc) const
{
    if (UserDoc)
        info.UserDoc = *UserDoc;
    info.fFileName = row.FileName;
    info.fManagerID = row.IdSpravci;
    info.fDocId = DocID;
    info.fFrom->fnull = row.FromNull;
    info.fFrom->fDate = row.PlatnostOD;
    info.fTo->fnull = row.ToNull;
    info.fTo->fDate = row.PlatnostDO;
    info.fTypDoc = row.IDTypDokumentu;
    info.fdatabase = Database;
    info.Smazany = row.Smazano;
    info.fZmeneno = row.Zmeneno;
    // For other databases, the shared and protect flags keep their previous values.
    if (TVelmarData::IsUserDatabase(Database)) {
        info.fShared = row.HasPublicRow;
        info.fProtect = row.ReadOnly;
    }
    info.fLastUpdatedDate = newest.DatumZmeny;
    info.fLastUpdateNum = newest.Aktualizace;
    // Any previously loaded history is dropped from the record.
    info.fHistorie.reset();
    info.fCreatedDate = oldest.DatumZmeny;
    info.fCreatedUpdateNum = oldest.Aktualizace;
    info.fSize = body.Velikost;
    info.fDocName = body.Nazev;
}

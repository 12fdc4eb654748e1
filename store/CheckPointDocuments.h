#pragma once

#include "platform/Db.h"

#include <QList>
#include <QString>

// A shared document that is not deleted, with its administrator's surname
// (empty for a document without administrator).
struct CheckPointDocumentRow {
    QString FileName;
    QString Prijmeni;
    int IDDokumenty = 0;
};

// Every document the checkpoint picker offers, in the order the database gives them.
QList<CheckPointDocumentRow> ReadCheckPointDocuments(const DbConnection &connection);

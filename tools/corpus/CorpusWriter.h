#pragma once

#include "platform/Db.h"
#include "tools/corpus/DocumentBody.h"

#include <QDate>

#include <memory>

// Writes rows of a corpus through prepared statements in one transaction per
// database (one auto-commit per row would make a large corpus slow).
class CorpusWriter {
public:
    CorpusWriter(DbConnection &system, DbConnection &user);
    ~CorpusWriter();

    void addAdministrator(int id, const QString &title, const QString &first, const QString &last,
                          const QString &department, const QString &email);
    void addDocument(int id, const QString &fileName, const QString &title, int adminId, const QDate &validFrom,
                     const StoredBody &body, bool deleted = false);
    void addNode(int id, int parent, int position, int docId, const QString &caption);
    void addHistory(int docId, const QDate &date, int update, const QString &description);
    void setLastUpdate(int number);
    // The body of an existing row (the fixed rows 0, -1, -2).
    void setBody(int docId, const StoredBody &body);
    void renameDocument(int docId, const QString &fileName, const QString &title);

    void addAccount(int id, const QString &userName, const QString &password, const QString &first,
                    const QString &last);
    void addUserDocument(int id, const QString &fileName, const QString &title, int ownerId,
                         const StoredBody &body, bool isPublic, bool readOnly);

    // Moves the generators past the ids written and commits.
    void finish(int maxDocId, int maxNodeId, int maxAdminId, int maxUserDocId, int maxAccountId);

private:
    DbConnection &m_system;
    DbConnection &m_user;
    DbTransaction m_systemTransaction;
    DbTransaction m_userTransaction;
    DbQuery m_doc, m_node, m_history, m_userDoc, m_public;
};

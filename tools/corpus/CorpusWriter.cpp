#include "tools/corpus/CorpusWriter.h"

#include "platform/VelmarError.h"

#include <QSqlError>

CorpusWriter::CorpusWriter(DbConnection &system, DbConnection &user)
    : m_system(system.database()), m_user(user.database())
{
    m_system.transaction();
    m_user.transaction();
    m_doc = prepared(m_system, "INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDTYPDOKUMENTU, IDSPRAVCI, "
                               "SMAZANO, PLATNOSTOD, PLATNOSTDO, RTF, PLAINTEXT) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)");
    m_node = prepared(m_system, "INSERT INTO STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) VALUES (?, ?, ?, ?, ?)");
    m_history = prepared(m_system, "INSERT INTO HISTORIE (IDDOKUMENTY, DATUMZMENY, AKTUALIZACE, POPISRTF, POPISTEXT) "
                                   "VALUES (?, ?, ?, ?, ?)");
    m_userDoc = prepared(m_user, "INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDTYPDOKUMENTU, IDSPRAVCI, "
                                 "SMAZANO, PLATNOSTOD, RTF, PLAINTEXT) VALUES (?, ?, ?, 1, ?, 0, ?, ?, ?)");
}

CorpusWriter::~CorpusWriter() = default;

QSqlQuery CorpusWriter::prepared(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DatabaseError(q.lastError().text());
    return q;
}

void CorpusWriter::run(QSqlQuery &q)
{
    if (!q.exec())
        throw DatabaseError(q.lastError().text());
}

void CorpusWriter::addAdministrator(int id, const QString &title, const QString &first, const QString &last,
                                    const QString &department, const QString &email)
{
    QSqlQuery q = prepared(m_system, "INSERT INTO SPRAVCI (IDSPRAVCI, TITULPRED, JMENO, PRIJMENI, ODDELENI, EMAIL, "
                                     "STAT) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const QVariant &v : {QVariant(id), QVariant(title), QVariant(first), QVariant(last), QVariant(department),
                              QVariant(email), QVariant(QStringLiteral("Česká republika"))})
        q.addBindValue(v);
    run(q);
}

void CorpusWriter::addDocument(int id, const QString &fileName, const QString &title, int adminId,
                               const QDate &validFrom, const StoredBody &body, bool deleted)
{
    m_doc.addBindValue(id);
    m_doc.addBindValue(fileName);
    m_doc.addBindValue(title);
    m_doc.addBindValue(adminId);
    m_doc.addBindValue(deleted ? 1 : 0);
    m_doc.addBindValue(validFrom);
    m_doc.addBindValue(deleted ? QVariant(validFrom.addYears(1)) : QVariant(QMetaType::fromType<QDate>()));
    m_doc.addBindValue(body.body);
    m_doc.addBindValue(body.plainText);
    run(m_doc);
}

void CorpusWriter::addNode(int id, int parent, int position, int docId, const QString &caption)
{
    for (const QVariant &v : {QVariant(id), QVariant(parent), QVariant(position), QVariant(docId), QVariant(caption)})
        m_node.addBindValue(v);
    run(m_node);
}

void CorpusWriter::addHistory(int docId, const QDate &date, int update, const QString &description)
{
    const StoredBody body = makeBody({{BodyBlock::Paragraph, description, {}}});
    m_history.addBindValue(docId);
    m_history.addBindValue(date);
    m_history.addBindValue(update);
    m_history.addBindValue(body.body);
    m_history.addBindValue(body.plainText);
    run(m_history);
}

void CorpusWriter::setLastUpdate(int number)
{
    QSqlQuery q = prepared(m_system, "UPDATE LASTUPDATE SET VERZE = ?");
    q.addBindValue(number);
    run(q);
}

void CorpusWriter::setBody(int docId, const StoredBody &body)
{
    QSqlQuery q = prepared(m_system, "UPDATE DOKUMENTY SET RTF = ?, PLAINTEXT = ? WHERE IDDOKUMENTY = ?");
    q.addBindValue(body.body);
    q.addBindValue(body.plainText);
    q.addBindValue(docId);
    run(q);
}

void CorpusWriter::renameDocument(int docId, const QString &fileName, const QString &title)
{
    QSqlQuery q = prepared(m_system, "UPDATE DOKUMENTY SET FILENAME = ?, NAZEV = ? WHERE IDDOKUMENTY = ?");
    q.addBindValue(fileName);
    q.addBindValue(title);
    q.addBindValue(docId);
    run(q);
}

void CorpusWriter::addAccount(int id, const QString &userName, const QString &password, const QString &first,
                              const QString &last)
{
    QSqlQuery q = prepared(m_user, "INSERT INTO SPRAVCI (IDSPRAVCI, USERNAME, USERPASS, JMENO, PRIJMENI) "
                                   "VALUES (?, ?, ?, ?, ?)");
    for (const QVariant &v : {QVariant(id), QVariant(userName), QVariant(password), QVariant(first), QVariant(last)})
        q.addBindValue(v);
    run(q);
}

void CorpusWriter::addUserDocument(int id, const QString &fileName, const QString &title, int ownerId,
                                   const StoredBody &body, bool isPublic, bool readOnly)
{
    m_userDoc.addBindValue(id);
    m_userDoc.addBindValue(fileName);
    m_userDoc.addBindValue(title);
    m_userDoc.addBindValue(ownerId);
    m_userDoc.addBindValue(QDate::currentDate());
    m_userDoc.addBindValue(body.body);
    m_userDoc.addBindValue(body.plainText);
    run(m_userDoc);
    if (isPublic) {
        QSqlQuery q = prepared(m_user, "INSERT INTO VEREJNE (IDDOKUMENTY, READONLY) VALUES (?, ?)");
        q.addBindValue(id);
        q.addBindValue(readOnly ? 1 : 0);
        run(q);
    }
}

void CorpusWriter::finish(int maxDocId, int maxNodeId, int maxAdminId, int maxUserDocId, int maxAccountId)
{
    auto restart = [this](QSqlDatabase db, const char *gen, int value) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QLatin1String(gen)).arg(value)))
            throw DatabaseError(q.lastError().text());
    };
    m_doc.finish();
    m_node.finish();
    m_history.finish();
    m_userDoc.finish();
    if (!m_system.commit() || !m_user.commit())
        throw DatabaseError(m_system.lastError().text() + m_user.lastError().text());
    restart(m_system, "GEN_DOKUMENTY_ID", maxDocId);
    restart(m_system, "GEN_STROM_ID", maxNodeId);
    restart(m_system, "GEN_SPRAVCI_ID", maxAdminId);
    restart(m_user, "GEN_DOKUMENTY_ID", maxUserDocId);
    restart(m_user, "GEN_SPRAVCI_ID", maxAccountId);
}

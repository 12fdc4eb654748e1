/*
 * Turns the generator's calls into SQL rows in two databases. The five statements used for every
 * row are prepared once in the constructor and rerun through run, while one-off inserts and
 * updates build a fresh DbQuery each time. Members are built in declaration order, so both
 * transactions exist before any statement is set up. finish must come last: it closes the prepared
 * statements, commits both transactions and only then moves the id generators.
 */
#include "tools/corpus/CorpusWriter.h"

namespace {

// Binds values to the statement's parameters P1, P2, ... in order and runs it.
void run(DbQuery &q, std::initializer_list<QVariant> values)
{
    // Placeholders are numbered from 1 in list order, so the values must follow :P1, :P2, ... of
    // the statement's SQL.
    int n = 0;
    for (const QVariant &v : values)
        q.bind(QStringLiteral("P%1").arg(++n), v);
    q.exec();
}

} // namespace

CorpusWriter::CorpusWriter(DbConnection &system, DbConnection &user)
    : m_system(system), m_user(user), m_systemTransaction(system), m_userTransaction(user), m_doc(system),
      m_node(system), m_history(system), m_userDoc(user), m_public(user)
{
    // IDTYPDOKUMENTU is fixed at 1 in the SQL, so addDocument passes nine values for ten columns.
    m_doc.setSql("INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDTYPDOKUMENTU, IDSPRAVCI, SMAZANO, PLATNOSTOD, "
                 "PLATNOSTDO, RTF, PLAINTEXT) VALUES (:P1, :P2, :P3, 1, :P4, :P5, :P6, :P7, :P8, :P9)");
    m_node.setSql("INSERT INTO STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) VALUES (:P1, :P2, :P3, :P4, :P5)");
    m_history.setSql("INSERT INTO HISTORIE (IDDOKUMENTY, DATUMZMENY, AKTUALIZACE, POPISRTF, POPISTEXT) "
                     "VALUES (:P1, :P2, :P3, :P4, :P5)");
    // This variant for the user database writes SMAZANO as 0 and has no PLATNOSTDO, so it takes
    // seven values.
    m_userDoc.setSql("INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDTYPDOKUMENTU, IDSPRAVCI, SMAZANO, "
                     "PLATNOSTOD, RTF, PLAINTEXT) VALUES (:P1, :P2, :P3, 1, :P4, 0, :P5, :P6, :P7)");
    m_public.setSql("INSERT INTO VEREJNE (IDDOKUMENTY, READONLY) VALUES (:P1, :P2)");
}

CorpusWriter::~CorpusWriter() = default;

void CorpusWriter::addAdministrator(int id, const QString &title, const QString &first, const QString &last,
                                    const QString &department, const QString &email)
{
    DbQuery q(m_system);
    q.setSql("INSERT INTO SPRAVCI (IDSPRAVCI, TITULPRED, JMENO, PRIJMENI, ODDELENI, EMAIL, STAT) "
             "VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7)");
    // STAT is the same literal for every administrator.
    run(q, {id, title, first, last, department, email, QStringLiteral("Česká republika")});
}

void CorpusWriter::addDocument(int id, const QString &fileName, const QString &title, int adminId,
                               const QDate &validFrom, const StoredBody &body, bool deleted)
{
    // A deleted row gets SMAZANO 1 and PLATNOSTDO one year after validFrom. A live row gets a null
    // QDate variant, so PLATNOSTDO stays empty.
    run(m_doc, {id, fileName, title, adminId, deleted ? 1 : 0, validFrom,
                deleted ? QVariant(validFrom.addYears(1)) : QVariant(QMetaType::fromType<QDate>()), body.body,
                body.plainText});
}

void CorpusWriter::addNode(int id, int parent, int position, int docId, const QString &caption)
{
    run(m_node, {id, parent, position, docId, caption});
}

void CorpusWriter::addHistory(int docId, const QDate &date, int update, const QString &description)
{
    // The description goes through makeBody as one paragraph, so POPISRTF and POPISTEXT hold the
    // same two forms as a document body.
    const StoredBody body = makeBody({{BodyBlock::Paragraph, description, {}}});
    run(m_history, {docId, date, update, body.body, body.plainText});
}

void CorpusWriter::setLastUpdate(int number)
{
    DbQuery q(m_system);
    q.setSql("UPDATE LASTUPDATE SET VERZE = :P1");
    run(q, {number});
}

void CorpusWriter::setBody(int docId, const StoredBody &body)
{
    DbQuery q(m_system);
    // An UPDATE only changes rows that already exist; a docId with no row changes nothing.
    q.setSql("UPDATE DOKUMENTY SET RTF = :P1, PLAINTEXT = :P2 WHERE IDDOKUMENTY = :P3");
    run(q, {body.body, body.plainText, docId});
}

void CorpusWriter::renameDocument(int docId, const QString &fileName, const QString &title)
{
    DbQuery q(m_system);
    q.setSql("UPDATE DOKUMENTY SET FILENAME = :P1, NAZEV = :P2 WHERE IDDOKUMENTY = :P3");
    run(q, {fileName, title, docId});
}

void CorpusWriter::addAccount(int id, const QString &userName, const QString &password, const QString &first,
                              const QString &last)
{
    DbQuery q(m_user);
    q.setSql("INSERT INTO SPRAVCI (IDSPRAVCI, USERNAME, USERPASS, JMENO, PRIJMENI) VALUES (:P1, :P2, :P3, :P4, :P5)");
    run(q, {id, userName, password, first, last});
}

void CorpusWriter::addUserDocument(int id, const QString &fileName, const QString &title, int ownerId,
                                   const StoredBody &body, bool isPublic, bool readOnly)
{
    // PLATNOSTOD is the day the tool runs, so user documents differ between runs. VEREJNE gets a
    // row only for public documents.
    run(m_userDoc, {id, fileName, title, ownerId, QDate::currentDate(), body.body, body.plainText});
    if (isPublic)
        run(m_public, {id, readOnly ? 1 : 0});
}

void CorpusWriter::finish(int maxDocId, int maxNodeId, int maxAdminId, int maxUserDocId, int maxAccountId)
{
    auto restart = [](DbConnection &db, const char *gen, int value) {
        DbQuery q(db);
        q.setSql(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QLatin1String(gen)).arg(value));
        q.exec();
    };
    // The statements are closed before the commits, and the generators are restarted only after
    // both commits.
    m_doc.close();
    m_node.close();
    m_history.close();
    m_userDoc.close();
    m_public.close();
    m_systemTransaction.commit();
    m_userTransaction.commit();
    // Each generator gets the value the caller passes, one past the highest id written.
    restart(m_system, "GEN_DOKUMENTY_ID", maxDocId);
    restart(m_system, "GEN_STROM_ID", maxNodeId);
    restart(m_system, "GEN_SPRAVCI_ID", maxAdminId);
    restart(m_user, "GEN_DOKUMENTY_ID", maxUserDocId);
    restart(m_user, "GEN_SPRAVCI_ID", maxAccountId);
}

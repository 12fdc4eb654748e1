#pragma once

#include "platform/Db.h"
#include "platform/Dialogs.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TVelmarData;

// A private folder for one test: copies of the template databases, a
// connection settings file and the data folder. Created per test case.
class TestEnv {
public:
    enum class Corpus { Empty, Demo };

    explicit TestEnv(Corpus corpus = Corpus::Empty);
    ~TestEnv();

    QString folder() const;        // with a trailing "/"; the "program folder" of the test
    QString databaseFolder() const; // with a trailing "/"
    QString dataFolder() const;     // with a trailing "/"
    QString settingsFile() const;   // the executable-named .ini in folder()

    // Writes [DB] for the embedded engine (or the test server when
    // VELMAR_TEST_SERVER is set and server is true).
    void writeSettings(bool server = false);
    // Opens a data module on the copies; the caller owns it.
    std::unique_ptr<TVelmarData> connect(bool server = false);
    // The same through the server at Host ("host/port") with SYSDBA's Password.
    std::unique_ptr<TVelmarData> connectTo(const QString &host, const QString &password);

    // Messages shown through the dialog seam since the environment was made
    // (every box is answered with its first button: Ok or Yes).
    static QStringList &shownMessages();
    static QList<Dialogs::Kind> &shownKinds();

    static QString templates();
    static bool serverAvailable(); // VELMAR_TEST_SERVER names a running server
    // Rows of a data-driven test: "embedded", and "server" when one is available
    // (a bool column "server").
    static void addRouteRows();
    static QString serverHost();
    static QString serverPassword();

private:
    void writeSettingsFor(const QString &host, const QString &password);

    QTemporaryDir m_dir;
};

// Runs one statement on a connection (fixtures).
void execSql(const DbConnection &connection, const QString &sql);
int queryInt(const DbConnection &connection, const QString &sql);

// Start-up of the main window with long favourites and history lists:
//   bench-startup DB_FOLDER
// DB_FOLDER holds MAINDATA.FDB and USERDATA.FDB; set FIREBIRD_LOCK. Each case
// runs in a child process with a home of its own; prints one line per case,
// the empty lists first as the reference.
#include "app/ProgramSession.h"
#include "mainwindow/MainUnit.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/VelmarApplication.h"
#include "store/Data.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool writeList(const QString &path, int entries)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&f);
    for (int i = 0; i < entries; ++i)
        out << "[Item" << i << "]\r\nName=Dokument " << i << ".rtf\r\nID=" << i + 1
            << "\r\nTyp=0\r\nDatabase=System\r\n\r\n";
    return out.status() == QTextStream::Ok;
}

// The child: one start-up in this process, timed from the session's start to
// the end of the window's start-up, then the close that writes the lists.
int runCase(const QString &dbFolder)
{
    Dialogs::setAnswerer([](const Dialogs::Request &r) {
        QTextStream(stderr) << "message: " << r.caption << ": " << r.text << '\n';
        return Dialogs::Answer::Ok;
    });
    const QString settings = TVelmarData::SettingsFileName(ExecutableFolder());
    {
        TIniFile ini(settings);
        ini.WriteString("DB", "Server", QString());
        ini.WriteString("DB", "Database", QDir(dbFolder).absolutePath() + '/');
        ini.WriteString("DB", "Login", "SYSDBA");
    }
    QElapsedTimer t;
    t.start();
    ProgramSession session;
    if (!session.showAndWaitForStartup())
        return 1;
    const qint64 startup = t.elapsed();
    // The lists' own share, loaded once more on their own.
    HeartList->ClearAllItems();
    HistoryList->ClearAllItems();
    t.restart();
    session.form().LoadOptionsAndLists();
    const qint64 lists = t.elapsed();
    t.restart();
    session.form().close();
    QTextStream(stdout) << "startup_ms=" << startup << " lists_load_ms=" << lists << " close_ms=" << t.elapsed()
                        << " history=" << HistoryList->Count() << " favourites=" << HeartList->Count() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool child = argc > 2 && QByteArray(argv[1]) == "--case";
    VelmarApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (child)
        return runCase(args[2]);
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench-startup DB_FOLDER\n";
        return 2;
    }
    struct Case {
        const char *name;
        int history;
        int favourites;
    };
    const Case cases[] = {{"startup_empty_lists", 0, 0},
                          {"startup_history_20000", 20000, 0},
                          {"startup_history_20000_favourites_100000", 20000, 100000}};
    // Every case copies the databases: the program holds them while it runs.
    for (const Case &c : cases) {
        QTemporaryDir home;
        const QString data = home.filePath("Documents/VEL-MAR/");
        QDir().mkpath(data);
        QDir().mkpath(home.filePath("db"));
        for (const char *name : {"MAINDATA.FDB", "USERDATA.FDB", "update.fdb"})
            QFile::copy(QDir(args[1]).filePath(name), home.filePath(QStringLiteral("db/") + name));
        TIniFile(data + "Option.ini").WriteInteger("Option", "Max History Count", c.history);
        if (!writeList(data + "HistoryList.ini", c.history) || !writeList(data + "HeartList.ini", c.favourites))
            return 1;
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), {"--case", home.filePath("db")});
        if (!run.waitForFinished(600000) || run.exitCode() != 0) {
            QTextStream(stderr) << c.name << ": the start-up failed\n";
            return 1;
        }
        QTextStream(stdout) << c.name << ' ' << QString::fromUtf8(run.readAllStandardOutput()).trimmed() << Qt::endl;
    }
    QFile::remove(TVelmarData::SettingsFileName(ExecutableFolder())); // the children's settings
    return 0;
}

// Many workstations on one Firebird server:
//   bench-load CORPUS_FOLDER [--seconds S] [--clients 1,8,32,64] [--only open|list_fill|whole_list_end|whole_list_sort|save|tree_move]
// Copies MAINDATA.FDB and USERDATA.FDB of the corpus (tools/create-databases.sh
// and velmar-corpus --large N) into a temporary folder, starts a Firebird
// server of its own on a free loopback port over that copy, and for each
// number of clients starts that many processes of itself. Each runs the
// program's own store code for S seconds in the mix 65 % opens, 15 % shared
// list fills, 5 % whole-list operations (3 % Ctrl+End on a fresh list: the
// list counted and its last page read, backwards where the database has the
// list's order indexes; 2 % a header click by name on a fresh list: counted
// and its first rows read in that order, or, without the indexes, every row
// read and sorted), 10 % saves, 5 % tree moves. Prints
// operations per second and p50/p95/p99 per operation (and of the two
// whole-list operations together), one line per figure, with the targets and
// the machine's load. --only runs one operation of the mix instead, to look at it alone.
#include "filters/DocListQuery.h"
#include "filters/FilterUnit.h"
#include "lang/LangMessages.h"
#include "mainwindow/DocListModel.h"
#include "mainwindow/DocListRows.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/DocumentSaver.h"
#include "mainwindow/LoadedDocument.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVDocument.h"
#include "store/Data.h"
#include "store/DocumentRows.h"
#include "store/TreeEdit.h"
#include "store/TreePaths.h"
#include "tests/support/PrivateServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The operations of the mix, with their share in percent.
struct Operation {
    char code;
    const char *name;
    int percent;
};
constexpr Operation kMix[] = {{'o', "open", 65},
                              {'l', "list_fill", 15},
                              {'e', "whole_list_end", 3},
                              {'w', "whole_list_sort", 2},
                              {'s', "save", 10},
                              {'m', "tree_move", 5}};

char pickOperation(QRandomGenerator &random)
{
    int r = random.bounded(100);
    for (const Operation &op : kMix) {
        if (r < op.percent)
            return op.code;
        r -= op.percent;
    }
    return kMix[0].code;
}

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// ---------------------------------------------------------------- one workstation

class Workstation {
public:
    Workstation(TVelmarData &data, quint32 seed) : m_data(data), m_random(seed), m_saver(data, 1, -1)
    {
        m_saver.setOverwriteQuestion([] { return true; }); // another workstation's save is overwritten
    }

    // What the workstation knows before it starts: the list and the top of the tree.
    void Prepare()
    {
        for (const TDocListRow &row : DocListRows::ReadShared(m_data.ZConnection1, m_all, QString(), 2)->ReadAll())
            m_documents.append(row.DocID);
        for (const TreeChildRow &row : ReadTreeChildren(m_data.ZConnection1, 0))
            m_roots.append(row.IDSTROM);
    }

    // Runs one operation of the kind; the time of the operation itself in microseconds.
    qint64 Run(char code)
    {
        switch (code) {
        case 'o': return open();
        case 'l': return fillList();
        case 'e': return listEnd();
        case 'w': return wholeList();
        case 's': return save();
        default: return moveInTree();
        }
    }

private:
    int anyDocument() { return m_documents.value(m_random.bounded(std::max<int>(1, int(m_documents.size())))); }

    // What opening a document from the list reads: its statements and its paths in the tree.
    qint64 open()
    {
        const int id = anyDocument();
        QElapsedTimer t;
        t.start();
        const LoadedDocument loaded = LoadedDocument::Read(m_data.ZConnection1, id, false, -1);
        TDocInfo_ info;
        loaded.ApplyTo(info, id, QStringLiteral("System"), false);
        return t.nsecsElapsed() / 1000;
    }

    qint64 fillList()
    {
        QElapsedTimer t;
        t.start();
        // What a fill reads: the first rows; the list reads more as it scrolls.
        const QList<TDocListRow> rows =
            DocListRows::ReadShared(m_data.ZConnection1, m_all, QString(), 2)->Read(TDocListModel::FirstRows(-1));
        Q_UNUSED(rows);
        return t.nsecsElapsed() / 1000;
    }

    // The list of every document with its first rows read, as a fill leaves it.
    std::unique_ptr<TDocListModel> freshList()
    {
        auto list = std::make_unique<TDocListModel>();
        list->SetColumns({QStringLiteral("Name"), QStringLiteral("Size")});
        list->Fill(DocListRows::ReadShared(m_data.ZConnection1, m_all, QString(), 2));
        return list;
    }

    // Ctrl+End on a fresh list: the list counted, then its last page read.
    qint64 listEnd()
    {
        QElapsedTimer t;
        t.start();
        const std::unique_ptr<TDocListModel> list = freshList();
        auto count = std::make_shared<TDocListCount>();
        list->ExpectRows(count);
        count->Rows = DocListRows::Count(m_data.ZConnection1, DocListQuery::SharedCount(m_all, QString()));
        list->CountArrived(count.get());
        list->FetchEnd();
        if (!list->Known(list->rowCount() - 1))
            throw std::runtime_error("the last row was not read");
        return t.nsecsElapsed() / 1000;
    }

    // A header click by name on a fresh list: the list counted and read
    // anew in that order where the database gives it, else every row read
    // and sorted.
    qint64 wholeList()
    {
        QElapsedTimer t;
        t.start();
        const std::unique_ptr<TDocListModel> list = freshList();
        if (std::unique_ptr<TDocListCursor> sorted =
                DocListRows::ReadSharedSorted(m_data.ZConnection1, m_all, QString(), 2, 0, true)) {
            auto count = std::make_shared<TDocListCount>();
            count->Rows = DocListRows::Count(m_data.ZConnection1, DocListQuery::SharedCount(m_all, QString()));
            count->Done = true;
            list->Fill(std::move(sorted));
            list->ExpectRows(count);
            if (list->RowsRead() == 0 || list->rowCount() != count->Rows)
                throw std::runtime_error("the sorted list was not read");
        } else {
            list->FetchAll();
            list->Sort(0, true);
        }
        return t.nsecsElapsed() / 1000;
    }

    // A document opened a moment ago is saved again in place, as a full-rights user saves it.
    qint64 save()
    {
        const int id = anyDocument();
        const LoadedDocument loaded = LoadedDocument::Read(m_data.ZConnection1, id, false, -1);
        TDocInfo_ info;
        loaded.ApplyTo(info, id, QStringLiteral("System"), false);
        RVDocument doc;
        RVBodyFormat::load(loaded.body.RTF, doc);
        const QString plain = doc.plainText();
        QElapsedTimer t;
        t.start();
        m_saver.Save(info, QStringLiteral("System"), loaded.body.RTF, plain, QDate::currentDate());
        return t.nsecsElapsed() / 1000;
    }

    // The tree editor's moves: the last child of a folder into the one above
    // it, or, where a folder's first child holds rows, its first row out again.
    qint64 moveInTree()
    {
        const int root = m_roots.value(m_random.bounded(std::max<int>(1, int(m_roots.size()))));
        const QList<TreeChildRow> folders = ReadTreeChildren(m_data.ZConnection1, root);
        if (folders.isEmpty())
            return 0;
        const int folder = folders[m_random.bounded(int(folders.size()))].IDSTROM;
        const QList<TreeChildRow> rows = ReadTreeChildren(m_data.ZConnection1, folder);
        if (rows.isEmpty())
            return 0;
        const QList<TreeChildRow> inFirst = ReadTreeChildren(m_data.ZConnection1, rows.first().IDSTROM);
        QElapsedTimer t;
        t.start();
        if (!inFirst.isEmpty())
            MoveTreeItemOut(inFirst.first().IDSTROM, rows.first().IDSTROM, folder);
        else if (rows.size() >= 2)
            MoveTreeItemIn(rows.last().IDSTROM, folder, rows[rows.size() - 2].IDSTROM);
        return t.nsecsElapsed() / 1000;
    }

    TVelmarData &m_data;
    QRandomGenerator m_random;
    TDocumentSaver m_saver;
    TFilter m_all; // no filter: every document
    QList<int> m_documents;
    QList<int> m_roots;
};

// Connects, says "ready", waits for "go", runs the mix for the given time and
// prints one line per operation: code, microseconds, 1 when it failed.
int runWorker(const QString &folder, int seconds, quint32 seed, char only)
{
    Dialogs::setAnswerer([](const Dialogs::Request &r) {
        QTextStream(stderr) << "message: " << r.text << '\n';
        return Dialogs::Answer::Ok;
    });
    Lang_EngUS_Initialization(); // a tree move another workstation got in first says so in words
    TVelmarData data;
    VelmarData = &data;
    if (!data.LoadDataLogin(folder)) {
        QTextStream(stderr) << "cannot connect: " << data.LastConnectError() << '\n';
        return 1;
    }
    Workstation station(data, seed);
    station.Prepare();
    out() << "ready" << Qt::endl;
    QTextStream in(stdin);
    if (in.readLine() != QLatin1String("go"))
        return 1;
    QRandomGenerator random(seed ^ 0x5eed);
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    while (clock.elapsed() < seconds * 1000LL) {
        const char code = only ? only : pickOperation(random);
        QElapsedTimer t;
        t.start();
        try {
            lines << QStringLiteral("%1 %2 0").arg(code).arg(station.Run(code));
        } catch (const std::exception &e) {
            lines << QStringLiteral("%1 %2 1").arg(code).arg(t.nsecsElapsed() / 1000);
            QTextStream(stderr) << code << ": " << e.what() << '\n';
        }
    }
    for (const QString &line : std::as_const(lines))
        out() << line << '\n';
    out().flush();
    VelmarData = nullptr;
    return 0;
}

// ---------------------------------------------------------------- the coordinator

// The machine's load averages over 1, 5 and 15 minutes.
QString machineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readLine()).section(' ', 0, 2);
}

double percentile(std::vector<qint64> &us, double p)
{
    if (us.empty())
        return 0;
    std::sort(us.begin(), us.end());
    const size_t i = std::min(us.size() - 1, static_cast<size_t>(p * double(us.size() - 1) + 0.5));
    return double(us[i]) / 1000.0;
}

// Starts the clients, lets them go together and reports what they did.
bool runClients(const QString &program, const QString &folder, int clients, int seconds, const QString &only)
{
    std::vector<std::unique_ptr<QProcess>> workers;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int i = 0; i < clients; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--worker"), folder, QString::number(seconds),
                         QString::number(1000 + clients * 100 + i)};
        if (!only.isEmpty())
            args << only;
        p->start(program, args);
        workers.push_back(std::move(p));
    }
    for (auto &p : workers) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(120000)) {
                QTextStream(stderr) << "a client did not get ready\n";
                return false;
            }
        if (p->readLine().trimmed() != "ready")
            return false;
    }
    const QString loadBefore = machineLoad();
    QElapsedTimer wall;
    wall.start();
    for (auto &p : workers) {
        p->write("go\n");
        p->waitForBytesWritten(1000); // at once, not when this process next waits for that client
    }
    std::map<char, std::vector<qint64>> times;
    int failed = 0;
    for (auto &p : workers) {
        p->waitForFinished(seconds * 1000 + 300000);
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 3 || f[0].size() != 1)
                continue;
            if (f[2] == "1")
                ++failed;
            else
                times[f[0][0]].push_back(f[1].toLongLong());
        }
    }
    const qint64 wallMs = wall.elapsed();
    const QString loadAfter = machineLoad();
    const double elapsed = seconds; // every client stops starting operations after that time
    size_t done = 0;
    for (const auto &entry : times)
        done += entry.second.size();
    out() << QStringLiteral("load_throughput clients=%1 seconds=%2 wall_s=%3 ops=%4 failed=%5 ops_per_s=%6 "
                            "target_at_32=300 machine_load_before=\"%7\" machine_load_after=\"%8\"")
                 .arg(clients)
                 .arg(elapsed, 0, 'f', 1)
                 .arg(wallMs / 1000.0, 0, 'f', 1)
                 .arg(done)
                 .arg(failed)
                 .arg(double(done) / elapsed, 0, 'f', 1)
                 .arg(loadBefore, loadAfter)
          << Qt::endl;
    const auto report = [clients](const char *name, std::vector<qint64> us, const char *target) {
        out() << QStringLiteral("load_%1 clients=%2 count=%3 p50_ms=%4 p95_ms=%5 p99_ms=%6%7")
                     .arg(QLatin1String(name))
                     .arg(clients)
                     .arg(us.size())
                     .arg(percentile(us, 0.50), 0, 'f', 1)
                     .arg(percentile(us, 0.95), 0, 'f', 1)
                     .arg(percentile(us, 0.99), 0, 'f', 1)
                     .arg(QLatin1String(target))
              << Qt::endl;
    };
    for (const Operation &op : kMix)
        report(op.name, times[op.code],
               op.code == 'o' ? " target_p95_ms_at_32=50" : op.code == 'l' ? " target_p95_ms_at_32=500" : "");
    // The whole-list operations together, as users mix them.
    std::vector<qint64> whole = times['e'];
    whole.insert(whole.end(), times['w'].begin(), times['w'].end());
    report("whole_list", whole, " target_p95_ms_at_32=500");
    return true;
}

int runCoordinator(const QStringList &args)
{
    QString corpus;
    int seconds = 10;
    QList<int> clientCounts{1, 8, 32, 64};
    QString only; // the code of one operation of the mix, to look at it alone
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--only") && i + 1 < args.size()) {
            for (const Operation &op : kMix)
                if (args[i + 1] == QLatin1String(op.name))
                    only = QChar::fromLatin1(op.code);
            ++i;
        } else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--clients") && i + 1 < args.size()) {
            clientCounts.clear();
            for (const QString &n : args[++i].split(','))
                clientCounts.append(std::max(1, n.toInt()));
        } else
            corpus = args[i];
    }
    if (corpus.isEmpty()) {
        QTextStream(stderr)
            << "usage: bench-load CORPUS_FOLDER [--seconds S] [--clients 1,8,32,64] "
               "[--only open|list_fill|whole_list_end|whole_list_sort|save|tree_move]\n";
        return 2;
    }
    QTemporaryDir copy;
    const QString folder = copy.path() + '/';
    for (const char *file : {"MAINDATA.FDB", "USERDATA.FDB"})
        if (!QFile::copy(QDir(corpus).filePath(QLatin1String(file)), folder + QLatin1String(file))) {
            QTextStream(stderr) << "cannot copy " << file << " from " << corpus << '\n';
            return 1;
        }
    PrivateServer server;
    if (!server.start()) {
        QTextStream(stderr) << "no server: " << server.error() << '\n';
        return 1;
    }
    {
        TIniFile ini(TVelmarData::SettingsFileName(folder));
        ini.WriteString("DB", "Server", server.host());
        ini.WriteString("DB", "Database", folder);
        ini.WriteString("DB", "Login", PrivateServer::user());
        ini.WriteString("DB", "Pass", PrivateServer::password());
    }
    out() << "load_server host=" << server.host() << " corpus=" << corpus << " seconds=" << seconds << Qt::endl;
    for (int clients : clientCounts)
        if (!runClients(QCoreApplication::applicationFilePath(), folder, clients, seconds, only))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && QByteArray(argv[1]) == "--worker") {
        QGuiApplication app(argc, argv); // the body's plain text needs fonts
        return runWorker(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toUInt(),
                         argc >= 6 ? argv[5][0] : 0);
    }
    QCoreApplication app(argc, argv);
    return runCoordinator(app.arguments());
}

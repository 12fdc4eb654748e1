// Opening the main window on a corpus until its tree is shown, and loading
// documents into the paged view.
//   bench-mainwindow DBFOLDER    (databases made by tools/create-databases.sh + velmar-corpus --large)
#include "app/ProgramSession.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/MainUnit.h"
#include "platform/IniFile.h"
#include "platform/VelmarApplication.h"
#include "store/Data.h"
#include "store/TreePlaces.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {
// Times the main window on a document database folder and prints one result line per measurement:
// startup until the tree is painted, thirty document loads, the tree following the shown document,
// the expansion of the first folder and a name search. A settings file next to the executable
// names the folder with an empty server entry; it is written before the session starts and removed
// at the end. One ProgramSession supplies both the form and its data connection, so every timed
// step runs on the window's thread against the connection the window itself uses. queryIntFor
// returns the highest document id, which sets the range of ids the loops pick from.
int queryIntFor(TVelmarData &data)
{
    DbQuery q(data.ZConnection1);
    q.setSql("select max(IDDOKUMENTY) as N from DOKUMENTY");
    q.open();
    return q.asInt("N");
}
} // namespace

int main(int argc, char **argv)
{
    VelmarApplication app(argc, argv);
    QTextStream out(stdout);
    if (app.arguments().size() < 2) {
        QTextStream(stderr) << "usage: bench-mainwindow DBFOLDER\n";
        return 2;
    }
    QString folder = app.arguments().at(1);
    if (!folder.endsWith('/'))
        folder += '/';
    // Qt's test mode sends standard locations to test folders, so the run leaves the user's own
    // settings and data untouched.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dataDir;
    const QString settings = TVelmarData::SettingsFileName(ExecutableFolder());
    // A settings file left behind by an earlier run is removed, so only the entries written below
    // are read.
    QFile::remove(settings);
    {
        TIniFile ini(settings);
        ini.WriteString("DB", "Server", "");
        ini.WriteString("DB", "Database", folder);
    }
    int documents = 0;
    {
        QElapsedTimer timer;
        timer.start();
        ProgramSession session;
        // The data folder points into the temporary directory and is set before the window starts.
        DataFolder = dataDir.path() + '/';
        TForm1 &form = session.form();
        TVelmarData &data = session.data();
        form.resize(1300, 850);
        if (!session.showAndWaitForStartup())
            return 1;
        app.processEvents(); // the first paint of the tree
        out << "window_start_tree_shown roots=" << form.VirtualStringTree1->treeModel()->rowCount()
            << " ms=" << timer.elapsed() << Qt::endl;

        documents = queryIntFor(data);
        QList<qint64> times;
        for (int i = 0; i < 30; ++i) {
            // The stride of 331 spreads the ids over the table: with 10000 documents, i = 2 gives
            // id 663. When the highest id is below 1, the divisor is 1 and every id is 1.
            const int id = 1 + (i * 331) % std::max(1, documents);
            timer.restart();
            form.LoadFromDatabase("System", id, -1, QString(), 0, false);
            app.processEvents();
            times.append(timer.elapsed());
        }
        std::sort(times.begin(), times.end());
        // With 30 sorted timings, index 15 is the upper of the two middle values.
        out << "document_load docs=" << times.size() << " median_ms=" << times[times.size() / 2]
            << " max_ms=" << times.last() << Qt::endl;

        // The tree follows the document on screen: the lookup of its node after
        // each document change, on the window's thread. Reference: the one
        // indexed statement that finds the document's rows.
        {
            QList<qint64> follow, reference, statements, levels;
            int missed = 0; // documents whose node was not found
            for (int i = 0; i < 30; ++i) {
                const int id = 1 + (i * 7919) % std::max(1, documents);
                form.LoadFromDatabase("System", id, -1, QString(), 0, false);
                // No node selected: the lookup starts from nothing, as after a link.
                form.VirtualStringTree1->setCurrentIndex(QModelIndex());
                form.ShownStromId = -1;
                timer.restart();
                form.FollowShownDocument();
                follow.append(timer.nsecsElapsed() / 1000);
                // A document counts as not found when the follow leaves no current node.
                if (!form.VirtualStringTree1->currentIndex().isValid())
                    ++missed;
                // The same lookup in its parts: the statements, then the tree model's levels.
                {
                    form.VirtualStringTree1->setCurrentIndex(QModelIndex());
                    // Collapsing the tree makes the level walk start from the same state as the
                    // follow did.
                    form.VirtualStringTree1->collapseAll();
                    timer.restart();
                    TTreePlaces places(data.ZConnection1);
                    const QList<int> rows = places.RowsOfDocument(id);
                    places.Load(rows);
                    QList<QList<int>> paths;
                    for (int row : rows)
                        paths.append(places.WayOf(row));
                    statements.append(timer.nsecsElapsed() / 1000);
                    timer.restart();
                    for (int k = 0; k < rows.size(); ++k)
                        if (TForm1::NodeAtPlace(*form.VirtualStringTree1->treeModel(), paths[k], rows[k], {}).isValid())
                            break;
                    levels.append(timer.nsecsElapsed() / 1000);
                }
                timer.restart();
                DbQuery q(data.ZConnection1);
                q.setSql("select IDSTROM from STROM where IDDOKUMENTY=:D").bind("D", id);
                q.open();
                // Every row is fetched, so the reference times reading the rows as well as opening
                // the statement.
                while (!q.eof())
                    q.next();
                reference.append(timer.nsecsElapsed() / 1000);
            }
            std::sort(follow.begin(), follow.end());
            std::sort(reference.begin(), reference.end());
            // The samples are in microseconds, so dividing by 1000 gives fractional milliseconds.
            // Index 15 is the median because each list holds exactly 30 samples.
            out << "tree_follow_shown_document docs=" << documents << " not_found=" << missed << " median_ms=" << follow[15] / 1000.0
                << " max_ms=" << follow.last() / 1000.0 << " reference_one_statement_median_ms=" << reference[15] / 1000.0
                << Qt::endl;
            std::sort(statements.begin(), statements.end());
            std::sort(levels.begin(), levels.end());
            out << "tree_follow_parts statements_median_ms=" << statements[15] / 1000.0
                << " statements_max_ms=" << statements.last() / 1000.0 << " model_levels_median_ms=" << levels[15] / 1000.0
                << " model_levels_max_ms=" << levels.last() / 1000.0 << Qt::endl;
        }

        timer.restart();
        // The first root of the tree; the expansion time includes the paint run by processEvents.
        const QModelIndex firstFolder = form.VirtualStringTree1->treeModel()->index(0, 0);
        form.VirtualStringTree1->expand(firstFolder);
        app.processEvents();
        out << "tree_expand_folder children=" << form.VirtualStringTree1->treeModel()->rowCount(firstFolder)
            << " ms=" << timer.elapsed() << Qt::endl;
        // A name search without a focused node walks the tree from its first root.
        form.VirtualStringTree1->setCurrentIndex(QModelIndex());
        timer.restart();
        // The reported number is how many rows the search left selected, so a miss shows as 0.
        form.FindDocInTree(form.VirtualStringTree1, QStringLiteral("Dokument 9999"));
        out << "tree_search_deep_name selected="
            << form.VirtualStringTree1->selectionModel()->selectedRows().size() << " ms=" << timer.elapsed()
            << Qt::endl;
        form.close();
    }
    QFile::remove(settings);
    return 0;
}

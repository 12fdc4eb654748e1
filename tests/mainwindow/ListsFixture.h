#pragma once

// A main window whose filter registries are fresh and refresh its lists, as
// after the program's first localization; helpers that put documents with
// known bodies into either database.
#include "filters/FilterByActUnit.h"
#include "filters/FilterBySizeUnit.h"
#include "filters/FilterUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "filters/filter_ByFilemanagerUnit.h"
#include "filters/Filters.h"
#include "mainwindow/DocListView.h"
#include "platform/Db.h"
#include "platform/richview/RVDocument.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>

class ListsFixture : public MainWindowFixture {
public:
    explicit ListsFixture(TestEnv::Corpus corpus = TestEnv::Corpus::Demo) : MainWindowFixture(corpus)
    {
        Filters_Finalization();
        FilterUnit_Finalization();
        FilterUnit_Initialization();
        Filters_Initialization();
        form->SetFilterRefreshCallbacks();
        form->Lokalize();
    }
    ~ListsFixture()
    {
        DocFilter->fRefresh = nullptr;
        UserDocFilter->fRefresh = nullptr;
        DocFilter->RebuildStrList();
        UserDocFilter->RebuildStrList();
    }

    // A body of one paragraph per text.
    static RVDocument body(const QStringList &paragraphs)
    {
        RVDocument doc;
        for (const QString &p : paragraphs)
            doc.addText(p, 0, 0);
        return doc;
    }
    static void insertDocument(const DbConnection &connection, int id, const QString &fileName,
                               const QString &nazev, const RVDocument &doc, bool deleted = false, int owner = 0)
    {
        DbQuery q(connection);
        q.add("insert into Dokumenty (IdDokumenty, FileName, Nazev, IdSpravci, Smazano, Rtf, PlainText)");
        q.add("values (:ID, :FILENAME, :NAZEV, :OWNER, :DELETED, :RTF, :PLAIN)");
        q.bind("ID", id).bindText("FILENAME", fileName).bindText("NAZEV", nazev).bind("OWNER", owner);
        q.bind("DELETED", deleted ? 1 : 0).bindBlob("RTF", doc.saveBody()).bindText("PLAIN", doc.plainText());
        q.exec();
    }
    // Applies one filter of a registry without its dialog.
    // From a read on a worker: presses Esc in the window and returns once the
    // window has taken it, so the read goes on only after the Esc.
    static void escInTheWindowAndWait(QWidget *window, std::atomic<bool> &taken)
    {
        QMetaObject::invokeMethod(
            window,
            [window, &taken] {
                QTest::keyClick(window, Qt::Key_Escape);
                taken = true;
            },
            Qt::QueuedConnection);
        QElapsedTimer clock;
        clock.start();
        while (!taken && clock.elapsed() < 10000)
            QThread::msleep(1);
    }

    static void applyFilter(TFilter &registry, int id)
    {
        TFilterItem *filter = registry.GetFilterItemByID(id);
        QVERIFY(filter);
        switch (id) {
        case 1: static_cast<TFilterByActNum *>(filter)->Apply(3); break;
        case 2: static_cast<TFilterByWord *>(filter)->Apply("povinnost", {}, nullptr); break;
        case 3: static_cast<TFilterBySize *>(filter)->Apply(TSizeComparison::AtLeast, 5000); break;
        case 6: static_cast<TFilterManager *>(filter)->Apply({2}); break;
        default: filter->GetFilter(nullptr); break;
        }
    }
    // Every row of a list, read to the end.
    static int rowCount(const TDocListView *list)
    {
        list->Rows().FetchAll();
        return list->Rows().rowCount();
    }
    static QList<int> listedIds(const TDocListView *list)
    {
        QList<int> ids;
        for (int i = 0; i < rowCount(list); ++i)
            ids.append(list->Rows().DocID(i));
        return ids;
    }
    static QStringList captions(const TDocListView *list, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < rowCount(list); ++i)
            out.append(text(list, i, column));
        return out;
    }
    // The text a row shows in a column, as the view gets it.
    static QString text(const TDocListView *list, int row, int column)
    {
        return list->model()->index(row, column).data().toString();
    }
    static QString textOf(const TDocListView *list, int docID, int column)
    {
        return text(list, int(listedIds(list).indexOf(docID)), column);
    }
};

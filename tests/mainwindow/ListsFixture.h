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
#include "platform/Db.h"
#include "platform/richview/RVDocument.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QTest>
#include <QTreeWidget>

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
    static QList<int> listedIds(const QTreeWidget *list)
    {
        QList<int> ids;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            ids.append(TForm1::ListItemDocID(list->topLevelItem(i)));
        return ids;
    }
    static QStringList captions(const QTreeWidget *list, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.append(list->topLevelItem(i)->text(column));
        return out;
    }
};

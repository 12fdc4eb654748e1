// The two filter registries: start-up state, localization, duplicates, the
// hand-over of the refresh callback and the fragments each application leaves.
#include "filters/FilterAllDelDocuments.h"
#include "filters/FilterAllDocuments.h"
#include "filters/FilterByActUnit.h"
#include "filters/FilterBySizeUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "filters/filter_ByFilemanagerUnit.h"
#include "tests/filters/FilterTestSupport.h"

#include <QTest>

#include <memory>

namespace {
// Reads the filter ids in the order of the names list fStrList, not fList.
QList<int> ids(const TFilter &registry)
{
    QList<int> out;
    for (const TFilterLine &line : registry.fStrList)
        out.append(line.Filter->fID);
    return out;
}

// Any name other than "DocFilter" gives the user registry.
TFilter *registryNamed(const QString &name) { return name == "DocFilter" ? DocFilter : UserDocFilter; }

// A filter of its own class, to register beside the real ones.
class TOtherFilter : public TFilterItem {};

using Application = std::function<void(TFilter &)>;
} // namespace

// Builds FilterUnits afresh for every test, so each test starts from the registries' start-up
// state with active filter 4 and no fragments.
class TstFilterRegistry : public QObject {
    Q_OBJECT

    std::unique_ptr<FilterUnits> units;

private Q_SLOTS:
    void init() { units = std::make_unique<FilterUnits>(); }
    void cleanup() { units.reset(); }

    // The shared registry holds six filters in the order 4, 6, 2, 1, 3, 5. The user registry has
    // no manager filter (6) and no update-number filter (1).
    void startUpState_data()
    {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QList<int>>("expectedIds");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::newRow("shared") << "DocFilter" << QList<int>{4, 6, 2, 1, 3, 5}
                                << QStringList{"All documents", "File manager", "Filter by word",
                                               "Filter by update number", "Filter by size", "All deleted documents"};
        QTest::newRow("user") << "UserDocFilter" << QList<int>{4, 2, 3, 5}
                              << QStringList{"All documents", "Filter by word", "Filter by size",
                                             "All deleted documents"};
    }
    // The registry's fID holds the id of the last registration, which is 5 for both registries.
    // Only the manager filter has rights 1. Every filter starts with its parent set, a refresh
    // callback and a click handler.
    void startUpState()
    {
        QFETCH(QString, registry);
        QFETCH(QList<int>, expectedIds);
        QFETCH(QStringList, expectedNames);
        const TFilter &r = *registryNamed(registry);
        QCOMPARE(ids(r), expectedIds);
        QCOMPARE(r.Names(), expectedNames);
        QCOMPARE(r.fList.size(), expectedIds.size());
        QVERIFY(r.fActiveFilter);
        QCOMPARE(r.fActiveFilter->fID, 4);
        QVERIFY(r.fJoinScript.isEmpty());
        QVERIFY(r.fAndScript.isEmpty());
        QVERIFY(r.fFindText.isEmpty());
        QVERIFY(!r.fShowResult && !r.fDiferentChar && !r.fCompleteWord && !r.fOnlyFirstRec && !r.fIndividualWord &&
                !r.fDownDirection);
        QCOMPARE(r.fID, 5); // the filter registered last
        for (const TFilterItem *item : r.fList) {
            QCOMPARE(item->fParent, &r);
            QVERIFY(item->fRefresh);
            QVERIFY(item->FOnClick);
            QCOMPARE(int(item->fRights), item->fID == 6 ? 1 : 0);
            QVERIFY(item->fNoTranslateDescription.isEmpty());
        }
    }

    // Each row's expected names are given in registration order, which is also the names list
    // order. The English names are exactly the strings the code holds.
    void languageChangeRenamesInRegistrationOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::newRow("Czech shared") << "Czech" << "DocFilter"
                                      << QStringList{"Všechny dokumenty", "Filtr podle správců",
                                                     "Filtr podle hledaného slova", "Filtr podle čísla aktualizace",
                                                     "Filtr podle velikosti", "Všechny smazané dokumenty"};
        QTest::newRow("Czech user") << "Czech" << "UserDocFilter"
                                    << QStringList{"Všechny dokumenty", "Filtr podle hledaného slova",
                                                   "Filtr podle velikosti", "Všechny smazané dokumenty"};
        QTest::newRow("English shared") << "English (US)" << "DocFilter"
                                        << QStringList{"All documents", "Filer by managers", "Filtr by word search",
                                                       "Filter by update number", "Filer by size",
                                                       "All deleted documents"};
    }
    // UpdateLang rebuilds the names list in the new language but leaves the active filter and the
    // condition alone. Applying filter 4 afterwards refreshes once and shows no message box.
    void languageChangeRenamesInRegistrationOrder()
    {
        QFETCH(QString, language);
        QFETCH(QString, registry);
        QFETCH(QStringList, expectedNames);
        ShownBoxes boxes;
        SetCurrentLanguage(language);
        TFilter &r = *registryNamed(registry);
        RefreshRecorder refresh(r);
        r.UpdateLang();
        QCOMPARE(r.Names(), expectedNames);
        // The names list still points at the filters, in the same order.
        for (int i = 0; i < r.fStrList.size(); ++i)
            QCOMPARE(r.fStrList[i].Filter, r.fList[i]);
        QCOMPARE(r.fActiveFilter->fID, 4);
        QVERIFY(r.fAndScript.isEmpty());
        // UpdateLang hands the registry's callback on again.
        r.fList.first()->GetFilter(nullptr);
        QCOMPARE(refresh.count(), 1);
        QVERIFY(boxes.requests.isEmpty());
    }

    // The word filter's description ends in ": " because no text has been searched yet.
    void descriptionsFollowTheLanguage()
    {
        SetCurrentLanguage("Czech");
        DocFilter->UpdateLang();
        QCOMPARE(DocFilter->GetFilterItemByID(6)->fDescription, QString("Filtr podle správců"));
        QCOMPARE(DocFilter->GetFilterItemByID(2)->fDescription, QString("Filtr podle hledaného slova: "));
        QCOMPARE(DocFilter->GetFilterItemByID(3)->fDescription, QString("Filtr podle velikosti dokumentu"));
        QCOMPARE(DocFilter->GetFilterItemByID(5)->fDescription, QString("Všechny smazané dokumenty"));
    }

    // A registration is rejected when either the id or the name matches a filter that is already
    // registered.
    void duplicateIsReportedAndNotListed_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("same id") << 4 << "Another" << "Filter: Another [ID:4] Is duplicated, not used";
        QTest::newRow("same name") << 9 << "Filter by size" << "Filter: Filter by size [ID:9] Is duplicated, not used";
    }
    // RegisterNewFilter returns nullptr and shows one message, and neither list nor the active
    // filter changes. The registry's fID still takes the rejected id.
    void duplicateIsReportedAndNotListed()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, message);
        ShownBoxes boxes;
        const QList<TFilterItem *> before = DocFilter->fList;
        const QStringList namesBefore = DocFilter->Names();
        QCOMPARE(RegisterNewFilter<TOtherFilter>(*DocFilter, id, 0, name, "d"), nullptr);
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(DocFilter->fList, before);
        QCOMPARE(DocFilter->Names(), namesBefore);
        QCOMPARE(DocFilter->fActiveFilter->fID, 4);
        QCOMPARE(DocFilter->fID, id);
    }

    // "filter by size" differs from "Filter by size" only in case, so it is registered without any
    // message and added at the end of the user registry's names.
    void nameComparisonIsCaseSensitive()
    {
        ShownBoxes boxes;
        TOtherFilter *item = RegisterNewFilter<TOtherFilter>(*UserDocFilter, 7, 0, "filter by size", "d");
        QVERIFY(item);
        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(UserDocFilter->Names().last(), QString("filter by size"));
        QCOMPARE(item->fParent, UserDocFilter);
    }

    // The user registry has no filters 1 and 6, and no registry has a filter 7, so those lookups
    // return nullptr.
    void filterByIdIsTheLastWithThatId_data()
    {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("found");
        for (int id : {1, 2, 3, 4, 5, 6})
            QTest::addRow("shared %d", id) << "DocFilter" << id << true;
        for (int id : {1, 2, 3, 4, 5, 6})
            QTest::addRow("user %d", id) << "UserDocFilter" << id << (id != 6 && id != 1);
        QTest::newRow("unknown") << "DocFilter" << 7 << false;
    }
    void filterByIdIsTheLastWithThatId()
    {
        QFETCH(QString, registry);
        QFETCH(int, id);
        QFETCH(bool, found);
        TFilterItem *item = registryNamed(registry)->GetFilterItemByID(id);
        QCOMPARE(item != nullptr, found);
        if (item)
            QCOMPARE(item->fID, id);
    }

    // Applying "All documents" after the deleted filter writes "d.smazano=0" rather than an empty
    // condition, and it empties the join. The registry's fID follows the filter last applied. Each
    // GetFilter passes its sender through to the refresh.
    void deletedThenAllLeavesNotDeletedCondition()
    {
        RefreshRecorder refresh(*DocFilter);
        QObject owner;
        DocFilter->GetFilterItemByID(5)->GetFilter(&owner);
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=1"));
        QCOMPARE(DocFilter->fActiveFilter->fID, 5);
        DocFilter->GetFilterItemByID(4)->GetFilter(&owner);
        QVERIFY(DocFilter->fJoinScript.isEmpty());
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0"));
        QCOMPARE(DocFilter->fActiveFilter->fID, 4);
        QCOMPARE(DocFilter->fID, 4);
        QCOMPARE(refresh.senders, (QList<QObject *>{&owner, &owner}));
    }

    // Each row applies a different filter after the update-number filter: through GetFilter for 4
    // and 5, and through Apply with fixed arguments for the others.
    void updateNumberJoinIsEmptiedByTheNextFilter_data()
    {
        QTest::addColumn<Application>("next");
        QTest::addColumn<int>("nextId");
        QTest::newRow("all") << Application([](TFilter &r) { r.GetFilterItemByID(4)->GetFilter(nullptr); }) << 4;
        QTest::newRow("deleted") << Application([](TFilter &r) { r.GetFilterItemByID(5)->GetFilter(nullptr); }) << 5;
        QTest::newRow("manager") << Application([](TFilter &r) {
            static_cast<TFilterManager *>(r.GetFilterItemByID(6))->Apply({1});
        }) << 6;
        QTest::newRow("word") << Application([](TFilter &r) {
            static_cast<TFilterByWord *>(r.GetFilterItemByID(2))->Apply("ab", {}, nullptr);
        }) << 2;
        QTest::newRow("size") << Application([](TFilter &r) {
            static_cast<TFilterBySize *>(r.GetFilterItemByID(3))->Apply(TSizeComparison::AtLeast, 10);
        }) << 3;
    }
    // Apply(5) sets both the Historie join and the numbered condition, and every following filter
    // must empty the join. Neither Apply takes a sender, so both refreshes report nullptr.
    void updateNumberJoinIsEmptiedByTheNextFilter()
    {
        QFETCH(Application, next);
        QFETCH(int, nextId);
        RefreshRecorder refresh(*DocFilter);
        auto *byUpdate = static_cast<TFilterByActNum *>(DocFilter->GetFilterItemByID(1));
        byUpdate->Apply(5);
        QCOMPARE(DocFilter->fJoinScript, QString("right join Historie on d.idDokumenty=Historie.idDokumenty"));
        QCOMPARE(DocFilter->fAndScript, QString("(d.smazano=0) and (Historie.Aktualizace =5)"));
        QCOMPARE(DocFilter->fActiveFilter, byUpdate);
        QCOMPARE(byUpdate->fNoTranslateDescription, QString(": 5"));
        next(*DocFilter);
        QVERIFY(DocFilter->fJoinScript.isEmpty());
        QCOMPARE(DocFilter->fActiveFilter->fID, nextId);
        QCOMPARE(refresh.senders, (QList<QObject *>{nullptr, nullptr}));
    }

    // Apply with ids {3, 1} writes the condition and the ": 3,1" suffix. With no ids, the manager
    // filter only refreshes and leaves the deleted filter's condition, the active filter and its
    // old suffix in place. The four refreshes come from two applications of filter 5 and two calls
    // to the manager's Apply.
    void managerWithoutTicksOnlyRefreshes()
    {
        RefreshRecorder refresh(*DocFilter);
        DocFilter->GetFilterItemByID(5)->GetFilter(nullptr);
        auto *manager = static_cast<TFilterManager *>(DocFilter->GetFilterItemByID(6));
        manager->Apply({3, 1});
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0 and spravci.idSpravci in (3,1)"));
        QCOMPARE(manager->fNoTranslateDescription, QString(": 3,1"));
        DocFilter->GetFilterItemByID(5)->GetFilter(nullptr);
        manager->Apply({});
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=1"));
        QCOMPARE(DocFilter->fActiveFilter->fID, 5);
        QCOMPARE(manager->fNoTranslateDescription, QString(": 3,1"));
        QCOMPARE(refresh.count(), 4);
    }

    // The five options set here are copied into the registry, while fCompleteWord stays false
    // because it was left unset. The text is also kept in the global LastSearchText. The shared
    // registry's word filter keeps its old description until its own UpdateLang picks up the text,
    // and its fFindText stays empty.
    void wordFilterWritesTextAndOptions()
    {
        RefreshRecorder refresh(*UserDocFilter);
        auto *word = static_cast<TFilterByWord *>(UserDocFilter->GetFilterItemByID(2));
        TWordSearchOptions options;
        options.ShowResult = true;
        options.DiferentChar = true;
        options.OnlyFirstRec = true;
        options.IndividualWord = true;
        options.DownDirection = true;
        QObject owner;
        word->Apply("a b", options, &owner);
        QCOMPARE(UserDocFilter->fAndScript, QString("d.smazano=0 and ( (d.plaintext like '%a%') or (d.plaintext like '%b%'))"));
        QCOMPARE(UserDocFilter->fFindText, QString("a b"));
        QVERIFY(UserDocFilter->fShowResult && UserDocFilter->fDiferentChar && UserDocFilter->fOnlyFirstRec &&
                UserDocFilter->fIndividualWord && UserDocFilter->fDownDirection);
        QVERIFY(!UserDocFilter->fCompleteWord);
        QCOMPARE(word->fDescription, QString("Filtr by word search: a b"));
        QCOMPARE(LastSearchText, QString("a b"));
        QCOMPARE(refresh.senders, QList<QObject *>{&owner});
        // The other list's word filter shows the text after its next localization.
        auto *sharedWord = DocFilter->GetFilterItemByID(2);
        QCOMPARE(sharedWord->fDescription, QString("Select documents containing word"));
        DocFilter->UpdateLang();
        QCOMPARE(sharedWord->fDescription, QString("Filtr by word search: a b"));
        QVERIFY(DocFilter->fFindText.isEmpty());
    }

    // 2 kB is turned into 2048 bytes before Apply, and the suffix shows the comparison together
    // with that byte count.
    void sizeFilterSuffix()
    {
        RefreshRecorder refresh(*DocFilter);
        auto *size = static_cast<TFilterBySize *>(DocFilter->GetFilterItemByID(3));
        size->Apply(TSizeComparison::AtMost, TFilterBySize::ByteCount(2, TSizeUnit::KiloByte));
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0 and (char_length(d.rtf) <=2048)"));
        QCOMPARE(size->fNoTranslateDescription, QString(": <=2048"));
        QCOMPARE(DocFilter->fActiveFilter, size);
    }

    // Without a RefreshRecorder, the start-up callback shows an "OnExecute" information box with
    // OK and Cancel. The fragments are written even so.
    void refreshBeforeTheWindowSetsItShowsOnExecute()
    {
        ShownBoxes boxes;
        DocFilter->GetFilterItemByID(4)->GetFilter(nullptr);
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].text, QString("OnExecute"));
        QCOMPARE(boxes.requests[0].caption, QString("Information"));
        QCOMPARE(boxes.requests[0].buttons, Dialogs::Buttons::OkCancel);
        // The fragments are written all the same.
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0"));
    }

    // Setting fRefresh on the registry alone does not reach the filters: the first GetFilter still
    // shows the box and fills nothing. Only after UpdateLang does the same call use the new
    // callback, with no further box.
    void callbackReachesFiltersOnlyThroughRebuild()
    {
        ShownBoxes boxes;
        int fills = 0;
        DocFilter->fRefresh = [&fills](QObject *) { ++fills; };
        DocFilter->GetFilterItemByID(5)->GetFilter(nullptr);
        QCOMPARE(fills, 0);
        QCOMPARE(boxes.texts(), QStringList{"OnExecute"});
        DocFilter->UpdateLang();
        DocFilter->GetFilterItemByID(5)->GetFilter(nullptr);
        QCOMPARE(fills, 1);
        QCOMPARE(boxes.requests.size(), 1);
    }

    // Every registered filter's default click handler does nothing, so no refresh is recorded.
    void clickHandlerDefaultsToDoNothing()
    {
        RefreshRecorder refresh(*DocFilter);
        for (TFilterItem *item : DocFilter->fList)
            item->FOnClick(nullptr);
        QCOMPARE(refresh.count(), 0);
    }

    // TOtherFilter provides no GetFilter of its own, so the base class's message is shown.
    void baseFilterReportsMissingFunction()
    {
        ShownBoxes boxes;
        TOtherFilter item;
        item.GetFilter(nullptr);
        QCOMPARE(boxes.texts(), QStringList{"Function don't present in filter"});
        QCOMPARE(boxes.requests[0].caption, QString("Information"));
    }

    // Destroying FilterUnits sets both registry globals to nullptr and empties LastSearchText,
    // which the word filter had set to "xy".
    void finalizationClearsGlobals()
    {
        ShownBoxes boxes;
        static_cast<TFilterByWord *>(DocFilter->GetFilterItemByID(2))->Apply("xy", {}, nullptr);
        units.reset();
        QCOMPARE(DocFilter, nullptr);
        QCOMPARE(UserDocFilter, nullptr);
        QVERIFY(LastSearchText.isEmpty());
    }
};

QTEST_MAIN(TstFilterRegistry)
#include "tst_filterregistry.moc"

// Search texts are checked where they enter: whatever way a text reaches a
// statement (Enter, the filter button, a filter's refresh, the word filter,
// the tree search), a text the engine cannot take is refused with the
// program's own message, and a text it can take runs without an engine error.
#include "app/Units.h"
#include "filters/SearchText.h"
#include "tests/mainwindow/ListsFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Each value stands for one way a search text reaches a statement; enter() maps it to the calls
// that take the text there.
enum class Route { QuickSearchEnter, FilterButton, FilterRefresh, UserQuickSearch, WordFilter, WordFilterCase, TreeSearch };

// Puts text where the route reads it and triggers that route. Refusals and engine errors come out
// of it as exceptions, which the caller sorts by type.
void enter(ListsFixture &f, Route route, const QString &text)
{
    TForm1 &form = *f.form;
    switch (route) {
    case Route::QuickSearchEnter:
        form.SearchEdit->setText(text);
        form.SearchEditKeyPress();
        break;
    case Route::FilterButton:
        form.SearchEdit->setText(text);
        form.Fill_DocList(form.FilterToolButton);
        break;
    // The filter item with ID 4 is refreshed with a null argument; it reads SearchEdit's text, so
    // this route tests the refill rather than a key press.
    case Route::FilterRefresh: // a filter applied from the menu refills with the edit's text
        form.SearchEdit->setText(text);
        DocFilter->GetFilterItemByID(4)->GetFilter(nullptr);
        break;
    case Route::UserQuickSearch:
        form.SearchUserEdit->setText(text);
        form.SearchUserEditKeyPress();
        break;
    case Route::WordFilter:
    case Route::WordFilterCase: {
        TWordSearchOptions options;
        // The two word-filter routes differ only in DiferentChar, so the case-sensitive path is
        // checked against the same texts and limits.
        options.DiferentChar = route == Route::WordFilterCase;
        static_cast<TFilterByWord *>(DocFilter->GetFilterItemByID(TFilterByWord::ID))->Apply(text, options, nullptr);
        break;
    }
    case Route::TreeSearch:
        form.SearchTreeEdit->setText(text);
        form.SearchTreeEditKeyPress();
        break;
    }
}

} // namespace

// Needed so QTest::addColumn<Route> and QFETCH can carry the enum in data rows.
Q_DECLARE_METATYPE(Route)

class TstSearchTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }

    void searchTextIsCheckedWhereItEnters_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refusal"); // the message refusing the text; -1: the search runs
        QTest::addColumn<int>("limit");

        // A NUL in the middle, with text on both sides, so a check that only looks at the ends
        // would miss it.
        const QString nul = QStringLiteral("zákon") + QChar(0) + QStringLiteral("x");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString threeBytes = QString::fromUtf8("\xE2\x82\xAC"); // one character, three bytes
        // runs (-1) means no refusal is expected. The other two are message IDs that are later
        // turned into the text the user would see.
        const int runs = -1, invalid = Mess_InvalidCharacter, tooLong = Mess_SearchTextTooLong;

        const std::pair<Route, const char *> lists[] = {{Route::QuickSearchEnter, "quick search"},
                                                        {Route::FilterButton, "filter button"},
                                                        {Route::FilterRefresh, "filter refresh"},
                                                        {Route::UserQuickSearch, "user quick search"}};
        for (const auto &[route, name] : lists) {
            // These four routes share the QuickSearch limit. Each gets the same rows: exactly at
            // the limit, the limit in multibyte characters, one over, far over, and over 65535
            // bytes (21846 × 3 = 65538).
            const int limit = SearchTextLimits::QuickSearch;
            QTest::addRow("%s: NUL", name) << route << nul << invalid << limit;
            QTest::addRow("%s: longest", name) << route << QString(limit, 'a') << runs << limit;
            // Same character count as the "longest" row, but each character takes several bytes.
            // It must still run, which shows the limit counts characters, not bytes.
            QTest::addRow("%s: longest in emoji", name) << route << emoji.repeated(limit) << runs << limit;
            QTest::addRow("%s: one more", name) << route << QString(limit + 1, 'a') << tooLong << limit;
            QTest::addRow("%s: 32767", name) << route << QString(32767, 'a') << tooLong << limit;
            QTest::addRow("%s: over 65535 bytes", name) << route << threeBytes.repeated(21846) << tooLong << limit;
        }
        for (const auto &[route, name] : {std::pair{Route::WordFilter, "word filter"},
                                          std::pair{Route::WordFilterCase, "case-sensitive word filter"}}) {
            const int limit = SearchTextLimits::WordFilter;
            QTest::addRow("%s: NUL", name) << route << nul << invalid << limit;
            QTest::addRow("%s: longest", name) << route << QString(limit, 'a') << runs << limit;
            QTest::addRow("%s: longest in emoji", name) << route << emoji.repeated(limit) << runs << limit;
            QTest::addRow("%s: 5000 emoji", name) << route << emoji.repeated(5000) << tooLong << limit;
            QTest::addRow("%s: 32767", name) << route << QString(32767, 'a') << tooLong << limit;
            QTest::addRow("%s: over 65535 bytes", name) << route << threeBytes.repeated(21846) << tooLong << limit;
        }
        // The tree search has its own limit and no emoji-over-limit or byte-count rows; 1001 is
        // its "too long" case.
        const int limit = SearchTextLimits::TreeSearch;
        QTest::addRow("tree search: NUL") << Route::TreeSearch << nul << invalid << limit;
        QTest::addRow("tree search: longest") << Route::TreeSearch << QString(limit, 'a') << runs << limit;
        QTest::addRow("tree search: longest in emoji") << Route::TreeSearch << emoji.repeated(limit) << runs << limit;
        QTest::addRow("tree search: 1001") << Route::TreeSearch << QString(1001, 'a') << tooLong << limit;
    }
    void searchTextIsCheckedWhereItEnters()
    {
        QFETCH(Route, route);
        QFETCH(QString, text);
        QFETCH(int, refusal);
        QFETCH(int, limit);
        // A fresh fixture per row, so one route's refused or accepted text does not leave state
        // for the next row.
        ListsFixture f;
        SetCurrentLanguage(QStringLiteral("Czech")); // the refusal speaks the program's language
        QString refused;
        // Only DatabaseError and VelmarError are caught; any other exception escapes and fails the
        // row on its own.
        try {
            enter(f, route, text);
        } catch (const DatabaseError &e) {
            // The language is reset before QFAIL because QFAIL returns from the function and would
            // skip the reset further down.
            SetCurrentLanguage(QStringLiteral("English (US)"));
            QFAIL(qPrintable("an engine error reached the user: " + e.message()));
        } catch (const VelmarError &e) {
            // A VelmarError is the program's own refusal; its message is kept for the comparison.
            // If nothing is thrown, refused stays empty, which is what a "runs" row expects.
            refused = e.message();
        }
        // The expected text is looked up while Czech is still current, so both sides of the
        // comparison are in the same language.
        QString expected = refusal < 0 ? QString() : GetLangMessage(TLangMessageID(refusal));
        // The too-long message carries a placeholder for the limit, so the row's limit is filled
        // in before comparing.
        if (refusal == Mess_SearchTextTooLong)
            expected = expected.arg(limit);
        SetCurrentLanguage(QStringLiteral("English (US)"));
        QCOMPARE(refused, expected);
    }

    // A refused quick search leaves the list and its filter as they were.
    void refusedQuickSearchKeepsTheList()
    {
        ListsFixture f;
        f.form->ShowDocumentsActionExecute();
        // The ids listed before the refused search; the list must not be empty, or an unchanged
        // list would prove nothing.
        const QList<int> before = ListsFixture::listedIds(f.form->DocListView);
        QVERIFY(!before.isEmpty());
        f.form->SearchEdit->setText(QString(SearchTextLimits::QuickSearch + 1, 'a'));
        // The refresh button goes through the same check as the other routes and must throw before
        // it touches the list.
        QVERIFY_THROWS_EXCEPTION(VelmarError, f.form->Fill_DocList(f.form->RefreshToolButton));
        QCOMPARE(ListsFixture::listedIds(f.form->DocListView), before);
    }
};

QTEST_MAIN(TstSearchTexts)
#include "tst_searchtexts.moc"

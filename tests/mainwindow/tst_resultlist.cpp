// The search result list while hits arrive in batches on top: each batch
// costs the rows on screen, the rows are where their numbers put them, and
// the selected hit stays selected as rows arrive above it.
#include "mainwindow/SearchHitDelegate.h"
#include "mainwindow/SearchResultModel.h"
#include "mainwindow/UniformListView.h"

#include <QScrollBar>
#include <QTest>

namespace {

// Builds count hits with consecutive DocIDs starting at first, each named after its id and with
// the same texts, so a row's DocID alone tells which hit it is; hits(10, 5) gives ids 10 to 14.
QList<TSearchHit> hits(int first, int count)
{
    QList<TSearchHit> out;
    for (int i = first; i < first + count; ++i) {
        TSearchHit hit;
        hit.DocID = i;
        hit.FileName = QStringLiteral("Doc %1").arg(i);
        hit.Before = QStringLiteral("before ");
        hit.Match = QStringLiteral("match");
        hit.After = QStringLiteral(" after");
        out.append(hit);
    }
    return out;
}

// Counts what the list asks of its rows.
class CountingDelegate : public TSearchHitDelegate {
public:
    using TSearchHitDelegate::TSearchHitDelegate;
    // Counts sizeHint calls; both counters are mutable because paint and sizeHint are const.
    mutable int measured = 0;
    // A set, so a row painted twice in one repaint counts once; the test clears it before each
    // batch.
    mutable QSet<int> painted;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painted.insert(index.row());
        TSearchHitDelegate::paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++measured;
        return TSearchHitDelegate::sizeHint(option, index);
    }
};

// Builds one hit with every field given, so rows that differ in a single field can be told apart;
// tests that don't care about the selection take the default.
TSearchHit hitIn(const QString &database, int doc, const QString &name, const QString &before, const QString &match,
                 const QString &after, RVSelection selection = {{}, 1, 2, 1, 7})
{
    TSearchHit hit;
    hit.Database = database;
    hit.DocID = doc;
    hit.FileName = name;
    hit.Selection = selection;
    hit.Before = before;
    hit.Match = match;
    hit.After = after;
    return hit;
}

// The view is declared first, so it exists before the model and delegate are created with it as
// their parent, and it deletes them when it is destroyed.
struct Fixture {
    TUniformListView view;
    TSearchResultModel *model = new TSearchResultModel(&view);
    CountingDelegate *delegate = new CountingDelegate(&view);
    Fixture()
    {
        view.setModel(model);
        view.setItemDelegate(delegate);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // This size fixes the viewport height, and with it how many rows may be painted.
        view.resize(600, 200);
        view.show();
    }
    int docAt(int row) const { return model->Hit(row).DocID; }
};

} // namespace

class TstResultList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void batchesCostTheRowsOnScreen_data()
    {
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("batchSize");
        QTest::newRow("one batch") << 1 << 50;
        QTest::newRow("many small batches") << 200 << 5;
        QTest::newRow("a long list") << 50 << 4000;
    }
    void batchesCostTheRowsOnScreen()
    {
        QFETCH(int, batches);
        QFETCH(int, batchSize);
        Fixture f;
        // Until the window is exposed, the viewport has no final height and repaint may paint
        // nothing, so the bound checked below would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // Rows that fit, plus one for a row cut at an edge; a viewport 198 high with rows 20 high
        // gives 198 / 20 + 1 = 10.
        const int onScreen = f.view.viewport()->height() / f.view.RowHeight() + 1;
        int added = 0;
        for (int b = 0; b < batches; ++b) {
            f.delegate->painted.clear();
            f.model->AddOnTop(hits(added, batchSize));
            added += batchSize;
            // repaint paints at once, unlike update, so painted holds exactly the rows this batch
            // caused to be drawn.
            f.view.viewport()->repaint();
            // The number of rows painted stays within the viewport however long the list has
            // grown, up to 200000 rows in the last data row.
            QVERIFY(f.delegate->painted.size() <= onScreen);
        }
        // Rows are uniform, so a single sizeHint call sets the height of every row across all
        // batches.
        QCOMPARE(f.delegate->measured, 1); // one row measured for all
        // The newest hit is on top, the first one found at the bottom.
        QCOMPARE(f.docAt(0), added - 1);
        QCOMPARE(f.docAt(added - 1), 0);
        // The scroll range is the height of all rows minus the viewport, and 0 when every row
        // fits.
        QCOMPARE(f.view.verticalScrollBar()->maximum(),
                 std::max(0, added * f.view.RowHeight() - f.view.viewport()->height()));
        // Rows lie where their numbers put them.
        for (int row : {0, 1, added / 2, added - 1}) {
            const QModelIndex index = f.model->index(row, 0);
            // First, last, middle and second row: each must be scrolled fully into view, and the
            // point at its centre must map back to the same index.
            f.view.scrollTo(index);
            const QRect r = f.view.visualRect(index);
            QVERIFY(r.top() >= 0 && r.bottom() < f.view.viewport()->height());
            QCOMPARE(f.view.indexAt(QPoint(5, r.center().y())), index);
        }
    }

    void selectedHitStaysSelectedAsRowsArriveAbove()
    {
        Fixture f;
        // Ids 0 to 9 are reversed, so row 3 holds id 6.
        f.model->AddOnTop(hits(0, 10));
        f.view.setCurrentIndex(f.model->index(3, 0));
        const int doc = f.docAt(3);
        f.model->AddOnTop(hits(10, 5));
        // Five rows arrived above, so the current index moves from row 3 to 3 + 5 = 8 and still
        // names id 6.
        QCOMPARE(f.view.currentIndex().row(), 8);
        QCOMPARE(f.docAt(f.view.selectionModel()->selectedRows().value(0).row()), doc);

        // Keys move as in any list.
        QTest::keyClick(&f.view, Qt::Key_Down);
        QCOMPARE(f.view.currentIndex().row(), 9);
        // End and Home reach the last (14, of 15 rows) and the first row.
        QTest::keyClick(&f.view, Qt::Key_End);
        QCOMPARE(f.view.currentIndex().row(), 14);
        QTest::keyClick(&f.view, Qt::Key_Home);
        QCOMPARE(f.view.currentIndex().row(), 0);
        // Shift+Down extends the selection under the ExtendedSelection mode set by Fixture, so two
        // rows are selected.
        QTest::keyClick(&f.view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(f.view.selectionModel()->selectedRows().size(), 2);

        // After Clear there are no rows to scroll through and no current index.
        f.model->Clear();
        QCOMPARE(f.view.verticalScrollBar()->maximum(), 0);
        QVERIFY(!f.view.currentIndex().isValid());
    }

    // The list keeps hits packed: every row gives back its hit as found, with
    // its document, database, selection and texts, whatever they hold.
    void rowsGiveBackTheHitsAsFound()
    {
        const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy – ");
        // The high surrogate ends this text and a low one starts the After of the same hit, so
        // each field must come back on its own and not be joined with its neighbour.
        const QString broken = QStringLiteral("emoji cut in half ") + QChar(0xD83D); // a lone surrogate
        const RVSelection inCell{{{4, 1, 2}, {0, 0, 1}}, 3, 5, 4, 0};
        const QList<TSearchHit> found{
            hitIn("System", 7, "Zákon 7", "before ", "match", " after"),
            hitIn("System", 7, "Zákon 7", czech, QStringLiteral("zákon"), czech, inCell),
            hitIn("System", 7, "Zákon 7", QString(), "match", QString(), {{}, 0, 0, 0, 5}),
            hitIn("User", 7, "Zákon 7", "the same id ", "in the other", " database"),
            hitIn("User", 7, "Renamed", "the same id, ", "another", " name"),
            hitIn("System", 8, "Doc 8", broken, "match", QString(QChar(0xDC00)) + " after"),
            hitIn("System", 9, "Doc 9", "a match ", QString(1500000, QLatin1Char('x')), " longer than a block"),
            hitIn("System", 9, "Doc 9", "and ", "one", " after it"),
            // U+FEFF starting a text is a character of it, not a byte order mark.
            hitIn("System", 10, "Doc 10", QChar(0xFEFF) + QStringLiteral("before "), QString(QChar(0xFEFF)),
                  QString(2, QChar(0xFEFF)) + " after"),
        };
        Fixture f;
        // The first three hits are shown at once; the rest are only kept.
        f.model->AddOnTop(found.mid(0, 3));
        f.model->Keep(found.mid(3));
        QCOMPARE(f.model->rowCount(), 3); // kept, not yet shown
        // ShowKept moves the kept hits into the list, above the rows already shown.
        f.model->ShowKept();
        QCOMPARE(f.model->rowCount(), found.size());
        for (int i = 0; i < found.size(); ++i) {
            // Nine hits: found[0] comes back at row 8 and found[8] at row 0.
            const int row = int(found.size()) - 1 - i; // the last found on top
            const TSearchHit hit = f.model->index(row).data(TSearchResultModel::HitRole).value<TSearchHit>();
            QCOMPARE(hit.Database, found[i].Database);
            QCOMPARE(hit.DocID, found[i].DocID);
            QCOMPARE(hit.FileName, found[i].FileName);
            QCOMPARE(hit.Selection, found[i].Selection);
            QCOMPARE(hit.Before, found[i].Before);
            QCOMPARE(hit.Match, found[i].Match);
            QCOMPARE(hit.After, found[i].After);
            // The display role must give the same text as the hit's Caption.
            QCOMPARE(f.model->index(row).data().toString(), found[i].Caption());
        }
    }
    // The search packs a document's hits on its own thread and cuts the last
    // document short at the limit in all: the list gives back exactly the
    // hits kept, each with its own selection, whatever was cut after them.
    void hitsPackedByTheSearchComeBackAsKept_data()
    {
        QTest::addColumn<int>("kept");
        // Covers keeping none, all four and every count in between.
        for (int kept : {0, 1, 2, 3, 4})
            QTest::addRow("%d of 4", kept) << kept;
    }
    void hitsPackedByTheSearchComeBackAsKept()
    {
        QFETCH(int, kept);
        const RVSelection inCell{{{4, 1, 2}, {0, 0, 1}}, 3, 5, 4, 0};
        const RVSelection otherCell{{{9, 0, 0}}, 1, 2, 1, 7};
        const QList<TSearchHit> cut{
            hitIn("System", 7, "Zákon 7", "a ", "first", " in a cell", inCell),
            hitIn("System", 7, "Zákon 7", "b ", "second", " on its own", {{}, 0, 0, 0, 6}),
            hitIn("System", 7, "Zákon 7", "c ", "third", " in another cell", otherCell),
            hitIn("System", 7, "Zákon 7", QString(QChar(0xD83D)), "fourth", " broken", {{}, 2, 0, 2, 6}),
        };
        const QList<TSearchHit> next{hitIn("User", 8, "Doc 8", "d ", "after", " the cut", otherCell)};
        TPackedHits packed(cut);
        // Cutting the packed hits after packing stands for the search stopping at its limit
        // partway through document 7.
        packed.resize(kept);
        QCOMPARE(packed.size(), kept);
        TSearchResultModel model;
        // Document 7's name and database are passed beside its packed hits and must come back on
        // every kept row.
        model.Keep("System", 7, "Zákon 7", packed);
        // A document kept after the cut shows whether anything cut from document 7 leaks into the
        // rows that follow.
        model.Keep("User", 8, "Doc 8", TPackedHits(next));
        model.ShowKept();
        // With kept at 0, only the hit from document 8 remains.
        const QList<TSearchHit> expected = cut.mid(0, kept) + next;
        QCOMPARE(model.rowCount(), expected.size());
        // The text fields are compared as one list, so a mismatch shows all of them together; the
        // selection is compared on its own.
        const auto fields = [](const TSearchHit &h) {
            return QStringList{h.Database, QString::number(h.DocID), h.FileName, h.Before, h.Match, h.After};
        };
        for (int i = 0; i < expected.size(); ++i) {
            const TSearchHit hit = model.Hit(int(expected.size()) - 1 - i);
            QCOMPARE(fields(hit), fields(expected[i]));
            QCOMPARE(hit.Selection, expected[i].Selection);
        }
    }
};

// Creates the application needed for widgets and runs each private slot, once for each row of its
// _data function.
QTEST_MAIN(TstResultList)
#include "tst_resultlist.moc"

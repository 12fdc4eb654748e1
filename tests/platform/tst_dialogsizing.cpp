/*
 * Checks that the application-wide DialogSizing event filter widens a dialog when it is shown, so
 * that a long Czech window title and tab captions fit unshortened, and that it leaves a dialog the
 * user has narrowed as it was. initTestCase installs the filter on qApp before any dialog exists.
 * Each data row pairs a title with the caption of the second tab.
 */
#include "platform/DialogSizing.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

// Czech titles and tab captions run longer than the layouts were made for.
class TstDialogSizing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The filter is parented to qApp, so it is deleted with the application and covers every
    // dialog made during the run.
    void initTestCase() { qApp->installEventFilter(new DialogSizing(qApp)); }

    void titleAndTabsAreNeverClipped_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tab");
        QTest::newRow("size filter") << QString::fromUtf8("Velikost zobrazovaného dokumentu ve filtru") << "Obecné";
        QTest::newRow("save dialog") << QString::fromUtf8("Uložit dokument") << QString::fromUtf8("Administrace dokumentu");
    }
    void titleAndTabsAreNeverClipped()
    {
        QFETCH(QString, title);
        QFETCH(QString, tab);
        QDialog dialog;
        dialog.setWindowTitle(title);
        auto *layout = new QVBoxLayout(&dialog);
        auto *tabs = new QTabWidget(&dialog);
        tabs->addTab(new QLabel("a"), QString::fromUtf8("Vlastnosti"));
        tabs->addTab(new QLabel("b"), tab);
        layout->addWidget(tabs);
        // The dialog starts far narrower than either title needs, so the width checks below can
        // only pass if it was widened when shown.
        dialog.resize(120, 80);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Only the title text is measured, in the dialog's own font. The frame and window buttons
        // are not counted.
        QVERIFY(dialog.width() >= QFontMetrics(dialog.font()).horizontalAdvance(title));
        QCOMPARE(tabs->tabBar()->elideMode(), Qt::ElideNone);
        QVERIFY(tabs->tabBar()->tabRect(1).right() <= tabs->width());
        // Shown again after the user made it smaller: left as the user made it.
        dialog.hide();
        // minimumSizeHint's width is as narrow as the layout lets a user make it. Showing the
        // dialog a second time must not widen it back.
        dialog.resize(dialog.minimumSizeHint().width(), 80);
        const int userWidth = dialog.width();
        dialog.show();
        QCOMPARE(dialog.width(), userWidth);
    }
};

QTEST_MAIN(TstDialogSizing)
#include "tst_dialogsizing.moc"

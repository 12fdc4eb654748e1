// The window's texts follow the stored language; the editor layer and the
// program's own tables switch together.
#include "app/Units.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocListView.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/RVSearchToolWindow.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace {
// Every text the window shows, keyed by where it is shown: menus and their
// entries (captions and tips), tool buttons, labels, tab tips, list headers.
QMap<QString, QString> visibleTexts(TForm1 &form)
{
    // Keys are paths such as menu/entry#text, so two runs of this function in different languages
    // can be compared entry by entry. QMap::insert replaces an existing key, so two controls with
    // the same object name keep only the text seen last.
    QMap<QString, QString> texts;
    // Blank or whitespace-only texts are skipped. An icon-only control or an empty caption then
    // adds no entry that would look unchanged between languages.
    auto add = [&](const QString &key, const QString &text) {
        if (!text.trimmed().isEmpty())
            texts.insert(key, text);
    };
    // A std::function is needed rather than a plain auto lambda so the walk can call itself for
    // submenus. Separators have no text and are passed over.
    std::function<void(QMenu *, const QString &)> walkMenu = [&](QMenu *menu, const QString &path) {
        add(path, menu->title());
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            // An action without an object name is keyed by its own caption. Its key then changes
            // with the language, so such entries never meet their English counterpart in the
            // comparison.
            const QString key = path + '/' + (a->objectName().isEmpty() ? a->text() : a->objectName());
            // A submenu recurses with the entry's key as its path, and its title is stored under
            // that key. Only leaf actions get the #text and #tip entries.
            if (a->menu())
                walkMenu(a->menu(), key);
            else {
                add(key + "#text", a->text());
                add(key + "#tip", a->toolTip());
            }
        }
    };
    // Only menu-bar entries that open a menu are walked. Each top-level menu is keyed by its
    // object name, not by its caption.
    for (QAction *a : form.menuBar()->actions())
        if (a->menu())
            walkMenu(a->menu(), a->menu()->objectName());
    // Unnamed tool buttons, and buttons driven by a default action, are left out.
    for (QToolButton *b : form.findChildren<QToolButton *>())
        if (!b->objectName().isEmpty() && !b->defaultAction()) {
            // The caption counts only where it can be seen: the style shows text, or there is no
            // icon to show instead.
            if (b->toolButtonStyle() != Qt::ToolButtonIconOnly || b->icon().isNull())
                add(b->objectName() + "#text", b->text());
            // The tooltip is recorded whatever the button style.
            add(b->objectName() + "#tip", b->toolTip());
        }
    for (QLabel *l : form.findChildren<QLabel *>())
        if (!l->objectName().isEmpty())
            add(l->objectName(), l->text());
    // Ruler hints are keyed by position, e.g. ruler/hint0, ruler/hint1, in the order hints()
    // returns them.
    for (RVRuler *ruler : form.findChildren<RVRuler *>()) {
        const QStringList hints = ruler->hints();
        for (int i = 0; i < hints.size(); ++i)
            add(ruler->objectName() + QString("/hint%1").arg(i), hints[i]);
    }
    // These are the three layout buttons of the editor's horizontal bar, the same ones
    // layoutButtonHints checks.
    for (int i = 0; i < 3; ++i)
        add(QString("HMenu/button%1#tip").arg(i), form.SRichViewEdit->hMenuButton(i)->toolTip());
    // The search tool window is recorded by its title and the caption of each of its buttons.
    add("srvtwSearch#title", form.srvtwSearch->windowTitle());
    for (QAbstractButton *b : form.srvtwSearch->findChildren<QAbstractButton *>())
        add("srvtwSearch/" + b->objectName(), b->text());
    // Tabs are keyed by index, and only their tooltips are read, not their captions.
    for (int i = 0; i < form.PageControl1->count(); ++i)
        add(QString("PageControl1/%1").arg(i), form.PageControl1->tabToolTip(i));
    // Plain tree widgets give their header texts from the header item. The document list view
    // below gives its headers through its model instead.
    for (QTreeWidget *list : form.findChildren<QTreeWidget *>())
        for (int c = 0; c < list->columnCount(); ++c)
            add(list->objectName() + QString("/column%1").arg(c), list->headerItem()->text(c));
    for (TDocListView *list : form.findChildren<TDocListView *>())
        for (int c = 0; c < list->model()->columnCount(); ++c)
            add(list->objectName() + QString("/column%1").arg(c),
                list->model()->headerData(c, Qt::Horizontal).toString());
    return texts;
}

// Texts that are the same in every language: names, numbers, fixed marks.
bool sameInEveryLanguage(const QString &text)
{
    // The pattern is static, so it is compiled once. It is anchored at both ends, so the whole
    // trimmed text must match. Examples: "125 %" matches \d+ ?%?, "A4" matches [A-Z]\d, and "..."
    // or "" match [\W\d_]*.
    static const QRegularExpression fixed(
        "^(VEL-MAR EDITOR.*|Wiki|OK|%|X|\\d+ ?%?|[A-Z]\\d|Letter|Legal|.*\\d+,\\d+ ?x ?\\d+,\\d+ mm|.*VEL-MAR \\[EDITOR\\]|"
        "English \\(US\\)|Czech|Slovak|&?Symbol(\\.\\.\\.)?|[\\W\\d_]*)$");
    return fixed.match(text.trimmed()).hasMatch();
}
} // namespace

class TstLocalize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The program units are set up once for all test functions here and torn down after the last
    // one.
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }

    void storedLanguageSetsBothTables_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("logOut");
        QTest::addColumn<QString>("fileMenu");
        QTest::addColumn<QString>("favorites");
        QTest::newRow("Czech") << "Czech" << "Odhlásit" << "&Soubor" << "Oblíbené";
        // The Slovak row reads its favourites caption from the program's own table, through the
        // helper below, instead of a literal.
        QTest::newRow("Slovak") << "Slovak" << "Odhlásiť" << "&Súbor" << GetLangMessageIn("Slovak", Lang_Favorites);
        QTest::newRow("English (US)") << "English (US)" << "Log out" << "&File" << "Favorites";
    }
    void storedLanguageSetsBothTables()
    {
        QFETCH(QString, language);
        QFETCH(QString, logOut);
        QFETCH(QString, fileMenu);
        QFETCH(QString, favorites);
        // Each data row gets a fresh fixture, so the rows do not share window state.
        MainWindowFixture f;
        // The favourites root is read before the language changes. The final check therefore sees
        // a node that already existed when Lokalize ran, not one built afterwards.
        f.tree()->NodeData(f.tree()->FavoritesRoot()); // the root has been read
        ProgramOptions->fLanguage = language;
        // Lokalize takes the language from the stored option set on the line before; it gets no
        // argument.
        f.form->Lokalize();
        // Both tables are checked: the editor layer's current language and the program's own
        // current language entry.
        QCOMPARE(RVLanguage::current(), language);
        QCOMPARE(LanguageAt(CurrentLanguageIndex()).LanguageName, language);
        QCOMPARE(f.form->LogOutAction->text(), logOut);
        QCOMPARE(f.form->mitFile->title(), fileMenu);
        QCOMPARE(f.tree()->NodeData(f.tree()->FavoritesRoot())->fText, favorites);
    }

    // Nothing of the window stays English in Czech or Slovak, except names and marks.
    void noEnglishLeftInCzechOrSlovak_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Czech") << "Czech";
        QTest::newRow("Slovak") << "Slovak";
    }
    void noEnglishLeftInCzechOrSlovak()
    {
        QFETCH(QString, language);
        MainWindowFixture f;
        // The English snapshot is taken in the same fixture first, so the keys of the two
        // snapshots match one to one.
        ProgramOptions->fLanguage = "English (US)";
        f.form->Lokalize();
        const QMap<QString, QString> english = visibleTexts(*f.form);
        ProgramOptions->fLanguage = language;
        f.form->Lokalize();
        const QMap<QString, QString> local = visibleTexts(*f.form);
        QStringList stillEnglish;
        // A key missing from the English snapshot yields an empty value, which never equals a
        // non-blank local text. Only entries that are identical in both runs and not exempt are
        // reported.
        for (auto it = local.cbegin(); it != local.cend(); ++it)
            if (english.value(it.key()) == it.value() && !sameInEveryLanguage(it.value()))
                stillEnglish.append(it.key() + " = " + it.value());
        QVERIFY2(stillEnglish.isEmpty(), qPrintable(stillEnglish.join('\n')));
        // This guards against a walk that finds almost nothing: an empty snapshot would pass the
        // comparison above trivially.
        QVERIFY(local.size() > 100);
    }

    // The layout buttons of the editor's horizontal bar: the layout names without their accelerator marker.
    void layoutButtonHints_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("hints");
        QTest::newRow("Czech") << "Czech" << QStringList{"Koncept", "Webové rozložení", "Rozložení při tisku"};
        QTest::newRow("English (US)") << "English (US)" << QStringList{"Draft", "Web Layout", "Print Layout"};
    }
    void layoutButtonHints()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, hints);
        MainWindowFixture f;
        ProgramOptions->fLanguage = language;
        f.form->Lokalize();
        // hints holds exactly three entries per row, matching the three buttons compared.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.form->SRichViewEdit->hMenuButton(i)->toolTip(), hints[i]);
    }

    // Switching English, Czech, English must leave the same texts as a single switch. A suffix
    // added on every switch would show up twice in the font action captions.
    void repeatedChangesKeepListsAndSuffixes()
    {
        MainWindowFixture f;
        // The zoom and unit choices are made before switching. Refilling the combo lists on each
        // switch must keep indexes 5 and 2 selected.
        f.form->cmbZoom->setCurrentIndex(5);
        f.form->cmbUnits->setCurrentIndex(2);
        for (const char *language : {"English (US)", "Czech", "English (US)"}) {
            ProgramOptions->fLanguage = QString::fromLatin1(language);
            f.form->Lokalize();
        }
        QCOMPARE(srvActionsResource->rvActionFonts1->text(), QString("&Font... (Standard)"));
        QCOMPARE(srvActionsResource->rvActionFontEx1->text(), QString("&Font... (Advanced)"));
        QCOMPARE(f.form->cmbZoom->currentIndex(), 5);
        QCOMPARE(f.form->cmbZoom->itemText(7), QString("Page width"));
        QCOMPARE(f.form->cmbUnits->currentIndex(), 2);
        QCOMPARE(f.form->cmbUnits->itemText(0), QString("inches"));
        QCOMPARE(f.form->Help2->text(), QString("&Help VEL-MAR [EDITOR]"));
    }

    // A control's hint takes over the status bar while the mouse is over it.
    void hintsReachTheStatusBar()
    {
        MainWindowFixture f;
        ProgramOptions->fLanguage = "Czech";
        f.form->Lokalize();
        const QString hint = GetLangMessage(Hint_Tree_SearchInTree);
        // QEnterEvent takes the local, scene and global positions, all (1,1) here.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(f.form->SearchTreeEdit, &enter);
        QCOMPARE(f.form->stat1->currentMessage(), hint);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(f.form->SearchTreeEdit, &leave);
        // Leaving the control clears the status bar message, giving an empty string.
        QCOMPARE(f.form->stat1->currentMessage(), QString());
        QCOMPARE(f.form->FilterToolButton->statusTip(), GetLangMessage(Filter_FilterList));
        // The find button's status tip follows the tooltip of the find action.
        QCOMPARE(f.form->FindSpeedButton->statusTip(), f.form->FindAction->toolTip());
    }

    void unknownStoredLanguageStillStarts()
    {
        TestEnv env(TestEnv::Corpus::Demo);
        // The settings file sits next to the executable, so any copy left there by an earlier run
        // is removed first; QFile::copy fails when the target exists.
        const QString settings = TVelmarData::SettingsFileName(ExecutableFolder());
        QFile::remove(settings);
        QVERIFY(QFile::copy(env.settingsFile(), settings));
        DataFolder = env.dataFolder();
        // The bad language is written to the options file that the form reads at show time, while
        // the current language starts as English.
        ProgramOptions->fLanguage = "German"; // one the editor layer knows, the program's tables do not
        ProgramOptions->SaveOption(DataFolder + "Option.ini");
        SetCurrentLanguage("English (US)");
        // The data module lives on this stack frame and is published through the global pointer.
        // The global is cleared after the form's scope ends, so the form never outlives it.
        TVelmarData data;
        VelmarData = &data;
        {
            TForm1 form;
            QVERIFY(form.FormShow());
            // Exactly one message is expected; the start continues after it.
            QCOMPARE(TestEnv::shownMessages(), QStringList{"Invalid language: German"});
            QVERIFY(data.ZConnection1.Connected());
            // The fallback is written back into the options, not only applied to the screen.
            QCOMPARE(ProgramOptions->fLanguage, QString("English (US)"));
            QCOMPARE(form.LogOutAction->text(), QString("Log out"));
            // A filled popup menu shows that start-up went on past the language error.
            QVERIFY(form.FilterDocPopupMenu->actions().size() > 0);
            QVERIFY(form.FormClose());
        }
        VelmarData = nullptr;
        QFile::remove(settings);
    }

private:
    static QString GetLangMessageIn(const QString &language, TLangMessageID id)
    {
        // The current index is saved first and the language restored by name afterwards, so
        // callers see no change of the global language.
        const int before = CurrentLanguageIndex();
        SetCurrentLanguage(language);
        const QString text = GetLangMessage(id);
        SetCurrentLanguage(LanguageAt(before).LanguageName);
        return text;
    }
};

QTEST_MAIN(TstLocalize)
#include "tst_localize.moc"

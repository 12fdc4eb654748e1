/*
 * Tests the language registry: the three start-up registrations, selecting a language by exact
 * name, listing names, duplicate names, the editor's language chooser, and Qt's standard texts
 * following the selected language. init rebuilds the registry before every test function, so each
 * one starts with English (US), Czech and Slovak registered and English current; cleanupTestCase
 * frees the registry at the end.
 */
#include "LanguageStartup.h"

#include "platform/VelmarError.h"
#include "platform/richview/RVLanguage.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

class TestLangRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // init runs before every test function and data row, so a change such as the duplicate
    // registration never reaches the next test.
    void init() { restartLanguages(); }
    void cleanupTestCase() { FreeLanguages(); }

    void startUp_registersThreeLanguagesWithEnglishCurrent();
    void emptyName_keepsLanguage();
    void unknownName_throwsAndKeepsLanguage_data();
    void unknownName_throwsAndKeepsLanguage();
    void languageNames_replaceListContents();
    void duplicateName_listedTwiceAndFirstFound();
    void chooser_data();
    void chooser();
    void standardButtons_followLanguage_data();
    void standardButtons_followLanguage();
};

void TestLangRegistry::startUp_registersThreeLanguagesWithEnglishCurrent()
{
    QCOMPARE(GetLangMessage(Lang_About), QStringLiteral("About"));
    QCOMPARE(CurrentLanguageIndex(), 0);
    QCOMPARE(LanguageCount(), 3);
    // The expected charset values for English, Czech and Slovak as they are registered, in
    // registration order.
    QCOMPARE(LanguageAt(0).Charset, 0);
    QCOMPARE(LanguageAt(1).Charset, 238);
    QCOMPARE(LanguageAt(2).Charset, 238);
    for (int i = 0; i < LanguageCount(); ++i)
        QVERIFY(LanguageAt(i).HelpFile.isEmpty());
}

void TestLangRegistry::emptyName_keepsLanguage()
{
    SetCurrentLanguage(QStringLiteral("Czech"));
    // An empty name is ignored rather than rejected: Czech stays current at index 1.
    SetCurrentLanguage(QString());
    QCOMPARE(CurrentLanguageIndex(), 1);
    QCOMPARE(GetLangMessage(Button_Cancel), QStringLiteral("Storno"));
}

void TestLangRegistry::unknownName_throwsAndKeepsLanguage_data()
{
    QTest::addColumn<QString>("name");
    // Matching is exact: different case, a trailing space or an unregistered name each raise the
    // error.
    QTest::newRow("other case") << "czech";
    QTest::newRow("trailing space") << "Slovak ";
    QTest::newRow("editor-only language") << "German";
}

void TestLangRegistry::unknownName_throwsAndKeepsLanguage()
{
    QFETCH(QString, name);
    SetCurrentLanguage(QStringLiteral("Czech"));
    try {
        SetCurrentLanguage(name);
        QFAIL("no exception");
    } catch (const VelmarError &e) {
        // The message is the fixed prefix followed by the name exactly as given.
        QCOMPARE(e.message(), QStringLiteral("Invalid language: ") + name);
    }
    // A rejected name leaves Czech current and the registry still holds three languages.
    QCOMPARE(CurrentLanguageIndex(), 1);
    QCOMPARE(LanguageCount(), 3);
}

void TestLangRegistry::languageNames_replaceListContents()
{
    QStringList names = {QStringLiteral("left over"), QStringLiteral("Czech")};
    // The list is cleared before it is filled: the leftover entry disappears and "Czech" is not
    // listed twice.
    GetLanguageNames(names);
    QCOMPARE(names, QStringList({"English (US)", "Czech", "Slovak"}));
}

void TestLangRegistry::duplicateName_listedTwiceAndFirstFound()
{
    // A second "Czech", registered with the English table, is appended at index 3.
    RegisterLanguage(QStringLiteral("Czech"), 238, EngUSMessages, QString());
    QStringList names;
    GetLanguageNames(names);
    QCOMPARE(names, QStringList({"English (US)", "Czech", "Slovak", "Czech"}));
    QCOMPARE(CurrentLanguageIndex(), 0);

    // Lookup stops at the first match, index 1, so the Czech "Storno" comes back instead of the
    // English text.
    SetCurrentLanguage(QStringLiteral("Czech"));
    QCOMPARE(CurrentLanguageIndex(), 1);
    QCOMPARE(GetLangMessage(Button_Cancel), QStringLiteral("Storno"));
}

namespace {
// Runs `answer` on the modal dialog as soon as one is shown.
void answerNextDialog(const std::function<void(QDialog *)> &answer)
{
    // Re-posts itself through the event loop until a modal dialog is active, because the chooser's
    // dialog appears only after ChooseLanguage has started running it.
    QTimer::singleShot(0, [answer] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            answer(dialog);
        else
            answerNextDialog(answer);
    });
}
} // namespace

void TestLangRegistry::chooser_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("editorLanguageAfter");
    QTest::newRow("OK switches the editor") << true << "Czech";
    QTest::newRow("Cancel changes nothing") << false << "Slovak";
}

void TestLangRegistry::chooser()
{
    QFETCH(bool, confirm);
    QFETCH(QString, editorLanguageAfter);
    // The editor's language is set to Slovak, so the chooser should preselect Slovenčina.
    RVLanguage::setCurrent(QStringLiteral("Slovak"));

    QStringList listed;
    QString preselected;
    answerNextDialog([&](QDialog *dialog) {
        // Records the listed names and the preselected one, selects Czech by its own name, and
        // then presses OK or Cancel according to the row.
        auto *list = dialog->findChild<QListWidget *>();
        for (int i = 0; i < list->count(); ++i)
            listed.append(list->item(i)->text());
        preselected = list->currentItem() ? list->currentItem()->text() : QString();
        list->setCurrentItem(list->findItems(QStringLiteral("Čeština"), Qt::MatchExactly).first());
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });

    // ChooseLanguage returns true for OK and false for Cancel.
    QCOMPARE(ChooseLanguage(), confirm);
    // Each language under its own name, in the order of the registered names.
    QCOMPARE(listed, QStringList({"Čeština", "English (US)", "Slovenčina"}));
    QCOMPARE(preselected, QStringLiteral("Slovenčina"));
    QCOMPARE(RVLanguage::current(), editorLanguageAfter);
    // The caller, not the chooser, makes the own registry follow.
    QCOMPARE(CurrentLanguageIndex(), 0);
    // English, set by init, still answers the lookups.
    QCOMPARE(GetLangMessage(Lang_About), QStringLiteral("About"));
}

void TestLangRegistry::standardButtons_followLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("folder"); // the file dialogs' type of a folder
    // Czech dialogs say "Storno" for Cancel, as the program's own do.
    QTest::newRow("czech") << "Czech" << QStringList({"&Ano", "&Ne", "Storno"}) << "Složka";
    QTest::newRow("slovak") << "Slovak" << QStringList({"Án&o", "&Nie", "Zrušiť"}) << "Priečinok";
    QTest::newRow("english again") << "English (US)" << QStringList({"&Yes", "&No", "Cancel"}) << "Folder";
}

// Question boxes are built from Qt's standard buttons: their texts must follow
// the program's language, switched back and forth.
void TestLangRegistry::standardButtons_followLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    QFETCH(QString, folder);
    // Slovak is selected first, so every row is a real switch; the English row checks switching
    // back to the default.
    SetCurrentLanguage(QStringLiteral("Slovak"));
    SetCurrentLanguage(language);
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    const QStringList shown = {box.button(QDialogButtonBox::Yes)->text(), box.button(QDialogButtonBox::No)->text(),
                               box.button(QDialogButtonBox::Cancel)->text()};
    QCOMPARE(shown, texts);
    // QFileIconProvider's type name for a directory has to follow the language too, for example
    // "Složka" in Czech.
    QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), folder);
}

QTEST_MAIN(TestLangRegistry)
#include "tst_langregistry.moc"

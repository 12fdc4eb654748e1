/*
 * Checks the message tables of the three registered languages through the global registry. Each
 * test picks a language with SetCurrentLanguage and then reads texts with GetLangMessage, so the
 * current language is shared state that every test sets before reading. initTestCase rebuilds the
 * registry once from empty, and cleanupTestCase frees it.
 */
#include "LanguageStartup.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestLangMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { restartLanguages(); }
    void cleanupTestCase() { FreeLanguages(); }

    void everyIdentifierHasText_data();
    void everyIdentifierHasText();
    void singledOutRows_data();
    void singledOutRows();
    void changedAndSaveQuestionJoinWithOneSpace_data();
    void changedAndSaveQuestionJoinWithOneSpace();
    void switchingLanguageSwitchesLookup();
};

namespace {
// These must match the registered names exactly; the registry rejects names that differ in case or
// spacing.
const QString EngUS = QStringLiteral("English (US)");
const QString Czech = QStringLiteral("Czech");
const QString Slovak = QStringLiteral("Slovak");
const QStringList AllLanguages = {EngUS, Czech, Slovak};
} // namespace

void TestLangMessages::everyIdentifierHasText_data()
{
    QTest::addColumn<QString>("language");
    // One data row per language, named after it.
    for (const QString &language : AllLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

void TestLangMessages::everyIdentifierHasText()
{
    QFETCH(QString, language);
    SetCurrentLanguage(language);
    // Walks every identifier from 0 to LangMessageCount - 1, relying on the message enum being
    // contiguous from zero; a failure names the numeric id.
    for (int id = 0; id < LangMessageCount; ++id)
        QVERIFY2(!GetLangMessage(static_cast<TLangMessageID>(id)).isEmpty(),
                 qPrintable(QStringLiteral("message %1 is empty").arg(id)));
}

void TestLangMessages::singledOutRows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    // Rows are named from the language and label, for example "Czech: cancel"; the id travels
    // through the table as an int.
    auto row = [](const QString &language, TLangMessageID id, const QString &label, const QString &text) {
        QTest::newRow(qPrintable(language + ": " + label)) << language << int(id) << text;
    };
    // Shown by the start-up connection error before any localization.
    row(EngUS, UnableToConnectToDatabase, "connection error", "Unable to connect to database");
    row(Czech, UnableToConnectToDatabase, "connection error", u"Nemohu se připojit k databázi"_s);
    // The English table spells this text with a k, and the row pins that exact spelling.
    row(EngUS, Lang_Documents, "own spelling", "Dokuments");
    row(Czech, Button_Cancel, "cancel", "Storno");
    row(Slovak, Button_Cancel, "cancel", u"Zrušiť"_s);
    // The Slovak table keeps these filter rows in English.
    row(Czech, Filter_Name, "filter name", u"Název filtru"_s);
    row(Slovak, Filter_Name, "filter name", "Filter Name");
    row(Czech, Filter_ID, "filter id", u"ID správce"_s);
    row(Slovak, Filter_ID, "filter id", "ID");
    // Followed by an update number by the history page.
    row(EngUS, Lang_AreYouSureRemoveUpdate, "remove update", "Are you sure you want to remove the update no.");
    row(Czech, Lang_AreYouSureRemoveUpdate, "remove update", u"Opravdu chcete odstranit aktualizaci č."_s);
    // Unlike the Czech text, the Slovak one has no final period before the number.
    row(Slovak, Lang_AreYouSureRemoveUpdate, "remove update", u"Naozaj chcete odstrániť aktualizáciu č"_s);
    // The Czech hint ends with a space and the Slovak one does not; both exact forms are pinned.
    row(Czech, Hint_Tree_ApplyChange, "apply hint", u"Použít změny v položce "_s);
    row(Slovak, Hint_Tree_ApplyChange, "apply hint", u"Použiť zmeny v položke"_s);
    // Prefixes of the navigation hints, followed by a document name.
    row(EngUS, fronta_back, "back", "Back :");
    row(Czech, fronta_back, "back", u"Zpět k :"_s);
    row(Slovak, fronta_Forward, "forward", "Vpred k :");
    // Rows that read the same in every language.
    for (const QString &language : AllLanguages) {
        row(language, Button_OK, "ok", "OK");
        row(language, SaveDialog_Database, "database", "Database");
        row(language, SaveDialog_Admin, "admin", "Administrator");
        row(language, User_Email, "e-mail", "E-mail");
    }
}

void TestLangMessages::singledOutRows()
{
    QFETCH(QString, language);
    QFETCH(int, id);
    QFETCH(QString, expected);
    SetCurrentLanguage(language);
    // The id is cast back to the enum to look up the text in the language set above.
    QCOMPARE(GetLangMessage(static_cast<TLangMessageID>(id)), expected);
}

void TestLangMessages::changedAndSaveQuestionJoinWithOneSpace_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English (US)") << EngUS << "The document has been changed! To save the document? ";
    QTest::newRow("Czech") << Czech << u"Dokument byl změněn! Chcete dokument uložit? "_s;
    QTest::newRow("Slovak") << Slovak << u"Dokument bol zmenený! Chcete dokument uložit? "_s;
}

void TestLangMessages::changedAndSaveQuestionJoinWithOneSpace()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    SetCurrentLanguage(language);
    // The unsaved-changes question shows the two texts joined directly.
    const QString joined = GetLangMessage(Mess_DocumentChanged) + GetLangMessage(Mess_DoYouSave);
    QCOMPARE(joined, expected);
    // One space joins the two texts and one trails the question, but two spaces never appear
    // together.
    QVERIFY(!joined.contains(QStringLiteral("  ")));
}

void TestLangMessages::switchingLanguageSwitchesLookup()
{
    // It ends back on Czech after English, showing that a language can be selected again after
    // switching away.
    SetCurrentLanguage(Czech);
    QCOMPARE(GetLangMessage(Lang_Deleted_Documents), u"Smazané dokumenty"_s);
    SetCurrentLanguage(Slovak);
    QCOMPARE(GetLangMessage(Lang_Deleted_Documents), u"Zmazané dokumenty"_s);
    SetCurrentLanguage(EngUS);
    QCOMPARE(GetLangMessage(Lang_Deleted_Documents), QStringLiteral("Deleted Documents"));
    SetCurrentLanguage(Czech);
    QCOMPARE(GetLangMessage(Lang_About), QStringLiteral("O programu"));
}

QTEST_GUILESS_MAIN(TestLangMessages)
#include "tst_langmessages.moc"

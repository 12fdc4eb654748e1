// Option.ini and the scrambling of its secrets.
#include "platform/IniFile.h"
#include "store/Options.h"

#include "tests/store/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "platform/VelmarError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class OptionsTest : public QObject {
    Q_OBJECT
private:
    // One temporary directory serves every test function, all writing the same Option.ini, so
    // tests that need no file remove it first.
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Option.ini"); }

private Q_SLOTS:
    void scramble_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("scrambled");
        // Each plain character becomes two upper-case hexadecimal digits, so the scrambled text is
        // twice as long and an empty text stays empty.
        QTest::newRow("secret") << "secret" << "53140C060C54";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("update number") << "42" << "1443";
        // A character up to U+00FF still takes one pair of digits.
        QTest::newRow("latin-1 keeps pairs") << QStringLiteral("é") << "C9";
        // Six equal letters give equal first and sixth pairs, while the pairs between differ.
        QTest::newRow("key wraps after five") << "aaaaaa" << "41100E150841";
    }
    void scramble()
    {
        QFETCH(QString, plain);
        QFETCH(QString, scrambled);
        // Each row must round-trip both ways, plain to scrambled and back.
        QCOMPARE(ScrambleText(plain), scrambled);
        QCOMPARE(UnscrambleText(scrambled), plain);
    }

    void unscramble_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("ok");
        // Lower-case digits are accepted, and a trailing unpaired digit is dropped. A
        // non-hexadecimal text yields an empty result with ok cleared.
        QTest::newRow("lower-case digits") << "53140c060c54" << "secret" << true;
        QTest::newRow("odd last digit ignored") << "53140C060C545" << "secret" << true;
        QTest::newRow("not hexadecimal") << "zz" << "" << false;
    }
    void unscramble()
    {
        QFETCH(QString, stored);
        // Preset to true so the "not hexadecimal" row shows that UnscrambleText clears it.
        bool ok = true;
        QTEST(UnscrambleText(stored, &ok), "plain");
        QTEST(ok, "ok");
    }

    // Text beyond Latin-1 (Czech letters, the euro sign, CJK characters and an emoji made of a
    // surrogate pair) must survive both the scramble and a save and load through the file.
    void charactersAboveLatin1SurviveARoundTrip()
    {
        const QString password = QStringLiteral("žluťoučký kůň € 中文 😀");
        QCOMPARE(UnscrambleText(ScrambleText(password)), password);
        TOption o;
        o.fPassword = password;
        o.SaveOption(path());
        TOption loaded;
        loaded.LoadOption(path());
        QCOMPARE(loaded.fPassword, password);
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("file"); // empty: no file at all
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("update");
        QTest::addColumn<int>("maxHistory");
        QTest::addColumn<QString>("language");
        // The defaults whenever nothing is read: auto login off, id -1, empty password, update
        // number 0, history maximum 20 and language Czech.
        QTest::newRow("no file") << "" << false << -1 << "" << 0 << 20 << "Czech";
        QTest::newRow("empty section") << "[Option]\n" << false << -1 << "" << 0 << 20 << "Czech";
        QTest::newRow("all keys") << "[Option]\nAuto Login=1\nUser ID=5\nPass=53140C060C54\nInfoAkt=1443\n"
                                     "Max History Count=7\nLanguageID=Slovak\n"
                                  << true << 5 << "secret" << 42 << 7 << "Slovak";
        // Only InfoAkt sets the update number on load; the Aktualizace key is not read.
        QTest::newRow("old key Aktualizace ignored") << "[Option]\nAktualizace=9\n" << false << -1 << "" << 0 << 20
                                                     << "Czech";
        // InfoAkt is read like the password: unscrambled, then parsed. A scrambled non-number, or
        // digits that are not hexadecimal, leave the update number at 0 while other keys such as
        // LanguageID still load.
        QTest::newRow("InfoAkt not a number") << "[Option]\nInfoAkt=" + ScrambleText("4x") + "\n" << false << -1
                                              << "" << 0 << 20 << "Czech";
        QTest::newRow("InfoAkt not scrambled") << "[Option]\nInfoAkt=zz\nLanguageID=English (US)\n" << false << -1
                                               << "" << 0 << 20 << "English (US)";
        // A password that fails to unscramble is left empty, not "before", and the keys after it
        // still load.
        QTest::newRow("bad password, the rest still loads")
            << "[Option]\nPass=xyz\nUser ID=3\nMax History Count=9\n" << false << 3 << "" << 0 << 9 << "Czech";
        QTest::newRow("non-numeric integers") << "[Option]\nUser ID=abc\nMax History Count=many\n" << false << -1 << ""
                                              << 0 << 20 << "Czech";
        // Max History Count has no range check: -5 is kept as read.
        QTest::newRow("negative maximum kept") << "[Option]\nMax History Count=-5\n" << false << -1 << "" << 0 << -5
                                               << "Czech";
    }
    void defaults()
    {
        QFETCH(QString, file);
        QFile::remove(path());
        if (!file.isEmpty())
            QVERIFY(writeTextFile(path(), file));
        TOption o;
        // Preset so every row proves LoadOption overwrites the password, even with no file or no
        // Pass key.
        o.fPassword = "before";
        o.LoadOption(path());
        QTEST(o.fAutoLogin, "autoLogin");
        QTEST(o.fID, "id");
        QTEST(o.fPassword, "password");
        QTEST(o.AktualizaceNo, "update");
        QTEST(o.fMaxHistoryCnt, "maxHistory");
        QTEST(o.fLanguage, "language");
    }

    void saveWritesEveryKeyInOrderAndKeepsTheRest()
    {
        // The foreign section and the stale Aktualizace key must survive the save. The saved keys
        // follow Aktualizace in the order listed below.
        QVERIFY(writeTextFile(path(), "[Other]\nkeep=me\n[Option]\nAktualizace=3\n"));
        TOption o;
        o.fAutoLogin = true;
        o.fID = 12;
        o.fPassword = "secret";
        o.AktualizaceNo = 42;
        o.fMaxHistoryCnt = 30;
        o.fLanguage = "English (US)";
        o.SaveOption(path());
        const TIniFile ini(path());
        QCOMPARE(ini.ReadString("Other", "keep", ""), QStringLiteral("me"));
        QCOMPARE(ini.ReadSection("Option"), (QStringList{"Aktualizace", "Auto Login", "User ID", "Pass", "InfoAkt",
                                                        "Max History Count", "LanguageID"}));
        QCOMPARE(ini.ReadString("Option", "Auto Login", ""), QStringLiteral("1"));
        QCOMPARE(ini.ReadString("Option", "Pass", ""), QStringLiteral("53140C060C54"));
        QCOMPARE(ini.ReadString("Option", "InfoAkt", ""), QStringLiteral("1443"));
        // The saved file must grant neither group read nor any access to others for reading or
        // writing.
        QVERIFY(!(QFile::permissions(path()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)));
        TOption loaded;
        loaded.LoadOption(path());
        QCOMPARE(loaded.fID, 12);
        QCOMPARE(loaded.fPassword, QStringLiteral("secret"));
        QCOMPARE(loaded.AktualizaceNo, 42);
        QCOMPARE(loaded.fLanguage, QStringLiteral("English (US)"));
    }

    // A full disk used to leave an empty Option.ini.
    void failedSaveKeepsTheOldFile()
    {
        TOption o;
        o.fID = 12;
        o.SaveOption(path());
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray old = f.readAll();
        f.close();
        // A 4096-character language makes the new content larger than the old file, so a limit of
        // the old size stops the write.
        o.fLanguage = QString(4096, 'x');
        {
            // While the limit equal to the old file's length is in force, the save must throw
            // VelmarError, and afterwards the file must hold the old bytes and still load.
            const FileSizeLimit full(old.size());
            QVERIFY(full.active());
            QVERIFY_THROWS_EXCEPTION(VelmarError, o.SaveOption(path()));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        TOption loaded;
        loaded.LoadOption(path());
        QCOMPARE(loaded.fID, 12);
    }

    void emptyPasswordIsAnEmptyValue()
    {
        QFile::remove(path());
        TOption o;
        o.SaveOption(path());
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An empty password is still written as a Pass key with an empty value, and lines end in
        // CR LF.
        QVERIFY(f.readAll().contains("Pass=\r\n"));
    }
};

QTEST_GUILESS_MAIN(OptionsTest)
#include "tst_store_options.moc"

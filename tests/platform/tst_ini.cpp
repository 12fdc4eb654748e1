/*
 * Checks TIniFile and TMemIniFile against real files in a temporary folder. Reads are
 * case-insensitive, take the first match and fall back to the default for a missing file, section
 * or key. Writes keep the order of the lines and end each line with CRLF. Sections can be listed
 * and erased. TMemIniFile touches the disk only on UpdateFile. A private file is readable by its
 * owner alone. A write that fails for lack of space throws VelmarError and leaves the old file
 * byte for byte.
 */
#include "platform/IniFile.h"
#include "platform/VelmarError.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstIni : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Each call makes a new file, t1.ini, t2.ini and so on from the counter, so the rows of a
    // data-driven test never read each other's content.
    QString write(const QByteArray &content)
    {
        const QString name = dir.filePath(QStringLiteral("t%1.ini").arg(++counter));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return name;
    }
    int counter = 0;

private Q_SLOTS:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("[DB]\nServer=host\n") << "DB" << "Server" << "host";
        QTest::newRow("case-insensitive") << QByteArray("[db]\nSERVER=host\n") << "DB" << "server" << "host";
        // The key repeats in the first section and the section itself repeats. Only the first A of
        // the first [DB] counts, giving 1.
        QTest::newRow("first match wins") << QByteArray("[DB]\nA=1\nA=2\n[DB]\nA=3\n") << "DB" << "A" << "1";
        // A key that is present with nothing after '=' returns the empty string, not the "def"
        // default passed in reads().
        QTest::newRow("empty value is empty, not default") << QByteArray("[DB]\nPass=\n") << "DB" << "Pass" << "";
        QTest::newRow("missing key gives default") << QByteArray("[DB]\nA=1\n") << "DB" << "B" << "def";
        QTest::newRow("missing section gives default") << QByteArray("[X]\nA=1\n") << "DB" << "A" << "def";
        // Blanks around the brackets, the section name, the key and the value are trimmed, and the
        // CR of CRLF is dropped. The space inside "v a" stays.
        QTest::newRow("blanks around") << QByteArray("  [ DB ]  \r\n  Key =  v a  \r\n") << "DB" << "Key" << "v a";
        QTest::newRow("comment skipped") << QByteArray("[DB]\n;A=1\nA=2\n") << "DB" << "A" << "2";
        QTest::newRow("utf8") << QByteArray("[DB]\nA=Žluťoučký\n") << "DB" << "A" << QStringLiteral("Žluťoučký");
        QTest::newRow("key in other section") << QByteArray("[X]\nA=1\n[DB]\nB=2\n") << "DB" << "A" << "def";
    }
    void reads()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TIniFile ini(write(content));
        QCOMPARE(ini.ReadString(section, key, "def"), expected);
    }

    void missingFileReadsDefaults()
    {
        TIniFile ini(dir.filePath("absent.ini"));
        QCOMPARE(ini.ReadString("DB", "Server", "localhost"), QString("localhost"));
        QCOMPARE(ini.ReadInteger("DB", "N", 7), 7);
        QVERIFY(ini.ReadSections().isEmpty());
    }

    void numbersAndBools()
    {
        // "4x" is not wholly a number, so the default -1 comes back. The 0x prefix is read as
        // hexadecimal, so 0x1F gives 31.
        TIniFile ini(write("[S]\nN=42\nBad=4x\nHex=0x1F\nT=1\nF=0\nWord=yes\n"));
        QCOMPARE(ini.ReadInteger("S", "N", 0), 42);
        QCOMPARE(ini.ReadInteger("S", "Bad", -1), -1);
        QCOMPARE(ini.ReadInteger("S", "Hex", 0), 31);
        QCOMPARE(ini.ReadBool("S", "T", false), true);
        QCOMPARE(ini.ReadBool("S", "F", true), false);
        QCOMPARE(ini.ReadBool("S", "Word", true), true);
    }

    void writeKeepsOrderAndOtherLines()
    {
        // In the expected text every line ends in CRLF, the replaced key takes the case it was
        // written with ("X"), and the new key goes after the last key of [A], before its blank
        // line. The new section [C] gets a blank line in front of it.
        const QString name = write("; comment\n[A]\nx=1\n\n[B]\ny=2\n");
        {
            TIniFile ini(name);
            ini.WriteString("a", "X", "10");  // replaces, keeps the key's place
            ini.WriteString("A", "z", "3");   // appended to its section, before the blank line
            ini.WriteString("C", "w", "4");   // new section at the end
        }
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QString("; comment\r\n[A]\r\nX=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n"));
    }

    void sectionsAndErase()
    {
        const QString name = write("[A]\nx=1\n[B]\ny=2\nz=3\n");
        TIniFile ini(name);
        // Section names keep their case from the file, while ReadSection("b") still finds [B].
        QCOMPARE(ini.ReadSections(), QStringList({"A", "B"}));
        QCOMPARE(ini.ReadSection("b"), QStringList({"y", "z"}));
        // Both the deletion and the erase use a different case from the file. A second TIniFile
        // then reads them back, which proves the changes reached the disk.
        ini.DeleteKey("B", "Y");
        ini.EraseSection("a");
        TIniFile again(name);
        QCOMPARE(again.ReadSections(), QStringList({"B"}));
        QCOMPARE(again.ReadSection("B"), QStringList({"z"}));
        QVERIFY(again.ValueExists("b", "Z"));
        QVERIFY(!again.SectionExists("A"));
    }

    void memIniWritesOnlyOnUpdate()
    {
        const QString name = dir.filePath("mem.ini");
        TMemIniFile ini(name);
        ini.WriteString("S", "k", "v");
        // WriteString on TMemIniFile is held in memory, so the file does not exist yet.
        QVERIFY(!QFile::exists(name));
        ini.UpdateFile();
        QCOMPARE(TIniFile(name).ReadString("S", "k", ""), QString("v"));
    }

    void privateFileIsOwnerOnly()
    {
        const QString name = dir.filePath("secret.ini");
        TIniFile ini(name);
        ini.setPrivate(true);
        ini.WriteString("S", "Pass", "x");
        // After masking, no read bit may remain for the group or for others.
        QCOMPARE(QFile::permissions(name) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    }

    // A write that fails part way (the disk fills up) is reported, and the old
    // file stays whole: nothing is written in place, no temporary file is left.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("everyWrite"); // TIniFile writes at once, TMemIniFile on UpdateFile
        QTest::newRow("TMemIniFile") << false;
        QTest::newRow("TIniFile") << true;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, everyWrite);
        QTemporaryDir folder;
        const QString name = folder.filePath("Option.ini");
        // CRLF line endings, so the final byte-for-byte comparison matches what TIniFile itself
        // writes.
        const QByteArray old = "[Option]\r\nUser ID=7\r\n";
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // A value of 4096 bytes is far beyond the 16 extra bytes the limit allows, so the write
        // must fail part way.
        const QString longValue(4096, 'x');
        {
            // The limit lasts only for this block and is lifted before the file is read back.
            // active() makes the test fail, rather than pass with nothing proved, if the limit
            // could not be set.
            const FileSizeLimit full(old.size() + 16);
            QVERIFY(full.active());
            if (everyWrite) {
                TIniFile ini(name);
                QVERIFY_THROWS_EXCEPTION(VelmarError, ini.WriteString("Option", "Pass", longValue));
            } else {
                TMemIniFile ini(name);
                ini.WriteString("Option", "Pass", longValue);
                QVERIFY_THROWS_EXCEPTION(VelmarError, ini.UpdateFile());
            }
        }
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // Only Option.ini may be in the folder, so any temporary file left behind by the failed
        // write would show up here.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Option.ini"});
    }

    void unwritableFileThrows()
    {
        // The parent folders do not exist, so the first write must throw instead of being lost
        // without a sign.
        TIniFile ini(dir.filePath("no/such/folder/x.ini"));
        QVERIFY_THROWS_EXCEPTION(VelmarError, ini.WriteString("S", "k", "v"));
    }
};

QTEST_GUILESS_MAIN(TstIni)
#include "tst_ini.moc"

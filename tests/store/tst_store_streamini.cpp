// The in-memory INI text that keeps every line as read.
#include "store/StreamIni.h"

#include <QBuffer>
#include <QtTest>

namespace {
// Collects every stored line into a fresh list; GetStrings itself appends to what the list already
// holds (see listings).
QStringList content(const TMemIniStream &ini)
{
    QStringList lines;
    ini.GetStrings(lines);
    return lines;
}

// The bytes and the buffer die when this returns, while the object is used afterwards, so
// everything it needs is read during construction.
std::unique_ptr<TMemIniStream> load(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return std::make_unique<TMemIniStream>(buffer);
}
} // namespace

class StreamIniTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("written");
        // On load, lines before the first header and comment lines are dropped. Each section is
        // then written with one empty line after it, and the empty input line after k=v does not
        // add a second one.
        QTest::newRow("lines before the first header and comments are lost")
            << "lost=1\n; note\n[A]\n;gone\nk=v\n\n" << QStringList{"[A]", "k=v", ""};
        // "[B] " with a trailing blank is not a header, so it stays a line of section A. The
        // "\r\n" ending of x=y is stripped.
        QTest::newRow("a header with a blank after ] is a line")
            << "[A]\nk=v\n[B] \nx=y\r\n" << QStringList{"[A]", "k=v", "[B] ", "x=y", ""};
        // "[]" is a section with an empty name, while a lone "[" is an ordinary line.
        QTest::newRow("[] is a section, [ alone a line") << "[]\n[\nk=v\n" << QStringList{"[]", "[", "k=v", ""};
        // Two headers that differ only in case remain two separate sections, each followed by its
        // own empty line.
        QTest::newRow("repeated names stay two sections")
            << "[Sec]\na=1\n[sec]\na=2\n" << QStringList{"[Sec]", "a=1", "", "[sec]", "a=2", ""};
        QTest::newRow("empty") << "" << QStringList{};
        // The byte-order mark is removed before header detection, so "[RV]" is still the first
        // section.
        QTest::newRow("a byte-order mark does not hide the first header")
            << QStringLiteral("\uFEFF[RV]\nk=v\n") << QStringList{"[RV]", "k=v", ""};
        QTest::newRow("a line of blanks is an ordinary line") << "[A]\nk=v\n   \n" << QStringList{"[A]", "k=v", "   ", ""};
    }
    void loading()
    {
        QFETCH(QString, text);
        QTEST(content(*load(text)), "written");
    }

    void reads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The value is everything after the first "=" with its blanks kept, so a later "=" is part
        // of the value. Lookups compare section and key names without regard to case.
        QTest::newRow("exact value") << "A" << "k" << " v = w ";
        QTest::newRow("case-insensitive") << "a" << "K" << " v = w ";
        // The stored key is " x", with its leading blank, so a lookup for "x" falls back to the
        // default.
        QTest::newRow("name with a leading blank is not trimmed") << "A" << "x" << "default";
        QTest::newRow("name with its blank") << "A" << " x" << "1";
        // A key that is present with an empty value gives "", not the default.
        QTest::newRow("empty value is not the default") << "A" << "e" << "";
        // When two sections differ only in case, reads look only in the first one.
        QTest::newRow("only the first of repeated sections") << "sec" << "a" << "1";
        QTest::newRow("missing section") << "Z" << "k" << "default";
        // A line without "=" is not a key, even though its whole text matches the name asked for.
        QTest::newRow("line without =") << "A" << "plain" << "default";
        QTest::newRow("section with a blank in its name") << " B" << "y" << "2";
    }
    void reads()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        const auto ini = load("[A]\nk= v = w \n x=1\ne=\nplain\n[Sec]\na=1\n[sec]\na=2\n[ B]\ny=2\n");
        QTEST(ini->ReadString(section, key, "default"), "value");
    }

    void writes()
    {
        auto ini = load("[Sec]\na=1\n[sec]\na=2\n");
        ini->WriteString("SEC", "A", "3");   // replaces in the first section, keeps the name as written
        ini->WriteString("Sec", "b", "4");   // appended to the section
        ini->WriteString("New", "k", "v");   // a new section at the end
        QCOMPARE(content(*ini), (QStringList{"[Sec]", "A=3", "b=4", "", "[sec]", "a=2", "", "[New]", "k=v", ""}));
        // "sec" matches the first section, [Sec], which at this point holds A=3 and b=4, so A=3 is
        // removed. A missing section makes DeleteKey do nothing.
        ini->DeleteKey("sec", "a");
        ini->DeleteKey("missing", "a");
        ini->EraseSection("SEC"); // the first of the two only
        QCOMPARE(content(*ini), (QStringList{"[sec]", "a=2", "", "[New]", "k=v", ""}));
        QVERIFY(ini->SectionExists("new"));
        QVERIFY(ini->ValueExists("new", "K"));
        // After the erase, [sec] is the first matching section, so its a=2 is read.
        QCOMPARE(ini->ReadInteger("sec", "a", 0), 2);
    }

    // A new key goes after every line of its section, a line of blanks included.
    void writeAppendsAfterBlankLines()
    {
        auto ini = load("[A]\nk=v\n  \n[B]\nx=y\n");
        ini->WriteString("A", "n", "1");
        QCOMPARE(content(*ini), (QStringList{"[A]", "k=v", "  ", "n=1", "", "[B]", "x=y", ""}));
    }

    // A key written with a name like a header stays a key of its section.
    void keyLikeASectionHeader()
    {
        auto ini = load("[RV]\nk=v\n[Other]\nx=1\n");
        // The written line reads "[a=b]", which looks like a header, yet it stays a key of RV. The
        // next key also still lands in RV, both in memory and after a save and reload, while a
        // loaded "[a=b]" in sectionNameWithEqualsSign is a section.
        ini->WriteString("RV", "[a", "b]");
        ini->WriteString("RV", "after", "1");
        QCOMPARE(ini->ReadString("RV", "[a", "default"), QStringLiteral("b]"));
        QCOMPARE(ini->ReadSections(), (QStringList{"RV", "Other"}));
        QCOMPARE(ini->ReadSection("RV"), (QStringList{"k", "[a", "after"}));
        QCOMPARE(ini->ReadString("RV", "after", "default"), QStringLiteral("1"));
        ini->WriteString("[x", "[y", "z]"); // in a new section too
        QCOMPARE(ini->ReadString("[x", "[y", "default"), QStringLiteral("z]"));

        // Written out and read back, the keys are still keys.
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::ReadWrite));
        ini->SaveToStream(buffer);
        auto again = load(QString::fromUtf8(buffer.data()));
        QCOMPARE(again->ReadSections(), (QStringList{"RV", "Other", "[x"}));
        QCOMPARE(again->ReadString("RV", "[a", "default"), QStringLiteral("b]"));
        QCOMPARE(again->ReadString("[x", "[y", "default"), QStringLiteral("z]"));
    }

    // A section whose name holds "=" stays a section, beside keys like headers.
    void sectionNameWithEqualsSign()
    {
        auto ini = load("[RV]\nk=v\n\n[a=b]\nx=1\n\n[Last]\ny=2\n");
        QCOMPARE(ini->ReadSections(), (QStringList{"RV", "a=b", "Last"}));
        QCOMPARE(ini->ReadString("a=b", "x", "default"), QStringLiteral("1"));
        ini->WriteString("RV", "[c", "d]");
        ini->WriteString("n=m", "z", "3"); // a new section at the end
        ini->WriteString("[p=q]", "[r", "s]");

        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::ReadWrite));
        ini->SaveToStream(buffer);
        auto again = load(QString::fromUtf8(buffer.data()));
        QCOMPARE(again->ReadSections(), (QStringList{"RV", "a=b", "Last", "n=m", "[p=q]"}));
        QCOMPARE(again->ReadSection("RV"), (QStringList{"k", "[c"}));
        QCOMPARE(again->ReadString("a=b", "x", "default"), QStringLiteral("1"));
        QCOMPARE(again->ReadString("Last", "y", "default"), QStringLiteral("2"));
        QCOMPARE(again->ReadString("n=m", "z", "default"), QStringLiteral("3"));
        QCOMPARE(again->ReadString("[p=q]", "[r", "default"), QStringLiteral("s]"));
        // The reloaded lines must equal the in-memory lines, so saving and loading agree line for
        // line.
        QCOMPARE(content(*again), content(*ini));
    }

    void listings()
    {
        const auto ini = load("[A]\nk=v\nplain\n[B]\n");
        QCOMPARE(ini->ReadSections(), (QStringList{"A", "B"}));
        // ReadSection lists key names, and a line without "=" gives an empty name. A missing
        // section gives an empty list.
        QCOMPARE(ini->ReadSection("a"), (QStringList{"k", ""}));
        QCOMPARE(ini->ReadSection("missing"), QStringList{});
        QStringList values{"old"};
        // The list is replaced, so "old" is gone, and the raw lines are returned, including the
        // one without "=".
        ini->ReadSectionValues("A", values);
        QCOMPARE(values, (QStringList{"k=v", "plain"}));
        QStringList appended{"first"};
        ini->GetStrings(appended);
        QCOMPARE(appended.first(), QStringLiteral("first"));
    }

    void streamRoundTrip()
    {
        // A non-ASCII value must survive being saved as UTF-8 and reloaded.
        const auto ini = load(QStringLiteral("[RV]\nFont=Žluť\n"));
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ini->SaveToStream(out);
        out.close();
        QCOMPARE(content(*load(QString::fromUtf8(bytes))), content(*ini));
        // Clear drops every line, leaving nothing to write.
        ini->Clear();
        QCOMPARE(content(*ini), QStringList{});
    }
};

QTEST_GUILESS_MAIN(StreamIniTest)
#include "tst_store_streamini.moc"

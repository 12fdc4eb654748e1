// Link tags: reading, writing and the helpers behind them.
#include "store/Data.h"

#include <QtTest>

// Table-driven checks of ParseCodeUrl, CutToken, the web and e-mail address checks, MakeCodeUrl
// and ReplaceChar.
class CodeUrlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("docId");  // preset 777
        QTest::addColumn<QString>("text"); // preset "preset"
        // A tag has the form code:number\text. The text runs only up to the next backslash, and a
        // part that is left out keeps its preset.
        QTest::newRow("document") << "1:123\\Intro" << 1 << 123 << "Intro";
        QTest::newRow("no number keeps the preset") << "1:\\Intro" << 1 << 777 << "Intro";
        QTest::newRow("no text") << "1:123" << 1 << 123 << "preset";
        QTest::newRow("text stops at the next backslash") << "0:12\\Laws\\Old" << 0 << 12 << "Laws";
        QTest::newRow("history command") << "9:55\\show" << 9 << 55 << "show";
        // A code longer than one character returns -1, but the number and the text are still
        // written: docId becomes 5 and text becomes "A".
        QTest::newRow("longer code") << "12:5\\A" << -1 << 5 << "A";
        QTest::newRow("no colon") << "plain text" << -1 << 777 << "preset";
        QTest::newRow("empty") << "" << -1 << 777 << "preset";
        // A lower-case web address anywhere in the tag rejects the whole tag, and neither output
        // is touched. The capitals case passes because IsWebAddress does not match capitals.
        QTest::newRow("web address") << "1:5\\see www.example.com" << -1 << 777 << "preset";
        QTest::newRow("e-mail address") << "mailto:jan.novak@example.cz" << -1 << 777 << "preset";
        QTest::newRow("web address in capitals is a tag") << "1:5\\WWW.EXAMPLE.COM" << 1 << 5 << "WWW.EXAMPLE.COM";
        QTest::newRow("file") << "2:\\report.pdf" << 2 << 777 << "report.pdf";
        QTest::newRow("colon only") << "1:" << 1 << 777 << "preset";
        QTest::newRow("negative number") << "1:-1\\x" << 1 << -1 << "x";
        // Not ours: reported as no valid link instead of an exception.
        QTest::newRow("web address without www") << "http://example.org/a" << -1 << 777 << "preset";
        // "C:\docs\a.rtf" gives -1, leaves docId at 777 because the number part is empty, and
        // still takes "docs" as the text.
        QTest::newRow("drive letter") << "C:\\docs\\a.rtf" << -1 << 777 << "docs";
        QTest::newRow("letter code") << "x:5\\A" << -1 << 5 << "A";
        // A non-numeric number writes nothing, which differs from the letter code case, where the
        // number and the text are still filled.
        QTest::newRow("non-numeric number") << "1:abc\\A" << -1 << 777 << "preset";
    }
    void parse()
    {
        QFETCH(QString, tag);
        // The presets show which outputs the parser leaves untouched on each path.
        int docId = 777;
        QString text = "preset";
        QTEST(ParseCodeUrl(tag, docId, text), "code");
        QTEST(docId, "docId");
        QTEST(text, "text");
    }

    void cutToken_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("rest");
        // CutToken moves what precedes the first separator into head and leaves the rest in s,
        // dropping the separator itself.
        QTest::newRow("first separator") << "a:b:c" << "a" << "b:c";
        // Without a separator, the whole string goes to head and s becomes empty.
        QTest::newRow("none") << "abc" << "abc" << "";
        QTest::newRow("leading") << ":b" << "" << "b";
    }
    void cutToken()
    {
        QFETCH(QString, s);
        QString head;
        CutToken(s, ':', head);
        QTEST(head, "head");
        QTEST(s, "rest");
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("mail");
        QTest::newRow("web") << "http://www.kvan.cz/x" << true << false;
        QTest::newRow("capitals") << "WWW.KVAN.CZ" << false << false;
        // The pattern's \w matches only ASCII letters here, so a host with accented letters is not
        // counted as a web address.
        QTest::newRow("non-ASCII letters are not \\w") << QStringLiteral("www.čau.cz") << false << false;
        QTest::newRow("mail") << "a.b-c@mail.example.com" << false << true;
        QTest::newRow("mail with long domain end") << "a@b.museum" << false << true; // matches a prefix
        QTest::newRow("neither") << "1:5\\Intro" << false << false;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QTEST(IsWebAddress(text), "web");
        QTEST(IsEmailAddress(text), "mail");
    }

    void makeCodeUrl_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QByteArray>("tag");
        QTest::newRow("ascii") << "12\\Laws" << QByteArray("0:12\\Laws");
        // MakeCodeUrl prefixes the code character and a colon, then encodes the caption in a
        // single-byte code page, so each Czech letter becomes one byte.
        QTest::newRow("czech letters") << QStringLiteral("5\\Zákon č. 1") << QByteArray("0:5\\Z\xe1kon \xe8. 1");
        QTest::newRow("letters the code page lacks") << QStringLiteral("5\\中ø😀") << QByteArray("0:5\\???");
    }
    void makeCodeUrl()
    {
        QFETCH(QString, caption);
        TVelmarData data;
        QTEST(data.MakeCodeUrl('0', caption), "tag");
    }

    void replaceChar()
    {
        // The replacement character is the first argument and the replaced one the second. Both
        // passes are needed to turn "\r\n" into two blanks.
        QString s = "line\r\nnext";
        ReplaceChar(s, ' ', '\r');
        ReplaceChar(s, ' ', '\n');
        QCOMPARE(s, QStringLiteral("line  next"));
    }
};

QTEST_GUILESS_MAIN(CodeUrlTest)
#include "tst_store_codeurl.moc"

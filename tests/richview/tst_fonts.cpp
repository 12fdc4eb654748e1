// The layout tests must lay out the same pages on every machine where
// tools/install-deps.sh ran: they may see no font it did not install, and the
// documents' font names must reach their metric twins among those fonts.
#include "platform/richview/RVStyle.h"

#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Gives the program's standard output, or an empty string when it does not finish within 60 s,
// crashes or exits non-zero, so callers read a failed command as one that printed nothing.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The font packages the install step names, and the font files they hold.
QSet<QString> installedFontFiles(QStringList &packages)
{
    // Reads the install script from the source tree; if it cannot be opened, the empty set and an
    // untouched package list make the test's checks fail.
    QFile script(QStringLiteral(VELMAR_SOURCE_DIR "/tools/install-deps.sh"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    // Each "fonts-…" word in the script counts as a package name; repeats are kept out so each
    // package is queried once.
    static const QRegularExpression name(QStringLiteral("\\bfonts-[a-z0-9.+-]+"));
    for (const auto &m : name.globalMatch(QString::fromUtf8(script.readAll())))
        if (!packages.contains(m.captured()))
            packages.append(m.captured());
    QSet<QString> files;
    // dpkg-query -L lists every path the package owns, directories included; only regular files
    // are kept, canonicalised so that a font reached through a link compares equal to what fc-list
    // prints.
    for (const QString &pkg : packages)
        for (const QString &line : run(QStringLiteral("dpkg-query"), {QStringLiteral("-L"), pkg}).split('\n'))
            if (QFileInfo(line).isFile())
                files.insert(QFileInfo(line).canonicalFilePath());
    return files;
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyInstalledFontsAreSeen()
    {
        // Without FONTCONFIG_FILE, fontconfig falls back to the machine's own setup and would see
        // fonts outside the installed packages.
        QVERIFY2(!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"),
                 "run through ctest: the tests' own fontconfig file is not in use");
        QStringList packages;
        const QSet<QString> installed = installedFontFiles(packages);
        QVERIFY2(!packages.isEmpty(), "tools/install-deps.sh names no font package");
        QVERIFY2(!installed.isEmpty(), qPrintable("no files of " + packages.join(' ') + ": run tools/install-deps.sh"));

        // The format prints one font file per line; empty lines are dropped, so no output at all
        // gives an empty list.
        const QStringList seen = run(QStringLiteral("fc-list"), {QStringLiteral("--format=%{file}\\n")})
                                     .split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!seen.isEmpty(), "fc-list shows no font");
        QStringList strays;
        // Both sides are compared as canonical paths; anything fontconfig sees that no listed
        // package owns is a stray.
        for (const QString &file : seen)
            if (!installed.contains(QFileInfo(file).canonicalFilePath()))
                strays.append(QFileInfo(file).canonicalFilePath());
        QVERIFY2(strays.isEmpty(), qPrintable("fonts not installed by tools/install-deps.sh (" + packages.join(' ')
                                              + "): " + strays.join(", ")));
    }

    void documentFontsUseTheirMetricTwins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        // Each row pairs a font name the documents ask for with the family that must be drawn in
        // its place.
        QTest::newRow("style sheet text") << "Arial" << "Liberation Sans";
        QTest::newRow("style sheet Courier") << "Courier New" << "Liberation Mono";
        QTest::newRow("imported documents' serif") << "Times New Roman" << "Liberation Serif";
        QTest::newRow("dialogs") << "Tahoma" << "DejaVu Sans";
    }
    void documentFontsUseTheirMetricTwins()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFont font(name);
        font.setPointSize(10);
        // QFontInfo reports the family fontconfig actually matched, not the name asked for.
        QCOMPARE(QFontInfo(font).family(), family);
        // A bold face exists too: a missing one would be synthesised with other widths.
        font.setBold(true);
        QCOMPARE(QFontInfo(font).family(), family);
        QVERIFY(QFontInfo(font).bold());
    }

    void theStyleSheetUsesOnlyMappedFonts()
    {
        const RVStyle style = RVStyle::standard();
        // Every text style of the standard sheet must resolve to a Liberation family, whatever
        // name it carries.
        for (const RVTextStyle &text : style.textStyles()) {
            const QString name = text.fontFamily;
            QVERIFY2(QFontInfo(QFont(name)).family().startsWith(QLatin1String("Liberation ")),
                     qPrintable(name + " is drawn with " + QFontInfo(QFont(name)).family()));
        }
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"

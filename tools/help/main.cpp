// The help viewer that F1 starts beside the program:
//   Velmar_Help [--lang cs|sk|en] [--section TITLE]
// It shows help/LANG/index.html from its own folder.
#include "lang/Lang_Czech.h"
#include "lang/Lang_EngUS.h"
#include "lang/Lang_Slovak.h"
#include "tools/help/HelpWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("lang"), QStringLiteral("cs, sk or en"), QStringLiteral("code"),
                       QStringLiteral("cs")});
    options.addOption({QStringLiteral("section"), QStringLiteral("heading to show"), QStringLiteral("title")});
    options.addHelpOption();
    options.process(app);
    const QString lang = options.value(QStringLiteral("lang"));
    const char16_t *const *texts = lang == QLatin1String("en")   ? EngUSMessages
                                   : lang == QLatin1String("sk") ? SlovakMessages
                                                                  : CzechMessages;
    const QString code = lang == QLatin1String("en") || lang == QLatin1String("sk") ? lang : QStringLiteral("cs");
    HelpWindow window(texts);
    window.open(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/%1/index.html").arg(code)));
    window.show();
    // Once the window has its size: the heading goes to the top of the view.
    if (options.isSet(QStringLiteral("section")))
        QTimer::singleShot(0, &window, [&] { window.showSection(options.value(QStringLiteral("section"))); });
    return app.exec();
}

// Build tool: makes the help viewer's HTML and the PDF manual of one language
// from its Markdown source.
//   velmar-manual SOURCE.md HTML_FOLDER PDF_FILE
#include "tools/manual/ManualDocument.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: velmar-manual SOURCE.md HTML_FOLDER PDF_FILE\n";
        return 2;
    }
    ManualDocument manual(args[1]);
    if (!manual.isValid()) {
        err << "velmar-manual: " << manual.error() << '\n';
        return 1;
    }
    for (const QString &name : manual.missingImages())
        err << "velmar-manual: warning: no screenshot " << name << " (tools/manual/make-screenshots.sh makes them)\n";
    if (!manual.writeHtml(args[2]) || !manual.writePdf(args[3])) {
        err << "velmar-manual: cannot write " << args[2] << " or " << args[3] << ' ' << manual.error() << '\n';
        return 1;
    }
    return 0;
}

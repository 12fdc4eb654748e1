#include "update/PackageCommands.h"

#include <QRegularExpression>

namespace {

// The command's words, upper-cased, with literals, quoted names and comments
// replaced by a blank.
QString bareWords(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            qsizetype end = i + 1;
            while (end < sql.size()) {
                if (sql[end] == c) {
                    if (end + 1 < sql.size() && sql[end + 1] == c) { // doubled: part of the text
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            i = end;
            out += ' ';
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n')
                ++i;
            out += ' ';
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
            out += ' ';
        } else {
            out += c.toUpper();
        }
    }
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return out.replace(space, QStringLiteral(" ")).trimmed();
}

bool startsWithWord(const QString &words, const QString &word)
{
    return words.startsWith(word) && (words.size() == word.size() || !words[word.size()].isLetterOrNumber());
}

} // namespace

PackageCommand::Kind PackageCommand::classify(const QString &sql)
{
    QString words = bareWords(sql);
    while (words.endsWith(';'))
        words = words.chopped(1).trimmed();
    if (startsWithWord(words, QStringLiteral("COMMIT")))
        return Kind::StepEnd;
    for (const char *word : {"ROLLBACK", "SET TRANSACTION", "SAVEPOINT", "RELEASE SAVEPOINT"})
        if (startsWithWord(words, QString::fromLatin1(word)))
            return Kind::Refused;
    // Work committed on its own inside a command cannot be undone with it,
    // so a stop in between would apply it twice.
    static const QRegularExpression autonomous(QStringLiteral("\\bAUTONOMOUS TRANSACTION\\b"));
    if (autonomous.match(words).hasMatch())
        return Kind::Refused;
    return Kind::Statement;
}

QList<PackageCommand> ReadPackageCommands(const DbConnection &update)
{
    return DbReadTogether(update, [&] {
        QList<PackageCommand> commands;
        DbQuery q(update);
        q.setSql("SELECT IDDATAUPDATE, SQLCOMMAND FROM DATAUPDATE ORDER BY IDDATAUPDATE;");
        for (q.open(); !q.eof(); q.next()) {
            QString sql = q.asString("SQLCOMMAND");
            // A script saved with a byte order mark: the mark is no part of the command.
            if (sql.startsWith(QChar(0xFEFF)))
                sql.remove(0, 1);
            commands.append({q.asInt("IDDATAUPDATE"), sql, PackageCommand::classify(sql)});
        }
        return commands;
    });
}

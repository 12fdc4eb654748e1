#include "update/UpdateApply.h"

#include <QList>

int ReadDataVersion(const DbConnection &data)
{
    {
        DbQuery q(data);
        q.add("select count(*) as N from RDB$RELATION_FIELDS");
        q.add("where RDB$RELATION_NAME = 'LASTUPDATE' and RDB$FIELD_NAME = 'VERZE'");
        q.open();
        const bool hasColumn = q.asInt("N") > 0;
        q.close();
        if (!hasColumn) {
            q.setSql("ALTER TABLE LASTUPDATE ADD VERZE CISLO;");
            q.exec();
        }
    }
    DbQuery q(data);
    q.setSql("SELECT VERZE FROM LASTUPDATE;");
    q.open();
    return q.asInt("VERZE");
}

QList<UpdateApplier::Command> UpdateApplier::readCommands() const
{
    QList<Command> commands;
    DbQuery q(m_update);
    q.setSql("SELECT IDDATAUPDATE, SQLCOMMAND FROM DATAUPDATE ORDER BY IDDATAUPDATE;");
    for (q.open(); !q.eof(); q.next()) {
        QString sql = q.asString("SQLCOMMAND");
        // A script saved with a byte order mark: the mark is no part of the command.
        if (sql.startsWith(QChar(0xFEFF)))
            sql.remove(0, 1);
        commands.append({q.asInt("IDDATAUPDATE"), sql});
    }
    return commands;
}

void UpdateApplier::apply(int updateNo)
{
    const QList<Command> commands = readCommands();
    if (Progress)
        Progress(0, int(commands.size()));
    m_data.StartTransaction();
    try {
        for (int i = 0; i < commands.size(); ++i) {
            if (Cancelled && Cancelled())
                throw UpdateCancelled();
            run(commands[i]);
            if (Progress)
                Progress(i + 1, int(commands.size()));
        }
        if (Cancelled && Cancelled())
            throw UpdateCancelled();
        recordVersion(updateNo);
        m_data.Commit();
    } catch (...) {
        m_data.Rollback();
        throw;
    }
}

void UpdateApplier::run(const Command &command)
{
    // Only the data a command names travels with it; a command naming none
    // runs as it stands.
    QStringList columns;
    for (const QString &name : DbQuery::ParameterNames(command.sql))
        for (int k = 1; k <= 3; ++k)
            for (const char *kind : {"BIN", "TEXT"}) {
                const QString column = QStringLiteral("DATA%1%2").arg(k).arg(QLatin1String(kind));
                if (name == column && !columns.contains(column))
                    columns.append(column);
            }
    DbQuery statement(m_data);
    statement.setSql(command.sql);
    if (!columns.isEmpty()) {
        DbQuery data(m_update);
        data.add("SELECT " + columns.join(", ") + " FROM DATAUPDATE");
        data.add("WHERE IDDATAUPDATE = :ID");
        data.bind("ID", command.id);
        data.open();
        for (const QString &column : columns) {
            if (data.isNull(column))
                statement.bind(column, column.endsWith(QLatin1String("BIN"))
                                           ? QVariant(QMetaType::fromType<QByteArray>())
                                           : QVariant(QMetaType::fromType<QString>()));
            else if (column.endsWith(QLatin1String("BIN")))
                statement.bindBlob(column, data.asBytes(column));
            else
                statement.bindText(column, data.asString(column));
        }
    }
    statement.exec();
}

void UpdateApplier::recordVersion(int updateNo)
{
    DbQuery q(m_data);
    q.setSql("UPDATE LASTUPDATE SET VERZE = :VERZE;");
    q.bind("VERZE", updateNo);
    q.exec();
    if (q.rowsAffected() > 0)
        return;
    q.setSql("UPDATE OR INSERT INTO LASTUPDATE (ID, VERZE) VALUES (1, :VERZE) MATCHING (ID);");
    q.bind("VERZE", updateNo);
    q.exec();
}

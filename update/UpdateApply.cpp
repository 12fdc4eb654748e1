/*
 * Applies a package's commands to the data database in steps, each inside its own transaction. A
 * step ends at a COMMIT command, after a command that changes metadata, or at the package's end.
 * In each step's transaction the ledger records the step's last command id, or that the update is
 * done, so a later apply resumes after it. A refused command anywhere stops the whole package
 * before anything runs. Every failure leaves as UpdateStopped, carrying the start of the failing
 * step.
 */
#include "update/UpdateApply.h"

#include "update/UpdateLedger.h"

#include <QList>

void UpdateApplier::apply(int updateNo)
{
    const QList<PackageCommand> commands = ReadPackageCommands(m_update);
    const int total = int(commands.size());
    UpdateLedger ledger(m_data);
    // Skips commands already committed: with ids 10, 20, 30 and resumeAfter 20, next starts at 2.
    const int resumeAfter = ledger.resumeAfter(updateNo);
    int next = 0;
    while (next < total && commands[next].Id <= resumeAfter)
        ++next;
    // Checked over the whole package, commands already done included, before any transaction
    // opens.
    for (const PackageCommand &command : commands)
        if (command.kind == PackageCommand::Kind::Refused)
            throw UpdateStopped(UpdateStopped::Why::Refused, updateNo, next, total, command.Id, command.Sql.trimmed());
    if (Progress)
        Progress(next, total);

    // A do loop, so even with every command done, or an empty package, one pass runs and records
    // the update as done.
    do {
        const int stepStart = next;
        const auto stopped = [&](UpdateStopped::Why why, int commandId, const QString &error) {
            return UpdateStopped(why, updateNo, stepStart, total, commandId, error);
        };
        // The command blamed if the commit fails: the step's first one, or 0 when none is left.
        int failing = stepStart < total ? commands[stepStart].Id : 0;
        try {
            DbTransaction step(m_data);
            for (; next < total; ++next) {
                const PackageCommand &command = commands[next];
                failing = command.Id;
                if (cancelled())
                    throw stopped(UpdateStopped::Why::Cancelled, command.Id, QString());
                // A COMMIT command only ends the step; its text is never sent to the database.
                if (command.kind == PackageCommand::Kind::StepEnd) {
                    ++next;
                    break;
                }
                DbQuery statement(m_data);
                run(command, statement);
                // A command that changes metadata ends its step, so it is committed before any
                // later command runs.
                if (statement.changesMetadata()) {
                    ++next;
                    break;
                }
            }
            // Written inside the step's transaction, so the ledger and the work commit together;
            // commands[next - 1] is the step's last command.
            if (next < total)
                ledger.recordStep(updateNo, commands[next - 1].Id);
            else
                ledger.recordDone(updateNo);
            step.commit(); // a metadata change is carried out here, and may fail here
        } catch (const UpdateStopped &) {
            throw;
        } catch (const DbCancelledError &) {
            // Errors are reported with stepStart, not next, as the point reached.
            throw stopped(UpdateStopped::Why::Cancelled, failing, QString());
        } catch (const DatabaseError &e) {
            throw stopped(UpdateStopped::Why::Failed, failing, e.message());
        }
        if (Progress)
            Progress(next, total);
    } while (next < total);
}

// Binds a command's data parameters from its own DATAUPDATE row; only the names DATA1BIN to
// DATA3TEXT count, so :DATA2TEXT and :ID give just DATA2TEXT.
void UpdateApplier::run(const PackageCommand &command, DbQuery &statement)
{
    // Only the data a command names travels with it; a command naming none
    // runs as it stands.
    QStringList columns;
    for (const QString &name : DbQuery::ParameterNames(command.Sql))
        for (int k = 1; k <= 3; ++k)
            for (const char *kind : {"BIN", "TEXT"}) {
                const QString column = QStringLiteral("DATA%1%2").arg(k).arg(QLatin1String(kind));
                if (name == column && !columns.contains(column))
                    columns.append(column);
            }
    statement.setSql(command.Sql);
    if (!columns.isEmpty()) {
        // Reads only the named columns, from the row with this command's id.
        DbQuery data(m_update);
        data.setReadOnly();
        data.add("SELECT " + columns.join(", ") + " FROM DATAUPDATE");
        data.add("WHERE IDDATAUPDATE = :ID");
        data.bind("ID", command.Id);
        data.open();
        for (const QString &column : columns) {
            // A null column is bound as a typed null (bytes for BIN, text otherwise), so the
            // parameter keeps its kind.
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

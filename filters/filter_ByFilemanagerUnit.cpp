/*
 * Lets the user tick file managers in a dialog that shows each one's undeleted documents, then
 * narrows the shared list to them. GetFilter reads the counts, runs the modal form and hands the
 * ticked ids to Apply. Apply sets the SQL condition and the description suffix, then refreshes.
 * Cancelling returns with the filter and list untouched.
 */
#include "filters/filter_ByFilemanagerUnit.h"

#include "filters/FilterManagerForm.h"
#include "platform/Db.h"
#include "store/Data.h"

QList<TManagerDocCount> ReadManagerDocumentCounts(const DbConnection &connection)
{
    DbQuery q(connection);
    // The left join keeps managers without documents. Count of the document id counts only rows
    // that were joined, and the sum of smazano is subtracted from it.
    q.add(QStringLiteral("Select s.IdSpravci, s.titulpred, s.jmeno, s.prijmeni, s.titulza, "
                         "Count(d.IdDokumenty)-sum(d.smazano) as Pocet"));
    q.add(QStringLiteral(" from spravci as s left join dokumenty as d on s.idspravci=d.idspravci"));
    // Every selected manager column is grouped, since the engine allows only grouped columns
    // beside the aggregates.
    q.add(QStringLiteral(" group by s.idspravci,s.titulpred,s.jmeno,s.prijmeni,s.titulza;"));
    q.open();
    QList<TManagerDocCount> rows;
    for (; !q.eof(); q.next()) {
        TManagerDocCount row;
        row.IdSpravci = q.asInt(QStringLiteral("IdSpravci"));
        row.Name = ManagerDisplayName(q.asString(QStringLiteral("titulpred")), q.asString(QStringLiteral("jmeno")),
                                      q.asString(QStringLiteral("prijmeni")), q.asString(QStringLiteral("titulza")));
        // Without documents the difference is NULL, shown as an empty cell.
        if (!q.isNull(QStringLiteral("Pocet")))
            row.DocumentCount = q.asString(QStringLiteral("Pocet"));
        rows.append(row);
    }
    return rows;
}

QString TFilterManager::IdList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    // An empty list gives an empty string, which Apply never passes on, since "in ()" would not
    // parse.
    return parts.join(',');
}

QString TFilterManager::Condition(const QList<int> &ids)
{
    // The condition relies on the list's statement naming its tables d and spravci.
    return QStringLiteral("d.smazano=0 and spravci.idSpravci in (") + IdList(ids) + ')';
}

void TFilterManager::GetFilter(QObject *)
{
    TFilterManagerForm form(DialogParent());
    form.setWindowTitle(fName);
    form.SetRows(ReadManagerDocumentCounts(VelmarData->ZConnection1));
    // A cancelled dialog does not refresh, so the list keeps its previous filter.
    if (form.exec() != QDialog::Accepted)
        return;
    Apply(form.CheckedIds());
}

void TFilterManager::Apply(const QList<int> &ids)
{
    if (!ids.isEmpty()) {
        SetFragments(QString(), Condition(ids));
        // The ids appear untranslated after the filter's localized description.
        fNoTranslateDescription = QStringLiteral(": ") + IdList(ids);
    }
    // The dialog has no owner, so the refresh gets no sender.
    Refresh(nullptr);
}

void TFilterManager::ChangLang() { SetLangTexts(Filter_byFileManager, Filter_FileManagerDescription); }

void filter_ByFilemanagerUnit_Initialization()
{
    RegisterNewFilter<TFilterManager>(*DocFilter, TFilterManager::ID, 1, QStringLiteral("File manager"),
                                      QStringLiteral("Select documents by file manager"));
}

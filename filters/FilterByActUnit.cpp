/*
 * Filters by update number. GetFilter bounds TActForm by ReadMaxUpdateNumber over ZConnection1 and
 * passes the accepted number to Apply. Apply shows the number after the description, sets the join
 * and condition fragments, and refreshes.
 */
#include "filters/FilterByActUnit.h"

#include "filters/FilterByActForm.h"
#include "platform/Db.h"
#include "store/Data.h"

QString TFilterByActNum::JoinScript()
{
    // The right join on Historie gives one row per history row, and the condition keeps those rows
    // for one update.
    return QStringLiteral("right join Historie on d.idDokumenty=Historie.idDokumenty");
}

QString TFilterByActNum::Condition(int updateNumber)
{
    // Example: 7 gives "(d.smazano=0) and (Historie.Aktualizace =7)".
    return QStringLiteral("(d.smazano=0) and (Historie.Aktualizace =") + QString::number(updateNumber) + ')';
}

void TFilterByActNum::GetFilter(QObject *)
{
    TActForm form(DialogParent());
    form.SetMaximum(ReadMaxUpdateNumber(VelmarData->ZConnection1));
    // Cancel leaves the current filter unchanged.
    if (form.exec() == QDialog::Accepted)
        Apply(form.UpdateNumber());
}

void TFilterByActNum::Apply(int updateNumber)
{
    fNoTranslateDescription = QStringLiteral(": ") + QString::number(updateNumber);
    SetFragments(JoinScript(), Condition(updateNumber));
    // The dialog has no owner, so the refresh gets no sender.
    Refresh(nullptr);
}

void TFilterByActNum::ChangLang()
{
    SetLangTexts(Filter_ByUpdateNumber, Filter_ByUpdateNumberDescription);
}

void FilterByActUnit_Initialization()
{
    RegisterNewFilter<TFilterByActNum>(*DocFilter, TFilterByActNum::ID, 0, QStringLiteral("Filter by update number"),
                                       QStringLiteral("Select documents by update number"));
}

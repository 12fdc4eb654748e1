/*
 * Implements the size filter. GetFilter runs TForm2 and, on OK, Apply turns the chosen comparison
 * and byte count into a condition on char_length(d.rtf) for rows with d.smazano=0. Apply also
 * records a readable suffix for the description and refreshes the list.
 */
#include "filters/FilterBySizeUnit.h"

#include "filters/FilterBySizeForm.h"

QString TFilterBySize::ComparisonText(TSizeComparison comparison)
{
    return comparison == TSizeComparison::AtLeast ? QStringLiteral(">=") : QStringLiteral("<=");
}

qint64 TFilterBySize::ByteCount(int value, TSizeUnit unit)
{
    switch (unit) {
    case TSizeUnit::Byte: return value;
    case TSizeUnit::KiloByte: return qint64(value) * 1024;
    // Example: 3 MB gives 3 * 1048576 = 3145728 bytes.
    case TSizeUnit::MegaByte: return qint64(value) * 1048576;
    }
    return value;
}

QString TFilterBySize::Condition(TSizeComparison comparison, qint64 bytes)
{
    // Example: AtMost with 2048 gives "d.smazano=0 and (char_length(d.rtf) <=2048)".
    return QStringLiteral("d.smazano=0 and (char_length(d.rtf) ") + ComparisonText(comparison) +
           QString::number(bytes) + ')';
}

void TFilterBySize::GetFilter(QObject *)
{
    TForm2 form(DialogParent());
    // Cancel leaves the registry's fragments and the list untouched.
    if (form.exec() == QDialog::Accepted)
        Apply(form.Comparison(), ByteCount(form.Value(), form.Unit()));
}

void TFilterBySize::Apply(TSizeComparison comparison, qint64 bytes)
{
    SetFragments(QString(), Condition(comparison, bytes));
    fNoTranslateDescription = QStringLiteral(": ") + ComparisonText(comparison) + QString::number(bytes);
    Refresh(nullptr);
}

void TFilterBySize::ChangLang() { SetLangTexts(Filter_bySize, Filter_bySizeDescription); }

void FilterBySizeUnit_Initialization()
{
    for (TFilter *registry : {DocFilter, UserDocFilter})
        RegisterNewFilter<TFilterBySize>(*registry, TFilterBySize::ID, 0, QStringLiteral("Filter by size"),
                                         QStringLiteral("Select documents by size"));
}

#pragma once

#include "filters/FilterUnit.h"

enum class TSizeComparison { AtLeast, AtMost }; // ">=", "<="
enum class TSizeUnit { Byte, KiloByte, MegaByte }; // the dialog's unit items in order

// Narrows a list by the size of the stored document body (ID 3).
class TFilterBySize : public TFilterItem {
public:
    static constexpr int ID = 3;
    static QString ComparisonText(TSizeComparison comparison);
    // Exact in 64 bits: 999999999 MB does not fit 32.
    static qint64 ByteCount(int value, TSizeUnit unit);
    static QString Condition(TSizeComparison comparison, qint64 bytes);

    void GetFilter(QObject *Owner) override;
    void ChangLang() override;
    // What OK does with the chosen comparison and byte count.
    void Apply(TSizeComparison comparison, qint64 bytes);
};

void FilterBySizeUnit_Initialization();

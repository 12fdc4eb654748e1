#include "platform/richview/RVStyleLimits.h"

#include <utility>

int limitedTextStyle(RVStyle &sheet, const RVTextStyle &style, int fallback, RVCuts &cuts)
{
    const int found = sheet.findTextStyle(style);
    if (found >= 0)
        return found;
    if (std::as_const(sheet).textStyles().size() < RVLimits::kMaxTextStyles)
        return sheet.findOrAddTextStyle(style);
    ++cuts.formatsDropped;
    return fallback;
}

int limitedParaStyle(RVStyle &sheet, const RVParaStyle &style, RVCuts &cuts)
{
    const int found = sheet.findParaStyle(style);
    if (found >= 0)
        return found;
    if (std::as_const(sheet).paraStyles().size() < RVLimits::kMaxParaStyles)
        return sheet.findOrAddParaStyle(style);
    ++cuts.formatsDropped;
    return 0;
}

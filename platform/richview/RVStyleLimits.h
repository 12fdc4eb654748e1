#pragma once

#include "platform/richview/RVLimits.h"
#include "platform/richview/RVStyle.h"

// The style number a reader gives a format: the sheet's style of that format,
// or a new one while the sheet holds fewer than RVLimits allows; beyond that
// the fallback (paragraphs: style 0), counted in cuts as a format dropped.
int limitedTextStyle(RVStyle &sheet, const RVTextStyle &style, int fallback, RVCuts &cuts);
int limitedParaStyle(RVStyle &sheet, const RVParaStyle &style, RVCuts &cuts);

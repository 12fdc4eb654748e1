#pragma once

#include <cstdint>

// Message identifiers; the ordinal indexes every language table directly.
enum TLangMessageID : std::uint8_t {
#define MSG(id, engUS, czech, slovak) id,
#include "lang/Messages.def"
#undef MSG
};

constexpr int LangMessageCount = Lang_Deleted_Documents + 1;

namespace LangMessagesDetail {
constexpr int rowCount = 0
#define MSG(id, engUS, czech, slovak) +1
#include "lang/Messages.def"
#undef MSG
    ;
} // namespace LangMessagesDetail
static_assert(LangMessagesDetail::rowCount == LangMessageCount,
              "Lang_Deleted_Documents must stay the last message row");

// One language's texts, one per identifier.
using LangMessages = const char16_t *const[LangMessageCount];
using PLangMessages = const char16_t *const *;

// True when every entry of a table holds a non-empty text: a table written
// shorter than the enumeration would leave null entries at its end.
constexpr bool isCompleteMessageTable(const LangMessages &table)
{
    for (const char16_t *text : table)
        if (!text || !*text)
            return false;
    return true;
}

// Unit start-ups of the three language units, in link order: each registers its
// table; English (US) also becomes current.
void Lang_EngUS_Initialization();
void Lang_Czech_Initialization();
void Lang_Slovak_Initialization();

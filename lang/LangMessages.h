#pragma once

#include <cstdint>

// Message identifiers; the ordinal indexes every language table directly.
// Two bytes wide, so that rows can keep being added past 255: no identifier is
// ever stored in a file or a database, only used in memory.
enum TLangMessageID : std::uint16_t {
#define MSG(id, engUS, czech, slovak) id,
#include "lang/Messages.def"
#undef MSG
    LangMessageEnd // not a message: the number of rows
};

constexpr int LangMessageCount = LangMessageEnd;
static_assert(LangMessageCount <= 0xFFFF, "TLangMessageID holds at most 65535 messages");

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

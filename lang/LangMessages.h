#pragma once

// Placeholder until the full message tables land: only the identifiers the
// start-up needs.
#include <cstdint>

enum TLangMessageID : std::uint8_t {
    Lang_About,
    UnableToConnectToDatabase,
    LangMessageCount_
};

constexpr int LangMessageCount = LangMessageCount_;
using PLangMessages = const char16_t *const *;

// Unit start-ups of the three language units, in link order.
void Lang_EngUS_Initialization();
void Lang_Czech_Initialization();
void Lang_Slovak_Initialization();

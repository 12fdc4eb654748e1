#pragma once

#include <QString>

// A text typed for a search goes into SQL. It is checked where it enters, so that
// the user reads why in the program's language instead of an engine error:
// a NUL character would cut the statement short, and an over-long text would
// overflow the engine's literals and the names it is compared with.
namespace SearchTextLimits {
// Longest text, in characters, of each search. No document name is longer than
// 1000 characters, nor a tree node's than 500, so a longer text finds nothing anyway.
constexpr int QuickSearch = 1000;
constexpr int WordFilter = 1000;
constexpr int TreeSearch = 500;
} // namespace SearchTextLimits

// Throws VelmarError with the reason when Text holds a NUL or more than MaxChars characters.
void RequireValidSearchText(const QString &Text, int MaxChars);

#pragma once

#include "lang/LANG_Lokalize.h"
#include "lang/Lang_Czech.h"
#include "lang/Lang_EngUS.h"
#include "lang/Lang_Slovak.h"

// The registry as the unit start-ups leave it, from an empty one.
inline void restartLanguages()
{
    FreeLanguages();
    Lang_EngUS_Initialization();
    Lang_Czech_Initialization();
    Lang_Slovak_Initialization();
}

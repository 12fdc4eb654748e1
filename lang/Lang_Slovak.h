#pragma once

#include "lang/LangMessages.h"

extern const LangMessages SlovakMessages;

// Unit start-up: registers the language "Slovak".
void Lang_Slovak_Initialization();

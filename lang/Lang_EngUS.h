#pragma once

#include "lang/LangMessages.h"

extern const LangMessages EngUSMessages;

// Unit start-up: registers the language "English (US)".
void Lang_EngUS_Initialization();

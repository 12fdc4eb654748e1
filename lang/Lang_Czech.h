#pragma once

#include "lang/LangMessages.h"

extern const LangMessages CzechMessages;

// Unit start-up: registers the language "Czech".
void Lang_Czech_Initialization();

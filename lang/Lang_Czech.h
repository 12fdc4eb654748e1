#pragma once

#include "lang/LangMessages.h"

// The language's texts, registered by Lang_Czech_Initialization.
extern const LangMessages CzechMessages;

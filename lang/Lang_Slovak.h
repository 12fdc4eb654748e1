#pragma once

#include "lang/LangMessages.h"

// The language's texts, registered by Lang_Slovak_Initialization.
extern const LangMessages SlovakMessages;

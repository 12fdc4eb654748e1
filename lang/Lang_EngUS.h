#pragma once

#include "lang/LangMessages.h"

// The language's texts, registered by Lang_EngUS_Initialization.
extern const LangMessages EngUSMessages;

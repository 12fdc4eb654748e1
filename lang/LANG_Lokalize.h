#pragma once

#include "lang/LangMessages.h"

#include <QString>
#include <QStringList>

#include <cstdint>

using TLanguageName = QString;

// One registered language.
struct TLanguageInfo {
    TLanguageName LanguageName;
    std::uint8_t Charset = 0; // stored, never read: 0 Western, 238 Central European
    PLangMessages Messages = nullptr;
    QString HelpFile;
    int Tag = 0;
};

void RegisterLanguage(const TLanguageName &name, std::uint8_t charset, PLangMessages messages,
                      const QString &helpFile);
// The current language's text of one identifier.
QString GetLangMessage(TLangMessageID id);
// An empty name does nothing; an unknown one throws VelmarError("Invalid language: " + name).
void SetCurrentLanguage(const TLanguageName &name);
void GetLanguageNames(QStringList &list);
// Modal chooser over the registered names; on OK switches the editor layer's language.
bool ChooseLanguage();
void FreeLanguages();

// Registry inspection for the start-up code and tests.
int LanguageCount();
int CurrentLanguageIndex();
const TLanguageInfo &LanguageAt(int index);

#pragma once

#include <QString>

// Qt's own texts (standard buttons, standard dialogs) in the program's language.
// Switching to a language without a Qt translation, or one whose file is missing,
// falls back to Qt's English texts.
namespace QtTranslations {

// The Qt locale code used for a registered language name ("cs" for "Czech"); empty for English.
QString localeCode(const QString &languageName);
// Installs the matching Qt translation (replacing the previous one); true when one is in force.
bool apply(const QString &languageName);

} // namespace QtTranslations

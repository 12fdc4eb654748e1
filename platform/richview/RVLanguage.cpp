#include "platform/richview/RVLanguage.h"

#include "platform/VelmarError.h"

namespace RVLanguage {
namespace {
const QStringList kNames = {
    "Byelorussian", "Catalan", "Chinese (Simplified)", "Chinese (Traditional)", "Czech", "Danish",
    "Dutch", "English (US)", "Finnish", "French", "German", "Hungarian", "Italian", "Lithuanian",
    "Norwegian", "Polish", "Portuguese (Brazilian)", "Portuguese (European)", "Romanian", "Russian",
    "Slovak", "Spanish", "Swedish", "Ukrainian"};
QString currentName;
} // namespace

QStringList names() { return kNames; }

QString current() { return currentName; }

void setCurrent(const QString &name)
{
    if (!kNames.contains(name))
        throw VelmarError(QStringLiteral("Invalid language: ") + name);
    currentName = name;
}

} // namespace RVLanguage

#pragma once

#include <QString>
#include <QStringList>

// The editor layer's own language registry: the names it can speak (its menus,
// rulers, status texts) and its current language, switched by name.
namespace RVLanguage {

// All names the editor layer knows, "English (US)", "Czech" and "Slovak" among them.
QStringList names();
// The current language name; empty before the first switch.
QString current();
// Switches by exact name; throws VelmarError("Invalid language: " + name) for an unknown one.
void setCurrent(const QString &name);

} // namespace RVLanguage

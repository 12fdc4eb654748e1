#pragma once

#include <QString>

// Shell folder identifiers the program asks for.
constexpr int CSIDL_PERSONAL = 5; // the user's documents folder

// The file-system path of a special folder without a trailing "/"; empty when
// there is none.
void GetSpecialFolderPath(int CSIDL, QString &Path);

/*
 * Maps a shell folder identifier to a path; only CSIDL_PERSONAL is answered, using QStandardPaths'
 * documents location.
 */
#include "store/Fncs.h"

#include <QDir>
#include <QStandardPaths>

void GetSpecialFolderPath(int CSIDL, QString &Path)
{
    Path.clear();
    if (CSIDL != CSIDL_PERSONAL)
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return;
    Path = QDir::cleanPath(documents);
}

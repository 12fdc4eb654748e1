#pragma once

#include "platform/Db.h"

#include <QString>

// The id (in decimal) of the document stored under FileName; FileName itself
// when no document has that name.
QString GetDocIDByFileName(const QString &FileName, const DbConnection &Connection);

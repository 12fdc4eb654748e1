#pragma once

#include <QByteArray>
#include <QString>

// Writes Bytes to Path whole or not at all: into a temporary file in the same
// folder, every write, flush and close checked, then renamed over the old
// file. A failure throws VelmarError and leaves the old file as it was.
// OwnerOnly makes the file readable and writable by its owner only.
void WriteFileAtomically(const QString &Path, const QByteArray &Bytes, bool OwnerOnly = false);

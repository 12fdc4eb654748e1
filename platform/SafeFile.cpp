#include "platform/SafeFile.h"

#include "platform/VelmarError.h"

#include <QSaveFile>

namespace {
[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw VelmarError(QStringLiteral("Unable to write to %1: %2").arg(path, why));
}
} // namespace

void WriteFileAtomically(const QString &Path, const QByteArray &Bytes, bool OwnerOnly)
{
    QSaveFile file(Path);
    // Writing in place would cut the old file short on a failure.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        fail(Path, file.errorString());
    if (OwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(Path, file.errorString());
    if (file.write(Bytes) != Bytes.size() || !file.flush())
        fail(Path, file.errorString()); // the temporary file goes with `file`
    if (!file.commit())
        fail(Path, file.errorString());
}

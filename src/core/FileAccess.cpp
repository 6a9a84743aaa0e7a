/*
 * A file counts as read-only when this process cannot write it or when it has none of the owner,
 * group or other write bits.
 */
#include "core/FileAccess.h"

#include <QFile>
#include <QFileInfo>

bool MarkedReadOnly(const QString& path) {
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !QFileInfo(path).isWritable() || !(QFile::permissions(path) & writeBits);
}

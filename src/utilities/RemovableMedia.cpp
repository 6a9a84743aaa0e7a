/*
 * Finds the mount root of a removable medium, either through a locator function set for tests or
 * by scanning the mounted volumes. A volume counts as removable when it is mounted under /media or
 * /run/media, or when sysfs flags its partition or disk as removable. The locator is copied out
 * under a mutex and called after the lock is released.
 */
#include "utilities/RemovableMedia.h"

#include "core/ValueHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>

namespace archive {

namespace {
QMutex g_locatorMutex;
std::function<QString()> g_locator;

bool flagged(const QString& file) {
    QFile f(file);
    // True only when the file opens and holds "1" once surrounding whitespace is dropped.
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
}

// The kernel's removable flag belongs to the disk; a partition's folder sits
// inside its disk's folder.
bool removableDevice(const QString& device) {
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // Resolves links such as /dev/disk/by-label entries to the real device node so its name
    // matches a /sys/class/block entry. For example, /dev/sdb1 maps to /sys/class/block/sdb1,
    // whose parent folder is the disk sdb.
    const QString real = QFileInfo(device).canonicalFilePath();
    const QString block = QFileInfo(QStringLiteral("/sys/class/block/") +
                                    FileNamePart(real.isEmpty() ? device : real))
                              .canonicalFilePath();
    if (block.isEmpty())
        return false;
    return flagged(block + QStringLiteral("/removable")) ||
           flagged(QFileInfo(block).absolutePath() + QStringLiteral("/removable"));
}
} // namespace

QString FirstRemovableVolume() {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Volumes that are invalid or not ready are skipped, and the first qualifying one wins.
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        const bool mountedAsMedium = root.startsWith(QLatin1String("/media/")) ||
                                     root.startsWith(QLatin1String("/run/media/"));
        if (mountedAsMedium || removableDevice(QString::fromLocal8Bit(volume.device())))
            return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    }
    return {};
}

void setRemovableMediumLocator(std::function<QString()> locator) {
    QMutexLocker lock(&g_locatorMutex);
    g_locator = std::move(locator);
}

QString RemovableMediumRoot() {
    std::function<QString()> locator;
    {
        QMutexLocker lock(&g_locatorMutex);
        locator = g_locator;
    }
    return FolderPath(locator ? locator() : FirstRemovableVolume());
}

} // namespace archive

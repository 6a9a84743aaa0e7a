#include "utilities/ExitArchive.h"

#include "core/AppState.h"
#include "core/ErrorLog.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "core/ValueHelpers.h"
#include "data/Database.h"
#include "utilities/BackgroundWork.h"

#include <QFileInfo>

namespace {
const QString kTag = QStringLiteral("ARCHIVE_DATA");
const QString kSource = QStringLiteral("ArchiveOnExit");
} // namespace

QString NextArchiveLetter(const QString& stored) {
    const QChar first = stored.isEmpty() ? QChar() : stored.at(0);
    if (first >= QLatin1Char('A') && first <= QLatin1Char('I'))
        return QString(QChar(first.unicode() + 1));
    return QStringLiteral("A");
}

void ArchiveOnExit() {
    // Commands stay blocked while the file is packed; a second request to
    // stop is this same stop.
    MaintenanceLock lock(MaintenanceLock::Pending::Drop);
    const QString ini = QString::fromLatin1(kSettingsFile);
    const QString section = QString::fromLatin1(kConfigSection);
    const QString letter = NextArchiveLetter(ReadSetting(ini, section, QStringLiteral("LETTER")));

    if (!SetDataConnections(QStringLiteral("UNLOAD"), AppState.databasePath)) {
        LogError(kTag, {archive::kInUse,
                        QStringLiteral("The data connections could not be closed."), kSource});
        return;
    }
    EnsureFolder(QStringLiteral("ARCHIVE"));
    QString folder = findEntryNoCase(QString(), QStringLiteral("ARCHIVE"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        LogError(kTag,
                 {archive::kPathNotFound,
                  QStringLiteral("The folder ARCHIVE could not be made in the working folder."),
                  kSource});
        return;
    }
    const QString zip = folder + QStringLiteral("/BACKUP_") + letter + QStringLiteral(".ZIP");
    const QString database = resolvePathNoCase(AppState.databasePath);
    const QString entry = FileNamePart(AppState.databasePath);
    Failure failure;
    const bool packed = RunAndWait([&](WorkProgress& progress) {
        return archive::PackDatabase(database, entry, zip, &progress, &failure);
    });
    if (!packed) {
        LogError(kTag, failure);
        return;
    }
    QString error;
    if (!WriteSettings(ini, section, {{QStringLiteral("LETTER"), letter}}, &error))
        LogError(kTag, {archive::kAccessError, error, QStringLiteral("Settings")});
}

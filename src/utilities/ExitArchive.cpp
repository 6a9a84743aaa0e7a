#include "utilities/ExitArchive.h"

#include "core/AppState.h"
#include "core/ErrorLog.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "core/ValueHelpers.h"
#include "data/Database.h"
#include "utilities/BackgroundWork.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
const QString kTag = QStringLiteral("ARCHIVE_DATA");
const QString kSource = QStringLiteral("ArchiveOnExit");
// The letter of a slot the last stop could not write; empty once one is written.
const QString kFailedKey = QStringLiteral("FAILEDLETTER");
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
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const QString ini = QString::fromLatin1(kSettingsFile);
    const QString section = QString::fromLatin1(kConfigSection);
    // A slot that could not be written on the last stop is passed over, so
    // one unusable archive costs one slot, not every archive after it.
    const QString failed = ReadSetting(ini, section, kFailedKey);
    const QString letter = NextArchiveLetter(
        failed.isEmpty() ? ReadSetting(ini, section, QStringLiteral("LETTER")) : failed);

    if (!SetDataConnections(DataMode::Unload, AppState.databasePath)) {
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
    const QString name = QStringLiteral("BACKUP_") + letter + QStringLiteral(".ZIP");
    const QString zip = folder + QLatin1Char('/') + name;
    const QString database = archive::ResolvedDatabase(AppState.databasePath);
    const QString entry = archive::DatabaseFileName(AppState.databasePath);
    // Copies a stop that was cut short left behind would fill the disk.
    QStringList ours{entry};
    for (char c = 'A'; c <= 'J'; ++c)
        ours << QStringLiteral("BACKUP_%1.ZIP").arg(QLatin1Char(c));
    archive::RemoveLeftovers(folder, ours, started);
    archive::RemoveLeftovers(archive::DatabaseFolder(database), {entry}, started);

    Failure failure;
    const bool packed = RunAndWait([&](WorkProgress& progress) {
        return archive::PackDatabase(database, entry, zip, &progress, &failure,
                                     archive::OtherEntries::Keep);
    });
    if (!packed) {
        failure.description = QStringLiteral("ARCHIVE/%1: %2").arg(name, failure.description);
        LogError(kTag, failure);
        QString error;
        if (!WriteSettings(ini, section, {{kFailedKey, letter}}, &error))
            LogError(kTag, {archive::kAccessError, error, QStringLiteral("Settings")});
        return;
    }
    SettingValues keys{{QStringLiteral("LETTER"), letter}};
    if (!failed.isEmpty())
        keys.append({kFailedKey, QString()});
    QString error;
    if (!WriteSettings(ini, section, keys, &error))
        LogError(kTag, {archive::kAccessError, error, QStringLiteral("Settings")});
}

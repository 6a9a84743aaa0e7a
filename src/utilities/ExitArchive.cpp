#include "utilities/ExitArchive.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "data/Database.h"
#include "records/BowlerRecord.h"
#include "utilities/Archive.h"
#include "utilities/BackgroundWork.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kTag = QStringLiteral("ARCHIVE_DATA");
const QString kSource = QStringLiteral("ArchiveOnExit");
// The letter of a slot the last stop could not write; empty once one is written.
const QString kFailedKey = QStringLiteral("FAILEDLETTER");

QStringList archiveNames() {
    QStringList names;
    for (char c = 'A'; c <= 'J'; ++c)
        names << QStringLiteral("BACKUP_%1.ZIP").arg(QLatin1Char(c));
    return names;
}

int missedCount() {
    bool ok = false;
    const int n = ReadSetting(QString::fromLatin1(kSettingsFile),
                              QString::fromLatin1(kConfigSection), kSecondArchiveMissedKey)
                      .trimmed()
                      .toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// The archive just written, copied into the second folder under its own name
// (a temporary name first, checked, then renamed), so the last ten archives
// are there too. A folder that is not there (a stick left out, a share off
// line) is passed over at once; whether the copy was made is counted for the
// next start to tell. The archive in ARCHIVE is never touched here.
void copyToSecondFolder(const QString& zip, const QString& name, const QString& entry,
                        const QDateTime& started) {
    const QString ini = QString::fromLatin1(kSettingsFile);
    const QString section = QString::fromLatin1(kConfigSection);
    const QString folder = ReadSetting(ini, section, kSecondArchiveKey).trimmed();
    if (folder.isEmpty())
        return;
    bool copied = false;
    if (QFileInfo(folder).isDir()) {
        archive::RemoveLeftovers(folder, archiveNames(), started);
        // The name as the folder already spells it, on a disk that minds case.
        const QString found = findEntryNoCase(folder, name);
        const QString target = QDir(folder).filePath(found.isEmpty() ? name : FileNamePart(found));
        Failure failure;
        copied = RunAndWait([&](WorkProgress& progress) {
            return archive::PlaceZip(zip, entry, target, &progress, &failure);
        });
        if (!copied) {
            failure.description = QStringLiteral("Second archive folder %1: %2")
                                      .arg(QDir::toNativeSeparators(target), failure.description);
            LogError(kTag, failure);
        }
    }
    const int missed = missedCount();
    const int now = copied ? 0 : missed + 1;
    if (now == missed)
        return;
    QString error;
    if (!WriteSettings(ini, section,
                       {{kSecondArchiveMissedKey, now == 0 ? QString() : QString::number(now)}},
                       &error))
        LogError(kTag, {archive::kAccessError, error, QStringLiteral("Settings")});
}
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
    const QStringList ours = QStringList{entry} + archiveNames();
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
    copyToSecondFolder(zip, name, entry, started);
}

QString SecondArchiveNotice() {
    const QString folder = ReadSetting(QString::fromLatin1(kSettingsFile),
                                       QString::fromLatin1(kConfigSection), kSecondArchiveKey)
                               .trimmed();
    const int missed = missedCount();
    if (folder.isEmpty() || missed == 0)
        return {};
    return QStringLiteral("The second archive folder %1 was not available at the last %2 exits.")
        .arg(QDir::toNativeSeparators(folder))
        .arg(missed);
}

void TellSecondArchiveMissed() {
    const QString notice = SecondArchiveNotice();
    if (notice.isEmpty())
        return;
    LogError(kTag, {archive::kPathNotFound, notice, kSource});
    leaveStatusNotice(notice);
}

QString BackupAgeStatus() {
    const QDateTime now = Clock::current().now();
    QDateTime newest;
    const auto consider = [&newest](const QString& path) {
        const QFileInfo file(path);
        if (file.isFile() && (!newest.isValid() || file.lastModified() > newest))
            newest = file.lastModified();
    };
    const QString folder = findEntryNoCase(QString(), QStringLiteral("ARCHIVE"));
    if (!folder.isEmpty()) {
        const QStringList names = archiveNames();
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            if (names.contains(file.fileName(), Qt::CaseInsensitive))
                consider(file.filePath());
    }
    // A backup is packed in the working folder first, and stays there.
    const QString zip = archive::BackupZipName(archive::DatabaseFileName(AppState.databasePath));
    if (!zip.isEmpty()) {
        const QString found = findEntryNoCase(QString(), zip);
        if (!found.isEmpty())
            consider(found);
    }
    if (newest.isValid())
        return newest.addDays(7) < now
                   ? QStringLiteral("Last backup: ") + ShortDateText(newest.date())
                   : QString();
    // None at all: told once the shop has been kept here a week without one
    // (the folder ARCHIVE is made on the first start).
    if (folder.isEmpty())
        return {};
    const QFileInfo made(folder);
    const QDateTime since = made.birthTime().isValid() ? made.birthTime() : made.lastModified();
    return since.isValid() && since.addDays(7) < now ? QStringLiteral("Last backup: never")
                                                     : QString();
}

#include "utilities/Archive.h"

#include "core/ValueHelpers.h"
#include "data/DatabaseMaintenance.h"
#include "data/ShopLocation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>
#include <thread>

namespace archive {

using namespace files;
using namespace zipfiles;

QString BackupZipName(const QString& databasePath) {
    const QString name = FileNamePart(databasePath);
    QString zip;
    if (!name.contains(QLatin1Char('.'))) {
        zip = QStringLiteral("BPDATA.ZIP");
    } else {
        zip = name;
        const qsizetype at = zip.indexOf(QLatin1String(".MDB"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            zip.replace(at, 4, QStringLiteral(".ZIP"));
    }
    // Letter case aside, as on the removable media and the old platform.
    return zip.compare(name, Qt::CaseInsensitive) == 0 ? QString() : zip;
}

QString ResolvedDatabase(const QString& databasePath) {
    return databaseMaintenance(databasePath).keptInFile() ? resolvePathNoCase(databasePath)
                                                          : databasePath;
}

QString DatabaseFileName(const QString& databasePath) {
    return FileNamePart(ShopFilePath(databasePath));
}

QString DatabaseFolder(const QString& database) {
    return QFileInfo(LinkedFile(ShopFilePath(database))).absolutePath();
}

bool SnapshotDatabase(const QString& database, const QString& snapshot, WorkProgress* progress,
                      Failure* failure) {
    DatabaseMaintenance& engine = databaseMaintenance(database);
    if (!engine.snapshot(database, snapshot, progress, failure))
        return false;
    if (engine.quickCheck(snapshot, database, failure))
        return true;
    QFile::remove(snapshot);
    return false;
}

bool PackDatabase(const QString& database, const QString& entryName, const QString& zipPath,
                  WorkProgress* progress, Failure* failure, OtherEntries others) {
    if (folderMissing(zipPath, failure) || markedReadOnly(zipPath, failure))
        return false;
    const QFileInfo target(zipPath);
    const QString snapshot = TemporaryPath(target.absolutePath(), entryName);
    DatabaseMaintenance& engine = databaseMaintenance(database);
    if (!engine.snapshot(database, snapshot, progress, failure))
        return false;
    if (engine.keptInFile()) {
        // The entry carries the database's own time, not the copy's.
        QFile copy(snapshot);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(QFileInfo(database).lastModified(), QFileDevice::FileModificationTime);
    }
    // The copy is checked while it is packed; the zip replaces the older one
    // only when both went well.
    Failure checkFailure;
    bool checked = false;
    std::thread checker([&] { checked = engine.quickCheck(snapshot, database, &checkFailure); });
    const QString temp = TemporaryPath(target.absolutePath(), target.fileName());
    QStringList kept;
    bool ok = writeZip(snapshot, entryName, temp, progress, failure,
                       others == OtherEntries::Keep ? zipPath : QString(), &kept);
    checker.join();
    if (ok && !checked) {
        if (failure)
            *failure = checkFailure;
        ok = false;
    }
    if (ok)
        ok =
            replaceWithChecked(temp, entryName, QFileInfo(snapshot).size(), zipPath, failure, kept);
    else
        QFile::remove(temp);
    QFile::remove(snapshot);
    return ok;
}

bool CheckShopDatabase(const QString& path, Failure* failure) {
    return databaseMaintenance(path).checkRestorable(path, failure);
}

bool ReplaceDatabase(const QString& databasePath, const QString& fresh, const QDateTime& when,
                     QString* safetyCopy, Failure* failure) {
    DatabaseMaintenance& engine = databaseMaintenance(databasePath);
    const QString database = engine.keptInFile() ? LinkedFile(databasePath) : databasePath;
    const QFileInfo current(ShopFilePath(database));
    const QString folder = current.absolutePath();
    const QString base = current.absoluteFilePath() + QStringLiteral(".before-restore-") +
                         when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    auto candidateName = [&base](int n) {
        return n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
    };
    QString kept;
    if (!engine.keptInFile()) {
        // The rows are replaced where they are kept; the rows they replace
        // are kept here as a database file, as a file shop's would be.
        for (int n = 1; kept.isEmpty(); ++n)
            if (!QFileInfo::exists(candidateName(n)))
                kept = candidateName(n);
        if (!engine.replaceRows(database, fresh, kept, failure))
            return false;
        if (safetyCopy)
            *safetyCopy = kept;
        // The rows are committed by now: a folder that cannot be synced does
        // not make the restore undone.
        Failure ignored;
        syncFolder(folder, &ignored);
        return true;
    }
    const bool replaced = engine.replaceExclusively(
        database,
        [&](Failure* failed) {
            if (current.exists()) {
                for (int n = 1; kept.isEmpty(); ++n) {
                    const QString candidate = candidateName(n);
                    if (QFileInfo::exists(candidate))
                        continue;
                    // A second name for the same file costs nothing; where the file
                    // system has no such names, a copy. Neither replaces a file.
                    std::error_code ec;
                    std::filesystem::create_hard_link(fsPath(database), fsPath(candidate), ec);
                    if (ec && QFileInfo::exists(candidate))
                        continue;
                    if (ec && !std::filesystem::copy_file(fsPath(database), fsPath(candidate), ec))
                        return failErrno(failed, ec.value(),
                                         QStringLiteral("Could not keep the current database as ") +
                                             candidate);
                    if (!syncFile(candidate, failed)) {
                        QFile::remove(candidate);
                        return false;
                    }
                    kept = candidate;
                }
            }
            if (!renameOver(fresh, current.absoluteFilePath(), failed)) {
                if (!kept.isEmpty())
                    QFile::remove(kept);
                kept.clear();
                return false;
            }
            return true;
        },
        failure);
    if (!replaced)
        return false;
    if (safetyCopy)
        *safetyCopy = kept;
    return syncFolder(folder, failure);
}

bool RestoreFromZip(const QString& zipPath, const QString& databasePath, const QDateTime& when,
                    QString* safetyCopy, WorkProgress* progress, Failure* failure) {
    // The entry has the name the program uses; the new file is made beside
    // the file a link points to, so it can take that file's place.
    const QString entry = DatabaseFileName(databasePath);
    const QString fresh = TemporaryPath(DatabaseFolder(databasePath), entry);
    const bool ok = UnpackEntry(zipPath, entry, fresh, progress, failure) &&
                    CheckShopDatabase(fresh, failure) &&
                    ReplaceDatabase(databasePath, fresh, when, safetyCopy, failure);
    // Gone when it took the database file's place; a server shop's rows
    // were copied out of it.
    QFile::remove(fresh);
    return ok;
}

} // namespace archive

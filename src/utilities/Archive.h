#pragma once

#include "core/ErrorLog.h"
#include "core/FailureNumbers.h"
#include "data/DatabaseMaintenance.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>

// The file work of backup, restore and the exit archive. Nothing here touches a
// window or the program's data connections, so each step can run on a worker
// thread (with its own database handle) and be tested on its own.

namespace archive {

using enum failures::Number;

// The backup zip's name for a database file: its first ".MDB", in any letter
// case, becomes ".ZIP" ("BPDATA.MDB" -> "BPDATA.ZIP", "bpdata.mdb" ->
// "bpdata.ZIP"); "BPDATA.ZIP" for a name without a "."; empty when the zip
// would have the database's own name (it would be packed over itself).
QString BackupZipName(const QString& databasePath);

// Copies the database as one consistent state into the new file `snapshot`
// (the engine's snapshot), so another station writing at that moment cannot
// produce a torn copy, and checks the copy (the engine's quick check).
bool SnapshotDatabase(const QString& database, const QString& snapshot, WorkProgress* progress,
                      Failure* failure);

// Packs `file` as the one entry `entryName` of the zip `zipPath`. The zip is
// written under a temporary name beside its final one, flushed to disk, read
// back and checked, and only then renamed over an older zip of that name, so
// a failure never damages the previous good zip.
bool PackFile(const QString& file, const QString& entryName, const QString& zipPath,
              WorkProgress* progress, Failure* failure);

// What becomes of the other entries of an older zip of the same name: an
// exit archive shared by several pro shops keeps them, a backup zip holds one
// database only.
enum class OtherEntries { Drop, Keep };

// A snapshot of the database (made beside the zip, removed afterwards) packed
// as the zip's entry `entryName` through PackFile; with OtherEntries::Keep the
// older zip's other entries are copied into the new zip before it replaces it.
bool PackDatabase(const QString& database, const QString& entryName, const QString& zipPath,
                  WorkProgress* progress, Failure* failure,
                  OtherEntries others = OtherEntries::Drop);

// Re-reads a zip: it must open, hold `entryName` and unpack it with a matching
// checksum (and to `expectedSize` bytes when that is not negative).
bool VerifyZip(const QString& zipPath, const QString& entryName, qint64 expectedSize,
               Failure* failure);

// Copies a zip to `target` under a temporary name beside it, flushes it to
// disk, checks the copy holds `entryName` intact and renames it over `target`.
bool PlaceZip(const QString& zipPath, const QString& entryName, const QString& target,
              WorkProgress* progress, Failure* failure);

// Copies a file into the new file `target` (never over an existing one),
// flushed to disk.
bool CopyToNewFile(const QString& from, const QString& target, WorkProgress* progress,
                   Failure* failure);
// Renames a file over another in one step.
bool MoveOver(const QString& from, const QString& to, Failure* failure);

// Unpacks only the entry named `entryName` (letter case aside; never one
// under a folder or a path) from the zip into the new file `target`.
bool UnpackEntry(const QString& zipPath, const QString& entryName, const QString& target,
                 WorkProgress* progress, Failure* failure);

// True when the file is a sound database of this program: a database file
// that passes the integrity check and has every table and column it needs.
bool CheckShopDatabase(const QString& path, Failure* failure);

// Puts `fresh` (a file in the database's folder) in place of `database` in one
// step. The current file is kept first as "<name>.before-restore-<date-time>"
// of `when` (never over an earlier one) and left in `safetyCopy`. Refused
// while another program has the database open.
bool ReplaceDatabase(const QString& database, const QString& fresh, const QDateTime& when,
                     QString* safetyCopy, Failure* failure);

// Restores the database from a zip: unpacks its entry named like the database
// into a temporary file beside it, checks it and replaces the database with it.
// On any failure the database is exactly as it was.
bool RestoreFromZip(const QString& zipPath, const QString& database, const QDateTime& when,
                    QString* safetyCopy, WorkProgress* progress, Failure* failure);

// What the entry at `path` is when it is there but no plain file: "a folder",
// "a pipe", "a device", "a socket"; empty text for a file or nothing.
QString NotAFile(const QString& path);

// The file a symbolic link points to; any other path as it is.
QString LinkedFile(const QString& path);

// A file name that is free in `folder`: "<name>.<8 hex digits>.orbtmp", so
// copies an interrupted run leaves can be told from the shop's own files.
QString TemporaryPath(const QString& folder, const QString& name);

// Removes what an interrupted run of this program left in `folder`: files
// "<name>.<8 hex digits>.orbtmp" for one of `names`, last written before
// `startedAt` (a copy another station is still writing is younger). Anything
// else, a user's file of a similar name or a link included, stays.
void RemoveLeftovers(const QString& folder, const QStringList& names, const QDateTime& startedAt);

// The root ("/media/usb/") of the removable medium that stands for drive A:,
// or empty text when none is mounted.
QString RemovableMediumRoot();
// Replaces how the medium is found (tests); an empty function restores the
// lookup of the mounted volumes.
void setRemovableMediumLocator(std::function<QString()> locator);
// The first mounted removable volume, by the kernel's removable flag of its
// disk or by a mount point under /media or /run/media.
QString FirstRemovableVolume();

} // namespace archive

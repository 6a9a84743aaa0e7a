#pragma once

#include "utilities/RemovableMedia.h"
#include "utilities/SafeFile.h"
#include "utilities/ZipArchive.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>

// The file work of backup, restore and the exit archive. Nothing here touches a
// window or the program's data connections, so each step can run on a worker
// thread (with its own database handle) and be tested on its own.

namespace archive {

// The backup zip's name for a database file: its first ".MDB", in any letter
// case, becomes ".ZIP" ("BPDATA.MDB" -> "BPDATA.ZIP", "bpdata.mdb" ->
// "bpdata.ZIP"); "BPDATA.ZIP" for a name without a "."; empty when the zip
// would have the database's own name (it would be packed over itself).
QString BackupZipName(const QString& databasePath);

// The database `databasePath` names: a file as found on disk, whatever the
// letter case of its name, or a shop on a database server as it is named.
QString ResolvedDatabase(const QString& databasePath);

// The database's file name, as its entry in a backup or archive zip is named:
// a shop on a server has the name its file would have ("BPDATA.MDB").
QString DatabaseFileName(const QString& databasePath);

// The folder a restore works in: the database file's (the file a link points
// to), or for a shop on a server the data folder its file would be in.
QString DatabaseFolder(const QString& database);

// Copies the database as one consistent state into the new file `snapshot`
// (the engine's snapshot), so another station writing at that moment cannot
// produce a torn copy, and checks the copy (the engine's quick check).
bool SnapshotDatabase(const QString& database, const QString& snapshot, WorkProgress* progress,
                      Failure* failure);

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

// True when the file is a sound database of this program: a database file
// that passes the integrity check and has every table and column it needs.
bool CheckShopDatabase(const QString& path, Failure* failure);

// Puts `fresh` (a file in the database's folder) in place of `database` in one
// step. The current file is kept first as "<name>.before-restore-<date-time>"
// of `when` (never over an earlier one) and left in `safetyCopy`. Refused
// while another program has the database open. A shop on a server has its
// rows replaced, its current rows kept as such a file in DatabaseFolder().
bool ReplaceDatabase(const QString& database, const QString& fresh, const QDateTime& when,
                     QString* safetyCopy, Failure* failure);

// Restores the database from a zip: unpacks its entry named like the database
// into a temporary file beside it, checks it and replaces the database with it.
// On any failure the database is exactly as it was.
bool RestoreFromZip(const QString& zipPath, const QString& database, const QDateTime& when,
                    QString* safetyCopy, WorkProgress* progress, Failure* failure);

} // namespace archive

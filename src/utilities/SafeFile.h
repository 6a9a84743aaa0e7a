#pragma once

#include "core/ErrorLog.h"
#include "core/FailureNumbers.h"
#include "data/DatabaseMaintenance.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <filesystem>

// Files written whole or not at all: copies flushed to the disk, renames in
// one step, temporary names beside the target, and the failures of the
// operating system in the numbers the shop's users know.

namespace archive {

using enum failures::Number;

// Copies a file into the new file `target` (never over an existing one),
// flushed to disk.
bool CopyToNewFile(const QString& from, const QString& target, WorkProgress* progress,
                   Failure* failure);
// Renames a file over another in one step.
bool MoveOver(const QString& from, const QString& to, Failure* failure);

// What the entry at `path` is when it is there but no plain file: "a folder",
// "a pipe", "a device", "a socket"; empty text for a file or nothing.
QString NotAFile(const QString& path);

// The file a symbolic link points to; any other path as it is.
QString LinkedFile(const QString& path);

// A file name that is free in `folder`: "<name>.<8 hex digits>.orbtmp", so
// copies an interrupted run leaves can be told from the shop's own files.
QString TemporaryPath(const QString& folder, const QString& name);

// Removes what an interrupted run of this program left in `folder`: files
// "<name>.<8 hex digits>.orbtmp" for one of `names` (and the journal a
// database copy of that name keeps beside it), last written before
// `startedAt` (a copy another station is still writing is younger). Anything
// else, a user's file of a similar name or a link included, stays.
void RemoveLeftovers(const QString& folder, const QStringList& names, const QDateTime& startedAt);

// The pieces the archive's units share.
namespace files {
inline constexpr qint64 kChunk = 1 << 20;
QByteArray native(const QString& path);
std::filesystem::path fsPath(const QString& path);
bool fail(Failure* failure, int number, const QString& description,
          const QString& source = QStringLiteral("Archive"));
// A failure of the operating system, by its error number.
bool failErrno(Failure* failure, int error, const QString& what);
bool failFile(Failure* failure, const QFile& file, const QString& what);
// Flushes a file's contents to the disk (a removable medium can then be pulled).
bool syncFile(const QString& path, Failure* failure);
// Flushes a folder's entries, so a rename in it is on the disk too.
bool syncFolder(const QString& folder, Failure* failure);
bool renameOver(const QString& from, const QString& to, Failure* failure);
// True, after saying why, when no file can be made in the folder of `path`.
bool folderMissing(const QString& path, Failure* failure);
// True, after saying so, when `path` is a file marked read-only.
bool markedReadOnly(const QString& path, Failure* failure);
void bump(WorkProgress* progress);
// Copies bytes into a new file (never over an existing one), flushed to disk.
bool copyInto(const QString& from, const QString& to, WorkProgress* progress, Failure* failure);
} // namespace files

} // namespace archive

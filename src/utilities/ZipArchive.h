#pragma once

#include "utilities/SafeFile.h"

#include <QString>
#include <QStringList>

// Zip files: packed with the deflate spread over every core, written under a
// temporary name, read back and checked before they replace an older zip.

namespace archive {

// Packs `file` as the one entry `entryName` of the zip `zipPath`. The zip is
// written under a temporary name beside its final one, flushed to disk, read
// back and checked, and only then renamed over an older zip of that name, so
// a failure never damages the previous good zip.
bool PackFile(const QString& file, const QString& entryName, const QString& zipPath,
              WorkProgress* progress, Failure* failure);

// Re-reads a zip: it must open, hold `entryName` and unpack it with a matching
// checksum (and to `expectedSize` bytes when that is not negative).
bool VerifyZip(const QString& zipPath, const QString& entryName, qint64 expectedSize,
               Failure* failure);

// Copies a zip to `target` under a temporary name beside it, flushes it to
// disk, checks the copy holds `entryName` intact and renames it over `target`.
bool PlaceZip(const QString& zipPath, const QString& entryName, const QString& target,
              WorkProgress* progress, Failure* failure);

// Unpacks only the entry named `entryName` (letter case aside; never one
// under a folder or a path) from the zip into the new file `target`.
bool UnpackEntry(const QString& zipPath, const QString& entryName, const QString& target,
                 WorkProgress* progress, Failure* failure);

namespace zipfiles {
// Writes the new zip `zipPath` holding `file` as `entryName`; with `keepFrom`,
// the other entries of that older zip come first, so packing one database
// into a zip several databases share leaves the others' entries in it.
bool writeZip(const QString& file, const QString& entryName, const QString& zipPath,
              WorkProgress* progress, Failure* failure, const QString& keepFrom = {},
              QStringList* kept = nullptr);
// A zip written under the temporary name `temp`: flushed, read back and
// checked, then renamed over `zipPath`. The temporary file is gone either way.
bool replaceWithChecked(const QString& temp, const QString& entryName, qint64 size,
                        const QString& zipPath, Failure* failure,
                        const QStringList& otherEntries = {});
} // namespace zipfiles

} // namespace archive

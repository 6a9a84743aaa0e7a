#pragma once

#include <QString>

// Every time the program ends, the database is packed into the next of ten
// rotating archives ARCHIVE/BACKUP_A.ZIP ... BACKUP_J.ZIP under the working
// folder, and the letter used is stored as LETTER. The archive comes first, so
// a failure to store the letter never costs an archive. Failures are logged
// under "ARCHIVE_DATA" and never shown: no one is there to see them.
void ArchiveOnExit();

// [CONFIG] ARCHIVE2: a second folder (a stick, a share) each exit archive is
// also copied to once it is whole in ARCHIVE; empty or missing: none.
// ARCHIVE2MISSED counts the exits in a row that could not make that copy.
inline const QString kSecondArchiveKey = QStringLiteral("ARCHIVE2");
inline const QString kSecondArchiveMissedKey = QStringLiteral("ARCHIVE2MISSED");

// "The second archive folder <path> was not available at the last N exits."
// while the count is above 0; empty otherwise.
QString SecondArchiveNotice();
// At start: the notice, when there is one, in ERROR.LOG and on the main
// window's status line (once, at its first activation).
void TellSecondArchiveMissed();

// "Last backup: <date>" when the newest exit archive or backup zip is more
// than 7 days old, "Last backup: never" when there has been none in the week
// since the shop was set up here; empty otherwise.
QString BackupAgeStatus();

// The letter after the stored one, "A" to "J": "A" after "J" and for anything
// that is not a letter "A" to "I" (empty, lower case, other characters).
QString NextArchiveLetter(const QString& stored);

#pragma once

#include <QString>

// Every time the program ends, the database is packed into the next of ten
// rotating archives ARCHIVE/BACKUP_A.ZIP ... BACKUP_J.ZIP under the working
// folder, and the letter used is stored as LETTER. The archive comes first, so
// a failure to store the letter never costs an archive. Failures are logged
// under "ARCHIVE_DATA" and never shown: no one is there to see them.
void ArchiveOnExit();

// The letter after the stored one, "A" to "J": "A" after "J" and for anything
// that is not a letter "A" to "I" (empty, lower case, other characters).
QString NextArchiveLetter(const QString& stored);

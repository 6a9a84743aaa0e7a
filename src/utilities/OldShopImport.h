#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Bringing a shop's BPDATA.MDB of the older (Jet) format over: its bowlers,
// cards, balls and the shop's own information, every key and number as
// stored, through the same checks as the restore of a CSV export. All or
// nothing.

struct OldImportOutcome {
    bool ok = false;
    bool cancelled = false;
    QStringList problems; // why nothing was stored: one line per cause or failing value
    QStringList notes;    // tables and columns left out, and the like
    qint64 bowlers = 0;
    qint64 cards = 0;
    qint64 balls = 0;
    qint64 shops = 0;
    QString counts() const; // "1200 bowlers, 800 cards, 640 balls and the shop's information"
};

// Told how far the work is, from 0 to `total`; false cancels (nothing is stored).
using OldImportProgress = std::function<bool(qint64 done, qint64 total)>;

// Into the shop the data connections are loaded on; it must hold no bowlers,
// cards or balls. `oldFile` is only read. What was stored is read back and
// compared with the file's values before success is told.
OldImportOutcome ImportOldDatabase(const QString& oldFile, const OldImportProgress& progress = {});

// The start-up's conversion of the shop file at `path` (in the older
// format): a new file is made beside it under a temporary name, filled,
// checked and closed; then the original is renamed to `<name>.jet` (never
// changed) and the new file takes its name. On any failure or a cancel the
// folder is as it was. The data connections are left unloaded.
OldImportOutcome ConvertOldShopFile(const QString& path, const OldImportProgress& progress = {});

// The name the original keeps after a conversion: "BPDATA.MDB.jet".
QString OldFormatKeptName(const QString& fileName);

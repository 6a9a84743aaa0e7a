#pragma once

#include "utilities/Csv.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Bowlers, cards and balls in and out of comma-separated files: an export of
// the three tables, an import of bowlers from any spreadsheet (every row
// through the bowler rules), and the restore of a whole export into an empty
// shop. Each import stores every row or none: one write transaction.

inline constexpr const char* kBowlersCsv = "bowlers.csv";
inline constexpr const char* kCardsCsv = "cards.csv";
inline constexpr const char* kBallsCsv = "balls.csv";

// Told now and then how many of `total` steps are done; false cancels (an
// import then stores nothing, an export leaves no file).
using CsvProgress = std::function<bool(qint64 done, qint64 total)>;

struct CsvOutcome {
    bool ok = false;
    bool cancelled = false;
    qint64 rows = 0;      // rows written (export) or stored (import)
    QStringList problems; // why it failed: one line per failing row or cause
    QStringList notes;    // what was left aside without failing (unknown headers)
};

// Writes bowlers.csv, cards.csv and balls.csv into `folder`: UTF-8 with a
// byte-order mark, a header row of column names, CR LF line ends, dates as
// YYYY-MM-DD, a five-digit zip without the mask's hyphen, everything else as
// stored. The three tables are read as of one moment. Each file is written
// under a temporary name and flushed to the disk; the three replace older
// ones (or links of their names, never what a link leads to) together, and
// only when all were written whole. On a failure the problem names the file
// and the reason, and the folder is as it was.
CsvOutcome ExportCsv(const QString& folder, const CsvProgress& progress = {});

// The export's file names that are already taken in `folder`.
QStringList ExportFilesPresent(const QString& folder);

// Tests stand in for the system at each step of writing an export file: a
// non-zero error number returned makes that step fail as the system would
// with it. `written` is what the file holds before the step. An empty
// function lets every step run.
enum class CsvExportStep { Create, Write, Sync, Place };
using CsvExportFault = std::function<int(CsvExportStep step, const QString& file, qint64 written)>;
void setCsvExportFault(CsvExportFault fault);

// A bowler file as read for the import and its preview.
struct BowlerImportFile {
    QString path;
    QString encoding;
    QChar separator = QLatin1Char(',');
    QStringList headers;
    QStringList columns; // per header the BPBOWLER column it fills; empty when ignored
    QStringList ignored; // headers that fill nothing
    QList<csv::Record> rows;
    QString error; // the file cannot be read at all
};
BowlerImportFile ReadBowlerFile(const QString& path);
// Headers a bowler file may use for a column: the column name, the caption of
// its field on the bowler screen, and a few common words.
QStringList BowlerHeaderNames(const QString& column);
// The BPBOWLER column a header stands for; empty when none.
QString BowlerColumnForHeader(const QString& header);

// Every row through the bowler rules: names upper-cased, both names given,
// dates month-first or YYYY-MM-DD, zip and telephone numbers fitted to the
// bowler screen's masks, values within their columns, no name that a stored
// bowler or an earlier row already has. Stores every row with a new
// identifier, or none when any row fails.
CsvOutcome ImportBowlers(const BowlerImportFile& file, const CsvProgress& progress = {});

// Restores an export (the three files in `folder`) into a shop that holds no
// bowlers, cards or balls: every row and identifier as exported.
CsvOutcome RestoreCsv(const QString& folder, const CsvProgress& progress = {});

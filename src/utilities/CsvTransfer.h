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
    QStringList readAs;   // each file read and its encoding: "bowlers.csv was read as UTF-8."
    QList<QPair<QString, qint64>> tableRows; // a restore: rows stored per table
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

// The largest file an import or a restore reads. A file of short fields
// takes about sixteen times its size in memory while it is decoded and split
// (a 100 MB bowler file took 1.6 GB), so 64 MB keeps that near 1 GB on any
// desktop, while it still holds over 300,000 bowlers: many times the
// largest shop's export.
inline constexpr qint64 kCsvFileLimit = qint64(64) << 20;
// Tests put a smaller limit in place; 0 restores kCsvFileLimit.
void setCsvFileLimit(qint64 bytes);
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
    bool cancelled = false;
};
// Reads only a plain file of at most the limit. `progress` is told the bytes
// read of the file's size and may cancel; it is called on the reading thread,
// which may be any.
BowlerImportFile ReadBowlerFile(const QString& path, const CsvProgress& progress = {});
// Headers a bowler file may use for a column: the column name, the caption of
// its field on the bowler screen, and a few common words.
QStringList BowlerHeaderNames(const QString& column);
// The BPBOWLER column a header stands for; empty when none.
QString BowlerColumnForHeader(const QString& header);
// How the user is told of a column of the three tables: the caption of its
// field on the bowler or ball screen, or plain words.
QString CsvColumnCaption(const QString& column);

// Every row through the bowler rules: names upper-cased, both names given,
// dates YYYY-MM-DD or MM/DD/YYYY (no other form is guessed at; a missing date
// entered is today, a missing date of birth none), zip and telephone numbers
// fitted to the bowler screen's masks, values within their columns, no name
// that a stored bowler or an earlier row already has. Stores every row with a new
// identifier, or none when any row fails.
CsvOutcome ImportBowlers(const BowlerImportFile& file, const CsvProgress& progress = {});

// Restores an export (the three files in `folder`) into a shop that holds no
// bowlers, cards or balls: every row and identifier as exported; a column a
// file lacks stays without a value. Refused are the rows the bowler screen
// could never have stored and the lookups by name would trip over: a bowler
// without a last name, and a name that differs from an earlier row's only by
// letter case. Text longer than its column is taken as stored, with a note,
// on a shop file; a server's columns cannot hold it, so there it is refused.
CsvOutcome RestoreCsv(const QString& folder, const CsvProgress& progress = {});

// Rows of the shop's tables from elsewhere (a database in the older format),
// each value null or as text, restored into an empty shop through the same
// checks as an export's files, with text longer than its column refused. A
// BPSHOP row replaces the shop's own information.
struct RestoreTableRows {
    QString table;
    QStringList columns;
    struct Row {
        QString where; // how messages name the row, with its key
        QVariantList values;
    };
    QList<Row> rows;
};
CsvOutcome RestoreTables(const QList<RestoreTableRows>& tables, const CsvProgress& progress = {});

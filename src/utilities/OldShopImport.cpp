/*
 * Reads a shop database in the older Jet format, stores its tables into the currently loaded shop
 * through RestoreTables, and then reads every stored table back to compare it with the file before
 * counts are reported. ImportOldDatabase works on whatever connection is loaded.
 * ConvertOldShopFile wraps it: it creates a fresh database file beside the original, loads the
 * connections on that file, imports, unloads, and then swaps the file names so the original
 * survives as "<name>.jet". Progress runs over one doubled range, with reading taking the first
 * half and storing the second. A failed import or rename removes the new file and leaves the
 * original under its own name.
 */
#include "utilities/OldShopImport.h"

#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/JetFile.h"
#include "data/Schema.h"
#include "utilities/CsvTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Builds an outcome with a single problem, leaving ok false.
OldImportOutcome failed(const QString& why) {
    OldImportOutcome o;
    o.problems << why;
    return o;
}

// Joins a row's values in the key columns with "/", in key order, so that key columns A and B
// holding 12 and 3 give "12/3". A key column the table lacks contributes an empty part.
QString keyOf(const QStringList& columns, const QStringList& key, const QVariantList& values) {
    QStringList parts;
    for (const QString& k : key) {
        const qsizetype at = columns.indexOf(k);
        parts << (at < 0 ? QString() : values[at].toString());
    }
    return parts.join(QLatin1Char('/'));
}

// Whether the stored value is the one read: numbers as numbers, everything
// else as text.
bool sameValue(const ColumnDescriptor& c, const QVariant& stored, const QVariant& read) {
    if (stored.isNull() || read.isNull())
        return stored.isNull() == read.isNull();
    // Whole numbers compare by value, so read text " 007" trims to "007" and matches a stored 7.
    if (c.type == ColumnType::Long || c.type == ColumnType::Integer)
        return stored.toLongLong() == read.toString().trimmed().toLongLong();
    return stored.toString() == read.toString();
}

// Reads back every table that was stored and compares it, value by value,
// with what the old file held; a difference is a problem.
QStringList verifyStored(const QList<JetTable>& tables) {
    QStringList problems;
    QSqlDatabase db = DataConnections::instance().Data1.database();
    for (const JetTable& t : tables) {
        const TableDescriptor* d = tableDescriptor(t.name);
        const QStringList key = d->key;
        QList<const ColumnDescriptor*> columns;
        for (const QString& name : t.columns)
            columns << d->column(name);
        // File rows are indexed by key so each stored row finds its source whatever order the
        // query returns. A duplicate key keeps only the last row inserted.
        QHash<QString, const JetRow*> byKey;
        for (const JetRow& row : t.rows)
            byKey.insert(keyOf(t.columns, key, row.values), &row);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Selecting exactly the file's columns, in the file's order, keeps q.value(i),
        // t.columns[i] and row->values[i] aligned.
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2")
                        .arg(t.columns.join(QStringLiteral(", ")), t.name))) {
            problems
                << QStringLiteral("%1 cannot be read back: %2").arg(t.name, q.lastError().text());
            continue;
        }
        qint64 count = 0;
        while (q.next()) {
            ++count;
            QVariantList stored;
            for (qsizetype i = 0; i < t.columns.size(); ++i)
                stored << q.value(int(i));
            const JetRow* row = byKey.value(keyOf(t.columns, key, stored));
            if (!row) {
                problems << QStringLiteral("%1: a row was stored that the file does not hold.")
                                .arg(t.name);
                // Stops reading this table at the first unmatched row, so the row count compared
                // below covers only the rows seen up to that point.
                break;
            }
            for (qsizetype i = 0; i < t.columns.size(); ++i) {
                if (!sameValue(*columns[i], stored[i], row->values[i])) {
                    problems << QStringLiteral("%1: %2 was stored as %3, not as read.")
                                    .arg(row->where, t.columns[i], stored[i].toString());
                    // Only the first differing column of a row is reported, while later rows are
                    // still checked.
                    break;
                }
            }
        }
        // Catches rows lost in storing, which the per-row lookup cannot notice because it only
        // looks from stored rows toward the file.
        if (count != t.rows.size())
            problems << QStringLiteral("%1: %2 rows were stored of %3.")
                            .arg(t.name)
                            .arg(count)
                            .arg(t.rows.size());
    }
    return problems;
}

void removeDatabaseFiles(const QString& path) {
    // Removes the database file together with the side files named by the "-journal", "-wal" and
    // "-shm" suffixes. A file that is not there is simply not removed.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

QString OldImportOutcome::counts() const {
    QString text =
        QStringLiteral("%1 bowlers, %2 cards, %3 balls").arg(bowlers).arg(cards).arg(balls);
    // The shop count only chooses the wording and never appears as a number.
    text += shops > 0 ? QStringLiteral(" and the shop's information")
                      : QStringLiteral(" and no shop information");
    return text;
}

QString OldFormatKeptName(const QString& fileName) {
    return fileName + QStringLiteral(".jet");
}

OldImportOutcome ImportOldDatabase(const QString& oldFile, const OldImportProgress& progress) {
    // Reading is the first half of the work, storing the second.
    const JetRead read = readJetFile(
        oldFile, [&](qint64 done, qint64 total) { return !progress || progress(done, 2 * total); });
    OldImportOutcome o;
    o.notes = read.notes;
    if (read.cancelled) {
        o.cancelled = true;
        return o;
    }
    if (!read.error.isEmpty()) {
        o.problems << read.error;
        return o;
    }
    // Problems found while reading end the import before anything is stored.
    if (!read.problems.isEmpty()) {
        o.problems = read.problems;
        return o;
    }
    // Copies each read table into RestoreTables' row form, keeping each row's location text for
    // messages.
    QList<RestoreTableRows> tables;
    for (const JetTable& t : read.tables) {
        RestoreTableRows rows{t.name, t.columns, {}};
        rows.rows.reserve(t.rows.size());
        for (const JetRow& r : t.rows)
            rows.rows.push_back({r.where, r.values});
        tables << rows;
    }
    // Storing progress is offset by the total row count. With 1000 rows, storing's 250 is reported
    // as 1250 of 2000.
    qint64 total = 0;
    for (const JetTable& t : read.tables)
        total += t.rows.size();
    const CsvOutcome stored = RestoreTables(tables, [&](qint64 done, qint64) {
        return !progress || progress(total + done, 2 * total);
    });
    o.notes += stored.notes;
    if (stored.cancelled) {
        o.cancelled = true;
        return o;
    }
    if (!stored.ok) {
        o.problems = stored.problems;
        return o;
    }
    // Verification runs only after RestoreTables reports success, and any mismatch returns with ok
    // still false.
    o.problems = verifyStored(read.tables);
    if (!o.problems.isEmpty())
        return o;
    // Counts come from RestoreTables' per-table figures. Tables other than these four are not
    // counted.
    for (const auto& [table, n] : stored.tableRows) {
        if (table == QLatin1String("BPBOWLER"))
            o.bowlers = n;
        else if (table == QLatin1String("BPHAND"))
            o.cards = n;
        else if (table == QLatin1String("BPBALL"))
            o.balls = n;
        else if (table == QLatin1String("BPSHOP"))
            o.shops = n;
    }
    o.ok = true;
    return o;
}

OldImportOutcome ConvertOldShopFile(const QString& path, const OldImportProgress& progress) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString kept = QDir(folder).filePath(OldFormatKeptName(info.fileName()));
    const QString unchanged = QStringLiteral("  Nothing was changed.");
    // The isSymLink test also catches a dangling link at the kept name, which exists() does not
    // see.
    if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
        return failed(QStringLiteral("%1 already exists, so the original cannot be kept under "
                                     "that name.  Move it away and start again.")
                          .arg(kept) +
                      unchanged);
    // The new file is made under a name of its own beside the original; a
    // file of that name can only be left from a conversion that was cut off.
    const QString fresh = QDir(folder).filePath(info.fileName() + QStringLiteral(".converting"));
    // Clears whatever an interrupted conversion left, side files included, before creating the
    // file anew.
    removeDatabaseFiles(fresh);
    // Called on the failure path and after the import, so the connections are not left loaded on
    // the temporary file.
    auto unload = [&] { SetDataConnections(DataMode::Unload, fresh, HelpConnection::Later); };
    if (!OpenOrCreateDatabase(fresh) ||
        !SetDataConnections(DataMode::Load, fresh, HelpConnection::Later)) {
        unload();
        removeDatabaseFiles(fresh);
        return failed(QStringLiteral("A new database file cannot be made in %1.").arg(folder) +
                      unchanged);
    }
    OldImportOutcome o = ImportOldDatabase(path, progress);
    // The new file is closed by unloading before either rename touches it.
    unload();
    if (!o.ok) {
        removeDatabaseFiles(fresh);
        return o;
    }
    // The original keeps its bytes under its new name; the new file takes
    // the old name. Should the second step fail, the first is undone.
    if (!QFile::rename(path, kept)) {
        removeDatabaseFiles(fresh);
        o.ok = false;
        o.problems << QStringLiteral("%1 cannot be renamed to %2.").arg(path, kept) + unchanged;
        return o;
    }
    if (!QFile::rename(fresh, path)) {
        // Returns the original to its own name, and the result of that rename is not checked.
        QFile::rename(kept, path);
        removeDatabaseFiles(fresh);
        o.ok = false;
        o.problems << QStringLiteral("The converted file cannot take the name %1.").arg(path) +
                          unchanged;
        return o;
    }
    return o;
}

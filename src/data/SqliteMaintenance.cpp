/*
 * Implements the SQLite side of database maintenance: copying a live database file into a new
 * snapshot with the online backup interface, checking that copy, vetting a file before it is
 * restored, and running a replacement while holding an exclusive lock. Every public method returns
 * false on failure and, through fail or failSqlite, fills the optional Failure with a number, a
 * description and a source. Each connection is opened into a SqliteHandle, so it is closed on
 * every return path, including after a failed open.
 */
#include "data/SqliteMaintenance.h"

#include "core/FailureNumbers.h"
#include "data/DataConnection.h"
#include "data/InUseMark.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <sqlite3.h>

using namespace failures;

namespace {
// Source named in failures whose number is an SQLite result code; kSource marks failures that
// carry a number from FailureNumbers.
const QString kSqliteSource = QStringLiteral("SQLite");
const QString kSource = QStringLiteral("Archive");
// Pages copied per step of the online backup: small enough for steady dots,
// large enough that a busy shop's writes seldom make it start over.
constexpr int kPagesPerStep = 2048;

// File names are handed to sqlite3_open_v2 in the form QFile::encodeName gives for the local file
// system.
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Writes the failure only when the caller asked for one and always returns false, so a caller can
// return its result directly.
bool fail(Failure* failure, int number, const QString& description,
          const QString& source = kSource) {
    if (failure)
        *failure = Failure{number, description, source};
    return false;
}

// With a connection, the engine's last message for that connection is used; without one, the
// generic text for the code is used, as the backup loop does for a step's result.
bool failSqlite(Failure* failure, sqlite3* db, int code, const QString& what) {
    const QString detail =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return fail(failure, code, QStringLiteral("%1: %2").arg(what, detail), kSqliteSource);
}

// Counts backup steps, not pages. Relaxed order is enough because the count carries no other data
// with it.
void bump(WorkProgress* progress) {
    if (progress)
        progress->fetch_add(1, std::memory_order_relaxed);
}

// Owns one connection. sqlite3_open_v2 can hand back a handle even when it fails, and that handle
// is closed here too. close may be called early; it leaves db null, so the destructor then does
// nothing.
struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle() { close(); }
    void close() {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
};

// The first column of every row `sql` returns, as text.
int firstColumn(sqlite3* db, const char* sql, QStringList* out) {
    sqlite3_stmt* st = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (code == SQLITE_OK)
        while ((code = sqlite3_step(st)) == SQLITE_ROW)
            *out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // sqlite3_finalize accepts the null statement left by a failed prepare.
    sqlite3_finalize(st);
    // Rows read before an error stay in out. SQLITE_DONE, the normal end, is reported as
    // SQLITE_OK, and any other code is passed on.
    return code == SQLITE_DONE ? SQLITE_OK : code;
}
} // namespace

// Refuses to overwrite: the snapshot path must be free, and the source must be an existing file
// that databaseFileProblem accepts. The copy is made a few pages at a time while other stations
// may keep writing, and a failed copy leaves no snapshot file behind.
bool SqliteMaintenance::snapshot(const QString& database, const QString& snapshot,
                                 WorkProgress* progress, Failure* failure) {
    if (!QFileInfo(database).isFile())
        return fail(failure, kFileNotFound,
                    QStringLiteral("The database %1 was not found.").arg(database));
    const QString problem = databaseFileProblem(database);
    if (!problem.isEmpty())
        return fail(failure, kInvalidFormat, QStringLiteral("%1: %2").arg(database, problem));
    if (QFileInfo::exists(snapshot))
        return fail(failure, kAccessError, QStringLiteral("%1 is in the way.").arg(snapshot));

    SqliteHandle source;
    // Opened for writing only so that a journal left by a station that
    // stopped mid-write is rolled back before anything is copied.
    int rc =
        sqlite3_open_v2(native(database).constData(), &source.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return failSqlite(failure, source.db, rc, QStringLiteral("Could not open ") + database);
    // Lets the engine retry for up to 2000 ms when another station holds a lock, before a call
    // reports SQLITE_BUSY.
    sqlite3_busy_timeout(source.db, 2000);

    bool ok = false;
    {
        // Inner scope: the copy's connection is closed when the scope ends, which is before the
        // failed snapshot file is removed below.
        SqliteHandle copy;
        rc = sqlite3_open_v2(native(snapshot).constData(), &copy.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            failSqlite(failure, copy.db, rc, QStringLiteral("Could not create ") + snapshot);
        } else {
            // A scratch copy: no journal, no waiting for the disk.
            sqlite3_exec(copy.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr,
                         nullptr, nullptr);
            sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", source.db, "main");
            if (!backup) {
                failSqlite(failure, copy.db, sqlite3_errcode(copy.db),
                           QStringLiteral("Could not copy ") + database);
            } else {
                // restarts counts how often the backup began again; busy counts consecutive busy
                // or locked results; lastRemaining is the number of pages left after the previous
                // good step, or -1 before the first step.
                int restarts = 0;
                int busy = 0;
                int lastRemaining = -1;
                for (;;) {
                    // After a few restarts caused by other stations' writes
                    // the rest is copied under one read lock.
                    rc = sqlite3_backup_step(backup, restarts >= 3 ? -1 : kPagesPerStep);
                    bump(progress);
                    if (rc == SQLITE_OK) {
                        busy = 0;
                        const int remaining = sqlite3_backup_remaining(backup);
                        // A remaining count that grows between steps means the engine started the
                        // copy over after a change to the source. For example, 3000 pages left
                        // followed by 9000 left counts one restart. Once restarts reaches 3, the
                        // next step passes -1.
                        if (lastRemaining >= 0 && remaining > lastRemaining)
                            ++restarts;
                        lastRemaining = remaining;
                        continue;
                    }
                    // Up to five busy or locked results in a row are waited out, 100 ms each. The
                    // sixth such result, SQLITE_DONE, or any other error ends the loop.
                    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy <= 5) {
                        sqlite3_sleep(100);
                        continue;
                    }
                    break;
                }
                // finish runs whatever the loop ended with, so the backup object is always freed.
                // Its own code is reported only when the steps themselves reached SQLITE_DONE.
                const int finished = sqlite3_backup_finish(backup);
                if (rc != SQLITE_DONE)
                    failSqlite(failure, nullptr, rc, QStringLiteral("Could not copy ") + database);
                else if (finished != SQLITE_OK)
                    failSqlite(failure, copy.db, finished,
                               QStringLiteral("Could not copy ") + database);
                else
                    ok = true;
            }
        }
    }
    // The file is removed whenever ok is false, including when creating it or starting the backup
    // failed.
    if (!ok)
        QFile::remove(snapshot);
    return ok;
}

bool SqliteMaintenance::quickCheck(const QString& copy, const QString& database, Failure* failure) {
    SqliteHandle db;
    const int rc = sqlite3_open_v2(native(copy).constData(), &db.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        return failSqlite(failure, db.db, rc, QStringLiteral("Could not open ") + copy);
    sqlite3_stmt* check = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db.db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
    if (result == QLatin1String("ok"))
        return true;
    return fail(failure, kInvalidFormat,
                QStringLiteral("The copy of %1 failed its check: %2")
                    .arg(database, result.isEmpty() ? QStringLiteral("no answer") : result));
}

// Vets a file before it may replace the database, in four stages that stop at the first failure:
// databaseFileProblem, a full integrity_check, a scan of sqlite_master for anything outside
// schemaTables, and a check that each described table has every described column.
bool SqliteMaintenance::checkRestorable(const QString& path, Failure* failure) {
    const QString problem = databaseFileProblem(path);
    if (!problem.isEmpty())
        return fail(failure, kInvalidFormat,
                    QStringLiteral("The file in the backup is not a database: %1").arg(problem));
    SqliteHandle db;
    int rc = sqlite3_open_v2(native(path).constData(), &db.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        return failSqlite(failure, db.db, rc, QStringLiteral("Could not open ") + path);
    QStringList result;
    rc = firstColumn(db.db, "PRAGMA integrity_check", &result);
    if (rc != SQLITE_OK)
        return fail(failure, kInvalidFormat,
                    QStringLiteral("The database in the backup is damaged: %1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(db.db))));
    // Anything other than the single row "ok" counts as damage. At most the first three messages
    // are shown, joined by "; ".
    if (result != QStringList{QStringLiteral("ok")})
        return fail(failure, kInvalidFormat,
                    QStringLiteral("The database in the backup is damaged: %1")
                        .arg(result.mid(0, 3).join(QStringLiteral("; "))));
    // Only this program's own tables and their indexes: a view or a trigger
    // in the file would change what every later query or save does.
    QSet<QString> own;
    // Table names are compared upper-cased, so a table stored in lower case still matches its
    // descriptor.
    for (const TableDescriptor& table : schemaTables())
        own.insert(table.name.toUpper());
    {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db.db, "SELECT type, name, tbl_name FROM sqlite_master", -1, &st,
                                nullptr);
        QString foreign;
        // The scan stops at the first foreign object, at a failed prepare, or after the last row.
        while (rc == SQLITE_OK && foreign.isEmpty() && sqlite3_step(st) == SQLITE_ROW) {
            auto text = [st](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
            };
            const QString type = text(0);
            const QString name = text(1);
            // The engine's own (sequences, statistics, automatic indexes).
            if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            // A table is accepted only by its own name, and an index by the table it belongs to,
            // so any index on this program's tables passes. Views, triggers and other tables fall
            // through to foreign.
            if ((type == QLatin1String("table") && own.contains(name.toUpper())) ||
                (type == QLatin1String("index") && own.contains(text(2).toUpper())))
                continue;
            foreign = QStringLiteral("%1 %2").arg(type, name);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK)
            return failSqlite(failure, db.db, rc, QStringLiteral("Could not read ") + path);
        if (!foreign.isEmpty())
            return fail(failure, kInvalidFormat,
                        QStringLiteral("The file in the backup is not an ORB Pro Shop database: "
                                       "it holds the %1, which this program does not make.")
                            .arg(foreign));
    }
    for (const TableDescriptor& table : schemaTables()) {
        QStringList columns;
        // The table names come from the fixed descriptors, never from the file.
        firstColumn(db.db,
                    QStringLiteral("SELECT name FROM pragma_table_info('%1')")
                        .arg(table.name)
                        .toUtf8()
                        .constData(),
                    &columns);
        if (columns.isEmpty())
            return fail(failure, kInvalidFormat,
                        QStringLiteral("The file in the backup is not an ORB Pro Shop database: "
                                       "it has no table %1.")
                            .arg(table.name));
        for (const ColumnDescriptor& column : table.columns)
            if (!columns.contains(column.name, Qt::CaseInsensitive))
                return fail(failure, kInvalidFormat,
                            QStringLiteral("The file in the backup is not an ORB Pro Shop "
                                           "database: its table %1 has no column %2.")
                                .arg(table.name, column.name));
    }
    return true;
}

// Runs replace only when no other copy of the program has the database open. For a readable
// database file, it also holds an exclusive transaction on the file while replace runs. replace
// receives the same Failure to fill, and its result is returned unchanged.
bool SqliteMaintenance::replaceExclusively(const QString& database,
                                           const std::function<bool(Failure*)>& replace,
                                           Failure* failure) {
    // Another copy that has the file loaded would go on reading and writing
    // the old file under the safety copy's name, so it must be closed first,
    // whether or not it holds a lock right now.
    const DatabaseAlone alone(database);
    if (alone.othersHaveItOpen())
        return fail(failure, kInUse,
                    QStringLiteral("The database %1 is open in another copy of ORB Pro Shop.  "
                                   "Close ORB Pro Shop on the other stations and try again.")
                        .arg(database));
    SqliteHandle lock;
    // A missing file, or one that databaseFileProblem rejects, is replaced without taking a lock.
    if (QFileInfo::exists(database) && databaseFileProblem(database).isEmpty()) {
        // Holding the only lock on the file: no station reads or writes it
        // while it is replaced, and none is left with a journal for it.
        int rc =
            sqlite3_open_v2(native(database).constData(), &lock.db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(lock.db, 2000);
            // BEGIN EXCLUSIVE waits up to the busy timeout. A busy or locked result after that
            // means another connection holds the file, and replace is not run.
            rc = sqlite3_exec(lock.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return fail(failure, kInUse,
                        QStringLiteral("The database %1 is in use by another program.  Close "
                                       "ORB Pro Shop on the other stations and try again.")
                            .arg(database));
        if (rc != SQLITE_OK)
            lock.close(); // a damaged file is replaced without a lock
    }
    const bool replaced = replace(failure);
    // Rolling back the empty transaction gives up the exclusive lock; the handle's destructor then
    // closes the connection.
    if (lock.db)
        sqlite3_exec(lock.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return replaced;
}

#pragma once

#include "core/ErrorLog.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>

// Units of work done so far; a waiting window shows a dot when it has moved.
using WorkProgress = std::atomic<qint64>;

// The whole-database work of backup, restore and the exit archive, as one
// engine does it. Callers (utilities/) never speak to an engine themselves:
// they ask this interface for a consistent copy in a file, for a check of such
// a file, and for the database held alone while its contents are replaced.
//
// `database` names the database as the settings do (a file path for SQLite;
// a server source for a shop on a database server). A snapshot is always a
// file in the program's own database format, so a backup zip holds the same
// entry whatever engine made it, and the checks below read such a file.
//
// Every method may run on a worker thread: each call opens handles of its own
// and never touches the program's named data connections. Failures carry the
// numbers of core/FailureNumbers.h and the texts shown to the user.
class DatabaseMaintenance {
public:
    virtual ~DatabaseMaintenance() = default;

    // Copies `database` as one consistent state into the new file `snapshot`
    // (which must not exist), so another station writing meanwhile cannot
    // produce a torn copy. Unchecked; on failure no `snapshot` is left.
    virtual bool snapshot(const QString& database, const QString& snapshot, WorkProgress* progress,
                          Failure* failure) = 0;

    // The engine's quick check of a copy just made of `database` (named in
    // the failure text); fast enough to run beside the packing of the copy.
    virtual bool quickCheck(const QString& copy, const QString& database, Failure* failure) = 0;

    // The full check of a file from outside before it may replace the
    // database: a sound database file, passing the complete integrity check,
    // holding nothing but this program's tables and their indexes (a view or
    // trigger would change what every later query or save does), with every
    // table and column the program needs.
    virtual bool checkRestorable(const QString& file, Failure* failure) = 0;

    // Runs `replace` while this copy of the program holds `database` alone:
    // refused (kInUse, `replace` not run) while another copy has it loaded or
    // another program holds a lock on it. The hold ends when `replace`
    // returns; its result is the result. A database too damaged to be locked
    // is replaced without a hold.
    virtual bool replaceExclusively(const QString& database,
                                    const std::function<bool(Failure*)>& replace,
                                    Failure* failure) = 0;

    // Whether `database` is a file of its own that a restore replaces by
    // putting another file in its place (replaceExclusively). Otherwise the
    // engine puts the rows of the restored file in place itself (replaceRows).
    virtual bool keptInFile() const { return true; }

    // Replaces every row of `database` with those of the checked file `fresh`
    // in one transaction, after keeping the rows it held as the new file
    // `safetyCopy` inside that same transaction, while no other station can
    // write. On any failure `database` is as it was and no `safetyCopy` is left.
    virtual bool replaceRows(const QString& database, const QString& fresh,
                             const QString& safetyCopy, Failure* failure);
};

// The engine `database` (a file path or a server source) is kept on.
DatabaseMaintenance& databaseMaintenance(const QString& database);
// Puts `engine` in place of every engine (tests); nullptr restores the usual
// choice. The object must outlive its use.
void setDatabaseMaintenance(DatabaseMaintenance* engine);

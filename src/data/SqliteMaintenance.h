#pragma once

#include "data/DatabaseMaintenance.h"

// Backup, check and exclusive replace of an SQLite database file through the
// engine's C interface (online backup, quick_check, integrity_check,
// BEGIN EXCLUSIVE).
class SqliteMaintenance : public DatabaseMaintenance {
public:
    bool snapshot(const QString& database, const QString& snapshot, WorkProgress* progress,
                  Failure* failure) override;
    bool quickCheck(const QString& copy, const QString& database, Failure* failure) override;
    bool checkRestorable(const QString& file, Failure* failure) override;
    bool replaceExclusively(const QString& database, const std::function<bool(Failure*)>& replace,
                            Failure* failure) override;
};

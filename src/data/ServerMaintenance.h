#pragma once

#include "data/SqliteMaintenance.h"

// Backup, restore and the exit archive of a shop kept on a database server.
// Its snapshot is a database file holding the shop's rows, of the same format
// and under the same name as a file shop's, so a backup restores into either
// kind of shop; such files are checked as any database file is. A restore
// replaces the rows on the server in one transaction under the shop's write
// lock, so other stations go on working and no save of theirs interleaves.
class ServerMaintenance : public SqliteMaintenance {
public:
    bool snapshot(const QString& database, const QString& snapshot, WorkProgress* progress,
                  Failure* failure) override;
    // The shop's rows are never replaced by putting a file in place: refused.
    bool replaceExclusively(const QString& database, const std::function<bool(Failure*)>& replace,
                            Failure* failure) override;
    bool keptInFile() const override { return false; }
    bool replaceRows(const QString& database, const QString& fresh, const QString& safetyCopy,
                     Failure* failure) override;
};

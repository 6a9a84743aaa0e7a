#pragma once

#include <QString>

// Every copy of the program marks the database file it has loaded, so that a
// copy about to replace the file (a restore) can tell whether another copy
// still has it open, also while that copy holds no database lock. The mark is
// a shared lock on one byte past the bytes SQLite locks, on a handle of its
// own; the system drops it when the process ends, however it ends.

// This copy has the file loaded (the previous mark, if any, is dropped).
void MarkDatabaseInUse(const QString& path);
// This copy has let go of its database.
void UnmarkDatabaseInUse();

// Holds the file for this copy alone while it lives; othersHaveItOpen() tells
// when that was refused because another copy has the file loaded. A file that
// cannot be marked (missing, on a file system without such locks) is taken
// as not open elsewhere; SQLite's own lock is the next check.
class DatabaseAlone {
public:
    explicit DatabaseAlone(const QString& path);
    ~DatabaseAlone();
    DatabaseAlone(const DatabaseAlone&) = delete;
    DatabaseAlone& operator=(const DatabaseAlone&) = delete;

    bool othersHaveItOpen() const { return m_refused; }

private:
    int m_handle = -1;
    bool m_refused = false;
};

// A long write under way in this copy (numbered from 1, at most
// kFileActivities), marked on a byte of its own so other copies can read it
// while the write lock keeps them out. Marks of one number from several
// copies do not exclude each other.
inline constexpr int kFileActivities = 8;
// Sets (or, with `on` false, clears) this copy's mark; false when the file
// cannot be marked.
bool MarkFileActivity(const QString& path, int activity, bool on);
// Whether another copy has the file marked with that activity.
bool FileActivityElsewhere(const QString& path, int activity);

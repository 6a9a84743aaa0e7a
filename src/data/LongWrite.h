#pragma once

#include <QSqlDatabase>
#include <QString>

class DataConnection;

// A write that holds the shop's write lock for long (a bowler import, a
// restore) says what it does where the other stations can read it without
// that lock: a mark on the file, or the server session's name. A station
// whose write then finds the lock taken tells its user in plain words what
// to wait for, instead of waiting its full time and saying "database is
// locked". The mark goes with the process, however it ends.
enum class LongWrite { None, ImportingBowlers, RestoringCsv };

// While it lives, the other stations of `d`'s shop can learn `what` this one
// is doing. Made before the write lock is taken, so no station can find the
// lock taken without the reason.
class LongWriteNotice {
public:
    LongWriteNotice(DataConnection& d, LongWrite what);
    ~LongWriteNotice();
    LongWriteNotice(const LongWriteNotice&) = delete;
    LongWriteNotice& operator=(const LongWriteNotice&) = delete;

private:
    QString m_file;       // the file marked; empty on the server
    QString m_connection; // the server connection that carries the name
    LongWrite m_what;
};

// What the station holding the write lock of the shop on `db` announced; None
// when it announced nothing.
LongWrite LongWriteElsewhere(const QSqlDatabase& db);

// "Another station is importing bowlers; try again when it has finished."
// and the like; empty text for None.
QString LongWriteMessage(LongWrite what);

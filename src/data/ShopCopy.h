#pragma once

#include <QMap>
#include <QString>

#include <functional>

class QSqlDatabase;

// Moves a shop between a folder's file and a database server (or between two
// of either). A side is a folder (its BPDATA.MDB), a database file,
// "server:<connection string>" (the shop bpdata on that server) or
// "server:<schema>:<connection string>" (that shop, e.g. bpdata03).
//
// Every row of the five tables is copied in one transaction on the target,
// then the target's row counts and a checksum of every column are compared
// with the source's inside that transaction; any difference undoes the copy.
// The source is only read, as of one moment (a server's snapshot, which no
// station's save waits for; a file's write lock). Every value is checked to
// arrive as the source stores it; one that would not (a number column holding
// no whole number, text that is not UTF-8) refuses the copy, naming its row.
// A target that holds any row is refused unless `replace` is given; then every
// table's rows give way to the source's. Every table is read and written, or
// nothing is: a source lost midway fails the copy with that reason.
struct ShopCopyResult {
    bool ok = false;
    QString message; // what was copied, or why nothing was
    // Failed because a server's connection was lost on the way.
    bool lostConnection = false;
    // How many bowlers the source holds, once it was read.
    qint64 sourceBowlers = 0;
    // Refused for want of `replace`: in words, everything the target holds
    // ("1 pro shop record, 0 bowlers").
    QString held;
    // Copied: the rows of each table, by table name.
    QMap<QString, qint64> rows;
};
ShopCopyResult CopyShopData(const QString& from, const QString& to, bool replace);

// As CopyShopData(from, to, true), with the rows `to` held kept first in the
// new database file `keepAs`, inside the same transaction on `to`: no station's
// write falls between the two. On failure `to` is as it was and no `keepAs` is
// left.
ShopCopyResult ReplaceShopData(const QString& from, const QString& to, const QString& keepAs);

// The database a side names (see above).
QString ShopCopySide(const QString& side);

// For tests: called after each table is copied, with the source's connection
// (to lose it at a chosen moment).
void SetShopCopyHook(std::function<void(QSqlDatabase& source, const QString& table)> hook);

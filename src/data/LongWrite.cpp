/*
 * Lets a station announce a long write and lets the others read that announcement while the write
 * lock is held. On the server engine the announce statement is run on the session, and elsewhere a
 * mark is set on the file the handle opened. kAnnounced maps each announced kind to its word and
 * its user text. LongWriteNotice sets the announcement in its constructor and takes it back in its
 * destructor, LongWriteElsewhere reads it, and LongWriteMessage turns the kind into words.
 */
#include "data/LongWrite.h"

#include "data/DataConnection.h"
#include "data/InUseMark.h"
#include "data/SqlDialect.h"

#include <QSqlQuery>
#include <QUrl>

namespace {
struct Announced {
    LongWrite what;
    const char* code; // the word in the server session's name
    const char* message;
};
// None has no entry, so find gives null for it and a notice for None announces nothing.
constexpr Announced kAnnounced[] = {
    {LongWrite::ImportingBowlers, "importing-bowlers",
     "Another station is importing bowlers; try again when it has finished."},
    {LongWrite::RestoringCsv, "restoring-csv",
     "Another station is restoring a CSV export; try again when it has finished."},
};

const Announced* find(LongWrite what) {
    for (const Announced& a : kAnnounced)
        if (a.what == what)
            return &a;
    return nullptr;
}

bool onServer(const QSqlDatabase& db) {
    return SqlDialect::engineOf(db) == SqlDialect::Engine::Server;
}

// The file a handle on the file engine opened (it is named by a URI).
QString fileOf(const QSqlDatabase& db) {
    const QUrl url(db.databaseName());
    return url.isLocalFile() ? url.toLocalFile() : db.databaseName();
}
} // namespace

// An unknown kind or a closed handle leaves both fields empty, so the destructor does nothing.
// m_connection is kept only when the statement ran, and m_file only when the mark was set.
LongWriteNotice::LongWriteNotice(DataConnection& d, LongWrite what) : m_what(what) {
    const Announced* a = find(what);
    QSqlDatabase db = d.database();
    if (!a || !db.isOpen())
        return;
    if (onServer(db)) {
        if (QSqlQuery(db).exec(SqlDialect::announceLongWriteSql(QLatin1String(a->code))))
            m_connection = db.connectionName();
    } else if (MarkFileActivity(fileOf(db), static_cast<int>(what), true)) {
        m_file = fileOf(db);
    }
}

LongWriteNotice::~LongWriteNotice() {
    if (!m_file.isEmpty())
        MarkFileActivity(m_file, static_cast<int>(m_what), false);
    if (m_connection.isEmpty())
        return;
    // The connection is looked up by name without opening it, since it may be closed by the time
    // the notice ends; then the name is left as it is.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.isOpen())
        QSqlQuery(db).exec(SqlDialect::endLongWriteSql());
}

LongWrite LongWriteElsewhere(const QSqlDatabase& db) {
    if (onServer(db)) {
        if (!db.isOpen())
            return LongWrite::None;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(SqlDialect::writeLockHoldersSql()))
            return LongWrite::None;
        // A holder whose name ends in a space and a known word gives that kind. For example, a
        // name ending in " restoring-csv" gives RestoringCsv. The first holder with a known word
        // wins.
        while (q.next()) {
            const QString name = q.value(0).toString();
            for (const Announced& a : kAnnounced)
                if (name.endsWith(QLatin1Char(' ') + QLatin1String(a.code)))
                    return a.what;
        }
        return LongWrite::None;
    }
    const QString file = fileOf(db);
    // Kinds are tried in table order, so ImportingBowlers is reported when both are marked.
    for (const Announced& a : kAnnounced)
        if (!file.isEmpty() && FileActivityElsewhere(file, static_cast<int>(a.what)))
            return a.what;
    return LongWrite::None;
}

QString LongWriteMessage(LongWrite what) {
    const Announced* a = find(what);
    return a ? QString::fromLatin1(a->message) : QString();
}

#include "data/ShopCopy.h"

#include "core/FileAccess.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerSource.h"
#include "data/ShopLocation.h"
#include "data/SqlDialect.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// One handle for the length of the copy, removed again on every way out.
class Handle {
public:
    Handle(const QString& name, const QString& database) : m_name(name) {
        m_db = SqlDialect::addDatabase(name, database, false);
        if (m_db.open())
            SqlDialect::prepareOpened(m_db);
    }
    ~Handle() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The descriptor's columns that `db`'s table has, spelled as declared.
QStringList columnsIn(QSqlDatabase& db, const TableDescriptor& t) {
    const QSqlRecord r = db.record(SqlDialect::catalogueName(t.name, SqlDialect::engineOf(db)));
    QStringList out;
    for (const ColumnDescriptor& c : t.columns)
        if (r.indexOf(c.name) >= 0)
            out << c.name;
    return out;
}

// A value as text that reads the same from either engine.
QByteArray canonical(const ColumnDescriptor& c, const QVariant& v) {
    if (v.isNull())
        return QByteArray("\x01", 1);
    const QVariant stored = storageValue(c, v);
    return stored.isNull() ? QByteArray("\x01", 1) : stored.toString().toUtf8();
}

struct Summary {
    qint64 rows = 0;
    quint64 sum = 0; // of every row's hash: the same whatever order rows come in
};

bool summarise(QSqlDatabase& db, const TableDescriptor& t, const QStringList& columns, Summary* out,
               QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), t.name))) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (int i = 0; i < columns.size(); ++i) {
            h.addData(canonical(*t.column(columns[i]), q.value(i)));
            h.addData(QByteArray("\x00", 1));
        }
        const QByteArray d = h.result();
        quint64 part = 0;
        for (int i = 0; i < 8; ++i)
            part = (part << 8) | quint8(d[i]);
        out->sum += part;
        ++out->rows;
    }
    return true;
}

bool run(QSqlQuery& q, const QString& sql, QString* error) {
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

// Starts a transaction on `db` holding the shop's write lock; nothing is left
// open when it cannot.
bool beginWrite(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    for (const QString& sql : SqlDialect::beginWriteStatements(SqlDialect::engineOf(db)))
        if (!run(q, sql, error)) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    return true;
}

// Starts a transaction on `db` that reads it as of one moment.
bool beginSnapshot(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    for (const QString& sql : SqlDialect::beginSnapshotStatements(SqlDialect::engineOf(db)))
        if (!run(q, sql, error)) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    return true;
}

// Every row of `table`'s `columns` from `from` into `to`, inside the caller's
// transaction on `to`; then both sides' counts and checksums are compared.
bool copyTable(QSqlDatabase& from, QSqlDatabase& to, const TableDescriptor& table,
               const QStringList& columns, Summary* copied, QString* error) {
    const QStringList targetColumns = columnsIn(to, table);
    for (const QString& c : columns)
        if (!targetColumns.contains(c, Qt::CaseInsensitive)) {
            *error = QStringLiteral("The target's table %1 has no column %2.").arg(table.name, c);
            return false;
        }
    QSqlQuery read(from);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2")
                       .arg(columns.join(QStringLiteral(", ")), table.name))) {
        *error = read.lastError().text();
        return false;
    }
    QSqlQuery write(to);
    if (!write.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(
                    table.name, columns.join(QStringLiteral(", ")),
                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))))) {
        *error = write.lastError().text();
        return false;
    }
    while (read.next()) {
        for (int i = 0; i < columns.size(); ++i)
            write.bindValue(i, storageValue(*table.column(columns[i]), read.value(i)));
        if (!write.exec()) {
            *error = QStringLiteral("A row of %1 could not be copied.  %2")
                         .arg(table.name, write.lastError().text());
            return false;
        }
    }
    Summary there;
    if (!summarise(from, table, columns, &there, error) ||
        !summarise(to, table, columns, copied, error))
        return false;
    if (there.rows == copied->rows && there.sum == copied->sum)
        return true;
    *error = QStringLiteral("The copy of %1 differs from its source.").arg(table.name);
    return false;
}

// The rows of `from` as they stand in its open transaction, into the new
// database file `file`, committed there.
bool keepRows(QSqlDatabase& from, const QString& file, QString* error) {
    if (!PrepareShopDatabase(file, error))
        return false;
    Handle keep(QStringLiteral("orb_copy_keep"), file);
    if (!keep.db().isOpen()) {
        *error = keep.db().lastError().text();
        return false;
    }
    QSqlQuery k(keep.db());
    bool ok = run(k, SqlDialect::beginWriteSql(), error);
    for (const TableDescriptor& table : schemaTables()) {
        const QStringList columns = columnsIn(from, table);
        Summary kept;
        ok = ok && (columns.isEmpty() || copyTable(from, keep.db(), table, columns, &kept, error));
    }
    ok = ok && run(k, QStringLiteral("COMMIT"), error);
    if (!ok)
        QSqlQuery(keep.db()).exec(QStringLiteral("ROLLBACK"));
    return ok;
}
} // namespace

QString ShopCopySide(const QString& side) {
    ServerSource::Target named;
    if (ServerSource::parse(side, &named))
        return side;
    if (ServerSource::isServerSource(side)) {
        const QString connection = side.mid(int(qstrlen(ServerSource::kPrefix)));
        return ServerSource::sourceFor(connection, QStringLiteral("BPDATA.MDB"));
    }
    if (QFileInfo(side).isDir())
        return QDir(side).filePath(QStringLiteral("BPDATA.MDB"));
    return side;
}

namespace {
ShopCopyResult copyShop(const QString& fromSide, const QString& toSide, bool replace,
                        const QString& keepAs) {
    ShopCopyResult result;
    const QString from = ShopCopySide(fromSide);
    const QString to = ShopCopySide(toSide);
    auto fail = [&result](const QString& why) {
        result.message = why + QStringLiteral("  Nothing was copied.");
        return result;
    };
    for (const QString& side : {from, to}) {
        ServerSource::Target target;
        if (!ServerSource::isServerSource(side))
            continue;
        const QString problem = ServerSource::parse(side, &target)
                                    ? ServerSource::connectionProblem(target.connection)
                                    : QStringLiteral("The server source is not well formed.");
        if (!problem.isEmpty())
            return fail(problem);
    }
    if (from == to)
        return fail(QStringLiteral("The source and the target are the same database."));
    if (!ServerSource::isServerSource(from)) {
        if (!QFileInfo(from).isFile())
            return fail(QStringLiteral("The source %1 does not exist.").arg(from));
        const QString problem = SqlDialect::fileProblem(from);
        if (!problem.isEmpty())
            return fail(QStringLiteral("%1: %2").arg(from, problem));
    }
    QString error;
    if (!PrepareShopDatabase(to, &error))
        return fail(QStringLiteral("The target %1 cannot be used.  %2").arg(to, error));

    Handle source(QStringLiteral("orb_copy_from"), from);
    Handle target(QStringLiteral("orb_copy_to"), to);
    if (!source.db().isOpen())
        return fail(QStringLiteral("The source %1 cannot be opened.  %2")
                        .arg(from, source.db().lastError().text()));
    if (!target.db().isOpen())
        return fail(QStringLiteral("The target %1 cannot be opened.  %2")
                        .arg(to, target.db().lastError().text()));

    // Every table is read as of one moment: a server's snapshot keeps no
    // station's save waiting; a file's write lock keeps them out meanwhile.
    if (!beginSnapshot(source.db(), &error))
        return fail(QStringLiteral("The source is in use.  %1").arg(error));
    struct SourceRelease {
        QSqlDatabase& db;
        ~SourceRelease() { QSqlQuery(db).exec(QStringLiteral("ROLLBACK")); }
    } releaseSource{source.db()};
    // A source without the bowler table holds no shop (a server shop never
    // made, another database): copying it would only empty the target.
    QSqlQuery s(source.db());
    if (!run(s, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER"), &error) || !s.next())
        return fail(QStringLiteral("The source %1 holds no shop.").arg(from));
    result.sourceBowlers = s.value(0).toLongLong();
    s.finish();

    if (!beginWrite(target.db(), &error))
        return fail(QStringLiteral("The target is in use.  %1").arg(error));
    QSqlQuery t(target.db());
    auto undo = [&](const QString& why) {
        QSqlQuery(target.db()).exec(QStringLiteral("ROLLBACK"));
        result.rows.clear();
        return fail(why);
    };
    if (!run(t, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER"), &error))
        return undo(error);
    const qint64 held = t.next() ? t.value(0).toLongLong() : 0;
    t.finish();
    if (held > 0 && !replace) {
        result.heldBowlers = held;
        return undo(QStringLiteral("The target already holds %1 bowlers; give --replace to "
                                   "replace them.")
                        .arg(held));
    }

    QStringList copied;
    if (!keepAs.isEmpty() && !keepRows(target.db(), keepAs, &error))
        return undo(
            QStringLiteral("The current data could not be kept as %1.  %2").arg(keepAs, error));
    for (const TableDescriptor& table : schemaTables()) {
        const QStringList columns = columnsIn(source.db(), table);
        if (replace && !run(t, QStringLiteral("DELETE FROM %1").arg(table.name), &error))
            return undo(error);
        if (columns.isEmpty())
            continue;
        Summary here;
        if (!copyTable(source.db(), target.db(), table, columns, &here, &error))
            return undo(error);
        copied << QStringLiteral("%1 %2").arg(table.name).arg(here.rows);
        result.rows.insert(table.name, here.rows);
    }
    if (!run(t, QStringLiteral("COMMIT"), &error))
        return undo(error);
    // A server plans from statistics it gathers in its own time; tables just
    // filled would be read by plans made for empty ones until then. Only
    // plans depend on it, so a failure here leaves the copy as it is.
    for (const TableDescriptor& table : schemaTables()) {
        const QString sql =
            SqlDialect::statisticsSql(table.name, SqlDialect::engineOf(target.db()));
        if (!sql.isEmpty())
            QSqlQuery(target.db()).exec(sql);
    }
    result.ok = true;
    result.message = QStringLiteral("Copied %1 to %2: %3 rows, every column checked.")
                         .arg(from, to, copied.join(QStringLiteral(", ")));
    return result;
}
} // namespace

ShopCopyResult CopyShopData(const QString& from, const QString& to, bool replace) {
    return copyShop(from, to, replace, QString());
}

ShopCopyResult ReplaceShopData(const QString& from, const QString& to, const QString& keepAs) {
    if (QFileInfo::exists(keepAs)) {
        ShopCopyResult refused;
        refused.message = QStringLiteral("%1 is in the way.  Nothing was copied.").arg(keepAs);
        return refused;
    }
    ShopCopyResult result = copyShop(from, to, true, keepAs);
    if (!result.ok)
        QFile::remove(keepAs);
    return result;
}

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
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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

std::function<void(QSqlDatabase&, const QString&)>& afterTableHook() {
    static std::function<void(QSqlDatabase&, const QString&)> hook;
    return hook;
}

const QString kLost = QStringLiteral("The connection to the database server was lost.");

// Why a statement on `db` failed, in words: a lost connection as such, never
// as the driver's text or as a fault of the data.
QString failureText(QSqlDatabase& db, const QSqlError& e) {
    if (SqlDialect::engineOf(db) == SqlDialect::Engine::Server) {
        // The driver closes a handle whose session it found gone.
        if (SqlDialect::isConnectionLost(e) || !db.isOpen())
            return kLost;
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT 1")) &&
            SqlDialect::isConnectionLost(probe.lastError()))
            return kLost;
    }
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("The database did not answer.") : text;
}

// The descriptor's columns that `db`'s table has, spelled as declared. A
// table that cannot be looked at (the connection is gone) fails the copy; a
// table the database lacks altogether holds no rows.
bool columnsIn(QSqlDatabase& db, const TableDescriptor& t, QStringList* out, QString* error) {
    out->clear();
    if (!db.isOpen()) {
        *error = failureText(db, QSqlError());
        return false;
    }
    const QSqlRecord r = db.record(SqlDialect::catalogueName(t.name, SqlDialect::engineOf(db)));
    if (r.isEmpty()) {
        QSqlQuery probe(db);
        if (!db.isOpen() || !probe.exec(SqlDialect::tableNamesSql(SqlDialect::engineOf(db)))) {
            *error = failureText(db, probe.lastError());
            return false;
        }
        while (probe.next())
            if (probe.value(0).toString().compare(t.name, Qt::CaseInsensitive) == 0) {
                *error = QStringLiteral("The columns of %1 could not be read.").arg(t.name);
                return false;
            }
        return true;
    }
    for (const ColumnDescriptor& c : t.columns)
        if (r.indexOf(c.name) >= 0)
            *out << c.name;
    return true;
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

    void add(const TableDescriptor& t, const QStringList& columns, const QVariantList& row) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (int i = 0; i < columns.size(); ++i) {
            h.addData(canonical(*t.column(columns[i]), row[i]));
            h.addData(QByteArray("\x00", 1));
        }
        const QByteArray d = h.result();
        quint64 part = 0;
        for (int i = 0; i < 8; ++i)
            part = (part << 8) | quint8(d[i]);
        sum += part;
        ++rows;
    }
};

bool summarise(QSqlDatabase& db, const TableDescriptor& t, const QStringList& columns, Summary* out,
               QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), t.name))) {
        *error = failureText(db, q.lastError());
        return false;
    }
    QVariantList row(columns.size());
    while (q.next()) {
        for (int i = 0; i < columns.size(); ++i)
            row[i] = q.value(i);
        out->add(t, columns, row);
    }
    if (q.lastError().isValid()) {
        *error = failureText(db, q.lastError());
        return false;
    }
    return true;
}

bool run(QSqlDatabase& db, QSqlQuery& q, const QString& sql, QString* error) {
    if (db.isOpen() && q.exec(sql))
        return true;
    *error = failureText(db, q.lastError());
    return false;
}

// Starts a transaction on `db` holding the shop's write lock; nothing is left
// open when it cannot.
bool beginWrite(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    for (const QString& sql : SqlDialect::beginWriteStatements(SqlDialect::engineOf(db)))
        if (!q.exec(sql)) {
            *error = failureText(db, q.lastError());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    return true;
}

// Starts a transaction on `db` that reads it as of one moment.
bool beginSnapshot(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    for (const QString& sql : SqlDialect::beginSnapshotStatements(SqlDialect::engineOf(db)))
        if (!q.exec(sql)) {
            *error = failureText(db, q.lastError());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    return true;
}

// How `value`, as the source stores it, is written to the target; false, with
// the reason, when it would not arrive as it is.
bool movable(const ColumnDescriptor& c, const QVariant& value, bool toServer, QVariant* out,
             QString* why) {
    if (value.isNull()) {
        *out = QVariant();
        return true;
    }
    switch (c.type) {
    case ColumnType::Long:
    case ColumnType::Integer: {
        qlonglong n = 0;
        bool ok = false;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            n = value.toLongLong(&ok);
            break;
        case QMetaType::Double: {
            const double d = value.toDouble();
            ok = std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
            n = ok ? qlonglong(d) : 0;
            break;
        }
        default: {
            // Blank text is no number: the program reads and writes it as
            // an empty field.
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) {
                *out = QVariant();
                return true;
            }
            n = text.toLongLong(&ok);
        }
        }
        if (!ok) {
            *why = QStringLiteral("\"%1\" is not a whole number.").arg(value.toString().left(40));
            return false;
        }
        const qlonglong limit = c.type == ColumnType::Long ? 2147483647LL : 32767;
        if (n > limit || n < -limit - 1) {
            *why = QStringLiteral("%1 is beyond what the column holds (%2 to %3).")
                       .arg(n)
                       .arg(-limit - 1)
                       .arg(limit);
            return false;
        }
        *out = n;
        return true;
    }
    case ColumnType::Date:
    case ColumnType::Text:
        break;
    }
    QString text;
    if (value.typeId() == QMetaType::QByteArray) {
        // A file's text as it lies on disk: read as UTF-8 it could quietly
        // turn a byte the encoding does not allow into a replacement mark.
        const QByteArray bytes = value.toByteArray();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError()) {
            *why = QStringLiteral("the text is not UTF-8.");
            return false;
        }
    } else {
        text = storageValue(c, value).toString();
    }
    if (text.contains(QChar(0))) {
        *why = QStringLiteral("the text holds a NUL character (code 0), which no value can hold.");
        return false;
    }
    if (toServer && c.type == ColumnType::Text && text.size() > c.size) {
        *why = QStringLiteral("the text has %1 characters; the column holds at most %2.")
                   .arg(text.size())
                   .arg(c.size);
        return false;
    }
    *out = text;
    return true;
}

// The row's name for a message: its key, or its place when it has none.
QString rowName(const TableDescriptor& t, const QStringList& columns, const QVariantList& raw,
                qint64 place) {
    QStringList parts;
    for (const QString& k : t.key) {
        const int i = columns.indexOf(k);
        if (i >= 0)
            parts << QStringLiteral("%1 %2").arg(k, raw[i].isNull() ? QStringLiteral("(empty)")
                                                                    : raw[i].toString().left(40));
    }
    return parts.isEmpty() ? QStringLiteral("row %1").arg(place) : parts.join(QStringLiteral(", "));
}

// Inserts of many rows at once: a server takes each statement in one round
// trip, so rows go over in blocks.
constexpr int kRowsPerInsert = 100;

class Inserter {
public:
    Inserter(QSqlDatabase& db, const TableDescriptor& t, const QStringList& columns)
        : m_db(db), m_table(t), m_columns(columns) {}

    bool add(const QVariantList& row, QString* error) {
        m_pending.append(row);
        return m_pending.size() < kRowsPerInsert * m_columns.size() || flush(error);
    }

    bool flush(QString* error) {
        const int rows = int(m_pending.size() / m_columns.size());
        if (rows == 0)
            return true;
        std::unique_ptr<QSqlQuery>& q = rows == kRowsPerInsert ? m_full : m_rest;
        const bool full = rows == kRowsPerInsert;
        if (!q || (!full && m_restRows != rows)) {
            if (!full)
                m_restRows = rows;
            q = std::make_unique<QSqlQuery>(m_db);
            const QString one =
                QLatin1Char('(') +
                QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                QLatin1Char(')');
            if (!q->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(m_table.name, m_columns.join(QStringLiteral(", ")),
                                     QStringList(rows, one).join(QLatin1Char(','))))) {
                *error = failureText(m_db, q->lastError());
                return false;
            }
        }
        for (int i = 0; i < m_pending.size(); ++i)
            q->bindValue(i, m_pending[i]);
        m_pending.clear();
        if (q->exec())
            return true;
        *error = QStringLiteral("Rows of %1 could not be copied.  %2")
                     .arg(m_table.name, failureText(m_db, q->lastError()));
        return false;
    }

    // The statements go only after the transaction ended: a server cannot
    // let go of them inside a failed one.
    void release() {
        m_full.reset();
        m_rest.reset();
    }

private:
    QSqlDatabase& m_db;
    const TableDescriptor& m_table;
    QStringList m_columns;
    QVariantList m_pending;
    std::unique_ptr<QSqlQuery> m_full;
    std::unique_ptr<QSqlQuery> m_rest;
    int m_restRows = -1;
};

// Every row of `table`'s `columns` from `from` into `to`, inside the caller's
// transaction on `to`; each value is checked to arrive as the source stores
// it, then the target's rows are read back and compared with what was read.
bool copyTable(QSqlDatabase& from, QSqlDatabase& to, const TableDescriptor& table,
               const QStringList& columns, std::unique_ptr<Inserter>* inserter, Summary* copied,
               QString* error) {
    QStringList targetColumns;
    if (!columnsIn(to, table, &targetColumns, error))
        return false;
    for (const QString& c : columns)
        if (!targetColumns.contains(c, Qt::CaseInsensitive)) {
            *error = QStringLiteral("The target's table %1 has no column %2.").arg(table.name, c);
            return false;
        }
    const bool fromFile = SqlDialect::engineOf(from) != SqlDialect::Engine::Server;
    const bool toServer = SqlDialect::engineOf(to) == SqlDialect::Engine::Server;
    QStringList selected;
    for (const QString& name : columns)
        selected << (fromFile && table.column(name)->type != ColumnType::Long &&
                             table.column(name)->type != ColumnType::Integer
                         ? QStringLiteral("CAST(%1 AS BLOB)").arg(name)
                         : name);
    QSqlQuery read(from);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2")
                       .arg(selected.join(QStringLiteral(", ")), table.name))) {
        *error = failureText(from, read.lastError());
        return false;
    }
    *inserter = std::make_unique<Inserter>(to, table, columns);
    Summary there;
    // A server keeps the design's keys unique; a duplicate is named here
    // rather than in the server's words.
    QSet<QString> keys;
    QList<int> keyAt;
    for (const QString& k : table.key)
        if (toServer && columns.contains(k))
            keyAt << int(columns.indexOf(k));
    QVariantList raw(columns.size());
    QVariantList row(columns.size());
    while (read.next()) {
        for (int i = 0; i < columns.size(); ++i)
            raw[i] = read.value(i);
        for (int i = 0; i < columns.size(); ++i) {
            QString why;
            if (!movable(*table.column(columns[i]), raw[i], toServer, &row[i], &why)) {
                *error = QStringLiteral("%1 %2, column %3: %4")
                             .arg(table.name, rowName(table, columns, raw, there.rows + 1),
                                  columns[i], why);
                return false;
            }
        }
        if (!keyAt.isEmpty()) {
            QString key;
            for (const int i : std::as_const(keyAt))
                key += row[i].toString() + QChar(0x1f);
            if (keys.contains(key)) {
                *error = QStringLiteral("%1 holds more than one row with %2.")
                             .arg(table.name, rowName(table, columns, row, there.rows + 1));
                return false;
            }
            keys.insert(key);
        }
        there.add(table, columns, row);
        if (!(*inserter)->add(row, error))
            return false;
    }
    if (read.lastError().isValid()) {
        *error = failureText(from, read.lastError());
        return false;
    }
    if (!(*inserter)->flush(error))
        return false;
    if (!summarise(to, table, columns, copied, error))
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
    bool ok = k.exec(SqlDialect::beginWriteSql());
    if (!ok)
        *error = failureText(keep.db(), k.lastError());
    std::vector<std::unique_ptr<Inserter>> inserters;
    for (const TableDescriptor& table : schemaTables()) {
        QStringList columns;
        Summary kept;
        inserters.emplace_back();
        ok = ok && columnsIn(from, table, &columns, error) &&
             (columns.isEmpty() ||
              copyTable(from, keep.db(), table, columns, &inserters.back(), &kept, error));
    }
    if (ok && !k.exec(QStringLiteral("COMMIT"))) {
        *error = failureText(keep.db(), k.lastError());
        ok = false;
    }
    if (!ok)
        QSqlQuery(keep.db()).exec(QStringLiteral("ROLLBACK"));
    return ok;
}

// What the target holds, in words: "3 bowlers, 1 pro shop record".
QString holdings(const QMap<QString, qint64>& held) {
    static const struct {
        const char* table;
        const char* one;
        const char* many;
    } kinds[] = {{"BPBOWLER", "1 bowler", "%1 bowlers"},
                 {"BPHAND", "1 card", "%1 cards"},
                 {"BPBALL", "1 ball", "%1 balls"},
                 {"BPSHOP", "1 pro shop record", "%1 pro shop records"},
                 {"BPPASS", "1 password record", "%1 password records"}};
    QStringList parts;
    for (const auto& k : kinds) {
        const qint64 n = held.value(QLatin1String(k.table));
        if (n == 1)
            parts << QLatin1String(k.one);
        else if (n > 1)
            parts << QString::fromLatin1(k.many).arg(n);
    }
    // The bowlers are always told, last when there are none.
    if (held.value(QStringLiteral("BPBOWLER")) == 0)
        parts << QStringLiteral("0 bowlers");
    return parts.join(QStringLiteral(", "));
}
} // namespace

void SetShopCopyHook(std::function<void(QSqlDatabase&, const QString&)> hook) {
    afterTableHook() = std::move(hook);
}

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
        result.lostConnection = why == kLost;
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
        return fail(error == kLost ? error
                                   : QStringLiteral("The source is in use.  %1").arg(error));
    struct SourceRelease {
        QSqlDatabase& db;
        ~SourceRelease() {
            if (db.isOpen())
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
    } releaseSource{source.db()};
    // A source without the bowler table holds no shop (a server shop never
    // made, another database): copying it would only empty the target.
    QSqlQuery s(source.db());
    if (!s.exec(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")) || !s.next()) {
        const QString why = failureText(source.db(), s.lastError());
        return fail(why == kLost ? why : QStringLiteral("The source %1 holds no shop.").arg(from));
    }
    result.sourceBowlers = s.value(0).toLongLong();
    s.finish();

    if (!beginWrite(target.db(), &error))
        return fail(error == kLost ? error
                                   : QStringLiteral("The target is in use.  %1").arg(error));
    // The statements of the copy outlive the transaction on the target.
    std::vector<std::unique_ptr<Inserter>> inserters;
    QSqlQuery t(target.db());
    auto undo = [&](const QString& why) {
        t.finish();
        if (target.db().isOpen())
            QSqlQuery(target.db()).exec(QStringLiteral("ROLLBACK"));
        for (auto& i : inserters)
            if (i)
                i->release();
        result.rows.clear();
        return fail(why);
    };
    // Any row at all makes the target a shop of its own: a pro shop record
    // typed before the first copy is as much the shop's as its bowlers.
    QMap<QString, qint64> held;
    for (const TableDescriptor& table : schemaTables()) {
        QStringList columns;
        if (!columnsIn(target.db(), table, &columns, &error))
            return undo(error);
        if (columns.isEmpty())
            continue;
        if (!run(target.db(), t, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name), &error))
            return undo(error);
        held.insert(table.name, t.next() ? t.value(0).toLongLong() : 0);
        t.finish();
    }
    const bool holdsRows = std::any_of(held.cbegin(), held.cend(), [](qint64 n) { return n > 0; });
    if (holdsRows && !replace) {
        result.held = holdings(held);
        return undo(QStringLiteral("The target already holds %1; give --replace to replace them.")
                        .arg(result.held));
    }

    QStringList copied;
    if (!keepAs.isEmpty() && !keepRows(target.db(), keepAs, &error))
        return undo(
            QStringLiteral("The current data could not be kept as %1.  %2").arg(keepAs, error));
    // Every one of the tables is read and written, or nothing is: a table
    // left out would be a shop without its cards or its own name.
    for (const TableDescriptor& table : schemaTables()) {
        QStringList columns;
        if (!columnsIn(source.db(), table, &columns, &error))
            return undo(error);
        if (replace &&
            !run(target.db(), t, QStringLiteral("DELETE FROM %1").arg(table.name), &error))
            return undo(error);
        if (columns.isEmpty())
            continue;
        Summary here;
        inserters.emplace_back();
        if (!copyTable(source.db(), target.db(), table, columns, &inserters.back(), &here, &error))
            return undo(error);
        copied << QStringLiteral("%1 %2").arg(table.name).arg(here.rows);
        result.rows.insert(table.name, here.rows);
        if (afterTableHook())
            afterTableHook()(source.db(), table.name);
    }
    // The snapshot must still stand when every table was read: a source
    // lost at the very end is no copy of it.
    if (!run(source.db(), s, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER"), &error))
        return undo(error);
    s.finish();
    if (!run(target.db(), t, QStringLiteral("COMMIT"), &error))
        return undo(error);
    for (auto& i : inserters)
        if (i)
            i->release();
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

/*
 * Runs SELECT statements and hands each row to a callback, keeping prepared statements per named
 * connection so that a paged list reuses them. On SQLite the raw sqlite3 handle is taken from the
 * Qt driver, and statements are prepared, bound, stepped and reset directly. Other engines use a
 * kept forward-only QSqlQuery. Every kept statement sits in one map from connection name to
 * Statements, guarded by one mutex that ReadRows holds for the whole read, callbacks included.
 * Because that QMutex is not recursive, each callback must not call ReadRows or
 * ReleaseRowStatements.
 */
#include "data/RowReader.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <sqlite3.h>

namespace {
// A few shapes serve one reader; more means the caller builds texts anew.
constexpr std::size_t kKept = 8;

// Null when the driver is not SQLite. The driver's handle is a QVariant whose type name must read
// "sqlite3*", and only then is the stored pointer taken out.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

class SqliteRow : public RowView {
public:
    explicit SqliteRow(sqlite3_stmt* st) : m_st(st) {}
    // Columns count from 0, as the sqlite3_column functions count them. A row is valid only inside
    // the callback, while the statement rests on it.
    qint64 integer(int column) const override { return sqlite3_column_int64(m_st, column); }
    QString text(int column) const override {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
        // The length comes from sqlite3_column_bytes after the text call, so zero bytes inside the
        // text are kept. A NULL column gives a null QString.
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_st, column)) : QString();
    }

private:
    sqlite3_stmt* m_st;
};

class QueryRow : public RowView {
public:
    explicit QueryRow(const QSqlQuery& q) : m_q(q) {}
    qint64 integer(int column) const override { return m_q.value(column).toLongLong(); }
    QString text(int column) const override { return m_q.value(column).toString(); }

private:
    // A reference: the row must not outlive the query it reads.
    const QSqlQuery& m_q;
};

// Integer kinds are bound as 64-bit, Double and Float as double, bytes as a blob, and anything
// else (ULongLong and dates included) as UTF-8 text. SQLITE_TRANSIENT makes SQLite copy the local
// buffers before they go away.
int bindValue(sqlite3_stmt* st, int index, const QVariant& value) {
    if (value.isNull())
        return sqlite3_bind_null(st, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return sqlite3_bind_int64(st, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// The statements kept on one connection.
struct Statements {
    // Compared on each read. When the connection now has another handle, the kept statements are
    // finalized first, since they belong to the old one.
    sqlite3* db = nullptr; // the handle the engine's statements belong to
    std::map<QString, sqlite3_stmt*> sqlite;
    std::map<QString, std::unique_ptr<QSqlQuery>> queries;

    ~Statements() { clear(); }
    void clear() {
        for (auto& [sql, st] : sqlite)
            sqlite3_finalize(st);
        sqlite.clear();
        queries.clear();
        db = nullptr;
    }
};

QMutex g_mutex;
std::map<QString, Statements>& kept() {
    static std::map<QString, Statements> byConnection;
    return byConnection;
}
} // namespace

void ReleaseRowStatements(const QString& connectionName) {
    QMutexLocker lock(&g_mutex);
    kept().erase(connectionName);
}

bool ReadRows(const QString& connectionName, const QString& sql, const QVariantList& binds,
              const std::function<void(const RowView&)>& each, QString* error) {
    QMutexLocker lock(&g_mutex);
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("The database is not open.");
        return false;
    }
    // The first read on a connection makes an empty entry for it here.
    Statements& s = kept()[connectionName];
    if (sqlite3* handle = sqliteHandle(db)) {
        if (handle != s.db) {
            s.clear();
            s.db = handle;
        }
        auto it = s.sqlite.find(sql);
        if (it == s.sqlite.end()) {
            // With 8 statements kept, a ninth text finalizes all 8 before it is prepared.
            if (s.sqlite.size() >= kKept) {
                for (auto& [text, st] : s.sqlite)
                    sqlite3_finalize(st);
                s.sqlite.clear();
            }
            sqlite3_stmt* st = nullptr;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()),
                                   SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
                if (error)
                    *error = QString::fromUtf8(sqlite3_errmsg(handle));
                // A failed prepare may leave st null, and finalizing a null statement does
                // nothing.
                sqlite3_finalize(st);
                return false;
            }
            it = s.sqlite.emplace(sql, st).first;
        }
        sqlite3_stmt* st = it->second;
        int rc = SQLITE_OK;
        // Binds count from 1 in SQLite. Binding stops at the first failure, and rc keeps that
        // code.
        for (int i = 0; i < binds.size() && rc == SQLITE_OK; ++i)
            rc = bindValue(st, i + 1, binds.at(i));
        if (rc == SQLITE_OK) {
            const SqliteRow row(st);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                each(row);
        }
        // Reset at once: the read lock goes with it.
        sqlite3_reset(st);
        // Clearing after each run means a later call with fewer binds gets NULL for the rest, not
        // the old values.
        sqlite3_clear_bindings(st);
        // rc is SQLITE_DONE only when every row was read. A failed bind or step returns false with
        // the engine's message.
        if (rc == SQLITE_DONE)
            return true;
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }

    auto it = s.queries.find(sql);
    if (it == s.queries.end()) {
        // Same limit; the QSqlQuery objects are freed along with the map.
        if (s.queries.size() >= kKept)
            s.queries.clear();
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            if (error)
                *error = q->lastError().text();
            return false;
        }
        it = s.queries.emplace(sql, std::move(q)).first;
    }
    QSqlQuery& q = *it->second;
    // QSqlQuery binds count from 0.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    const QueryRow row(q);
    while (q.next())
        each(row);
    // finish lets the result set go while the prepared query stays kept for the next page.
    q.finish();
    return true;
}

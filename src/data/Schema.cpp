/*
 * Describes the program's tables in fixed descriptors and uses them to create the database, add
 * its indexes, and check and convert values before they are stored. buildTables lists each table's
 * columns, key and order indexes once, and schemaTables keeps that list for the life of the
 * process. Every lookup by table or column name ignores letter case. EnsureSchema and
 * EnsureOrderIndexes each read the catalogue first and take the write lock only when something is
 * missing. validateColumnValue and storageValue both go by the column's type and size: the first
 * says why a value does not fit, and the second turns it into what the column stores.
 */
#include "data/Schema.h"

#include "core/Clock.h"
#include "data/SqlDialect.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace {
ColumnDescriptor L(const char* n, bool idx = false) {
    return {n, ColumnType::Long, 0, idx};
}
ColumnDescriptor I(const char* n) {
    return {n, ColumnType::Integer, 0, false};
}
ColumnDescriptor D(const char* n) {
    return {n, ColumnType::Date, 0, false};
}
ColumnDescriptor T(const char* n, int size, bool idx = false) {
    return {n, ColumnType::Text, size, idx};
}

// Each entry gives the table name, its columns in creation order, its key columns (handed out by
// tableKey) and, where given, its order indexes.
QList<TableDescriptor> buildTables() {
    return {
        {"BPBALL",
         {L("BP_BIDNUM", true), T("BP_BNAME", 30),  T("BP_BWEIGHT", 2),  T("BP_BTOPW", 7),
          T("BP_BPINLOC", 3),   T("BP_BCOLOR", 25), T("BP_BSURF", 25),   T("BP_BTOP", 7),
          T("BP_BBOTTOM", 7),   T("BP_BSIDE", 7),   T("BP_BNEG", 7),     T("BP_BFINGER", 7),
          T("BP_BTHUMB", 7),    T("BP_BCG", 7),     T("BP_BPIN", 7),     T("BP_BHOLE", 7),
          T("BP_BDRILL", 25),   L("BP_BBALL"),      T("BP_BPRO", 3),     D("BP_BDATE"),
          T("BP_BPIND", 7),     T("BP_BPINL", 7),   T("BP_BSERNUM", 15), T("BP_BHAND", 1),
          I("BP_BCARDNO"),      T("BP_BNOTES", 50), T("BP_BUSED", 1),    T("BP_BPLTH", 1),
          T("BP_BPLMF", 1),     T("BP_BPLRF", 1),   T("BP_BPLWH", 1),    T("BP_BPLIF", 1),
          T("BP_BPLPF", 1),     T("BP_BPLRS", 1),   T("BP_BPLDB", 1),    T("BP_BMANUF", 30)},
         {"BP_BIDNUM", "BP_BBALL"}},
        {"BPBOWLER",
         {L("BP_PIDNUM", true),
          T("BP_PLNAME", 20, true),
          T("BP_PFNAME", 15, true),
          D("BP_PDOB"),
          T("BP_PADDR1", 30),
          T("BP_PADDR2", 30),
          T("BP_PCITY", 25),
          T("BP_PSTATE", 2),
          T("BP_PZCODE", 10),
          T("BP_PTNUM1", 14),
          T("BP_PTNUM2", 14),
          T("BP_PNOTE", 60),
          T("BP_PINUSE", 1),
          T("BP_PMAILLIST", 1),
          T("BP_PEMAILNO", 40),
          T("BP_CAVERG", 3),
          T("BP_CROLL", 10),
          T("BP_CSTYLE", 10),
          T("BP_CSPEED", 10),
          T("BP_CGRIPTY", 10),
          T("BP_CWEIGHT", 2),
          T("BP_CHAND", 1),
          D("BP_PDATE")},
         {"BP_PIDNUM"},
         // Name order, as the bowler screen, the pick list, the directory and
         // the reports walk it: each step a seek, even among many bowlers of
         // one last name.
         {{"BP_PNAMEORDER", {"BP_PLNAME", "BP_PFNAME", "BP_PIDNUM"}}}},
        {"BPHAND",
         {L("BP_HIDNUM", true), I("BP_HCARD"),      T("BP_HGRIP", 1),   T("BP_HGRIPN", 12),
          T("BP_HINSERT", 1),   T("BP_HBRIDGE", 5), T("BP_HOFFSET", 7), T("BP_HCLT", 7),
          T("BP_HPAP", 7),      T("BP_HPAPUP", 7),  T("BP_HPAPDN", 7),  T("BP_HTSIZE", 7),
          T("BP_HTRIGHT", 5),   T("BP_HTLEFT", 5),  T("BP_HTREV", 5),   T("BP_HTFOR", 5),
          T("BP_HOVALR1", 5),   T("BP_HOVALR2", 5), T("BP_HOVALL1", 5), T("BP_HOVALL2", 5),
          T("BP_HOVALA", 7),    T("BP_HMILL", 5),   T("BP_HMFSIZE", 7), T("BP_HMFLEFT", 5),
          T("BP_HMFRIGH", 5),   T("BP_HMFREV", 5),  T("BP_HMFFOR", 5),  T("BP_HRFSIZE", 7),
          T("BP_HRFLEFT", 5),   T("BP_HRFRIGH", 5), T("BP_HRFREV", 5),  T("BP_HRFFOR", 5),
          T("BP_HSPANR", 7),    T("BP_HSPANL", 7),  T("BP_HHAND", 1),   T("BP_HGRIPTY", 9),
          T("BP_HNICKN", 14),   T("BP_HPRO", 3),    T("BP_HINDEX", 1),  T("BP_HINDXSZ", 7),
          T("BP_HINDXFH", 7),   T("BP_HINDXTH", 7), T("BP_HPINKY", 1),  T("BP_HPNKYSZ", 7),
          T("BP_HPNKYFH", 7),   T("BP_HPNKYTH", 7), T("BP_HNOTHMB", 1), D("BP_HDATE"),
          T("BP_HBEVEL", 1),    T("BP_HNOTE", 50),  T("BP_HFOVAL", 1),  T("BP_HMFCT", 5),
          T("BP_HMFEM", 5),     T("BP_HRFCT", 5),   T("BP_HRFEM", 5),   T("BP_HSLUG", 1),
          T("BP_HFGRIP", 1)},
         {"BP_HIDNUM", "BP_HCARD"}},
        {"BPSHOP",
         {T("BP_SIDNUM", 16), T("BP_SNAME", 30), T("BP_SOWNER", 30), T("BP_SADDR1", 30),
          T("BP_SADDR2", 30), T("BP_SCITY", 25), T("BP_SSTATE", 2), T("BP_SZCODE", 10, true),
          T("BP_STNUM", 20), T("BP_SFAXN", 20), D("BP_SDATE")},
         // At most one row, and no column the program writes tells rows
         // apart (BP_SIDNUM is never written): its row is named by the
         // engine's row locator.
         {}},
        {"BPPASS",
         {T("USERID", 7, true), T("USERNAME", 25), T("PASSWORD", 7), T("SETTINGS", 25)},
         {"USERID"}},
    };
}

// Long becomes INTEGER and Integer becomes SMALLINT, both defaulting to 0. A Date is TEXT
// defaulting to creationDay, the ISO day the table is made. The text type comes from SqlDialect by
// size, engine and name.
QString columnDefinition(const ColumnDescriptor& c, const QString& creationDay,
                         SqlDialect::Engine engine) {
    switch (c.type) {
    case ColumnType::Long:
        return c.name + QStringLiteral(" INTEGER DEFAULT 0");
    case ColumnType::Integer:
        return c.name + QStringLiteral(" SMALLINT DEFAULT 0");
    case ColumnType::Date:
        return c.name + QStringLiteral(" TEXT DEFAULT '%1'").arg(creationDay);
    case ColumnType::Text:
        break;
    }
    return c.name + QLatin1Char(' ') + SqlDialect::textColumnType(c.size, engine, c.name);
}

// EnsureSchema leaves IF NOT EXISTS off, since it makes the index in the same transaction as its
// new table. EnsureOrderIndexes sets it, since another station may add the index after its
// unlocked read.
QString orderIndexSql(const TableDescriptor& t, const OrderIndex& i, bool ifMissing) {
    return QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), i.name, t.name,
             i.columns.join(QStringLiteral(", ")));
}

// The help database is supplied with the program, not created by it; its
// topics are looked up by title.
const QStringList& helpTableKey() {
    // BPHELP is not in schemaTables, so this key is the only schema fact about it.
    static const QStringList key{QStringLiteral("HELPTOPIC")};
    return key;
}
} // namespace

// Returns the descriptor's own entry, so callers can take the schema's spelling of the name from
// it, as knownColumn does.
const ColumnDescriptor* TableDescriptor::column(const QString& n) const {
    for (const ColumnDescriptor& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// 0 for an unknown table or column and for any column that is not text. For example, BPBOWLER's
// BP_PSTATE gives 2, and its BP_PIDNUM gives 0.
int textColumnSize(const QString& table, const QString& column) {
    const TableDescriptor* t = tableDescriptor(table);
    const ColumnDescriptor* c = t ? t->column(column) : nullptr;
    return c && c->type == ColumnType::Text ? c->size : 0;
}

const QList<TableDescriptor>& schemaTables() {
    // Built once on first use and never changed, so the pointers that tableDescriptor and column
    // hand out stay valid for the rest of the process.
    static const QList<TableDescriptor> tables = buildTables();
    return tables;
}

const TableDescriptor* tableDescriptor(const QString& name) {
    for (const TableDescriptor& t : schemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// BPHELP is answered before the lookup because it is not in the list. An unknown table gets an
// empty list, as does BPSHOP, whose key is empty.
QStringList tableKey(const QString& table) {
    if (table.compare(QLatin1String("BPHELP"), Qt::CaseInsensitive) == 0)
        return helpTableKey();
    const TableDescriptor* t = tableDescriptor(table);
    return t ? t->key : QStringList();
}

namespace {
// names is cleared only after the query has run, so a failure leaves the caller's list as it was,
// and failure is written only then.
bool catalogueNames(QSqlDatabase& db, const QString& sql, QStringList* names, QSqlError* failure) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *failure = q.lastError();
        return false;
    }
    names->clear();
    while (q.next())
        *names << q.value(0).toString();
    return true;
}

bool tableNames(QSqlDatabase& db, QStringList* names, QSqlError* failure) {
    return catalogueNames(db, SqlDialect::tableNamesSql(SqlDialect::engineOf(db)), names, failure);
}

// Starts the transaction that holds the shop's write lock; false leaves no
// transaction open.
bool beginWrite(QSqlDatabase& db, QSqlError* failure) {
    // The engine's begin may take several statements. A failure after the first one rolls back
    // whatever the earlier ones began, so the caller never has to.
    QSqlQuery q(db);
    const QStringList statements = SqlDialect::beginWriteStatements(SqlDialect::engineOf(db));
    for (int i = 0; i < statements.size(); ++i) {
        if (!q.exec(statements[i])) {
            *failure = q.lastError();
            if (i > 0)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    return true;
}

// The tables of the schema that `existing` lacks. The engine treats table
// names without regard to letter case, so a table of that name in any case is
// the table and stays as it is.
QList<const TableDescriptor*> missingTables(const QStringList& existing) {
    QList<const TableDescriptor*> out;
    for (const TableDescriptor& t : schemaTables())
        if (!existing.contains(t.name, Qt::CaseInsensitive))
            out << &t;
    return out;
}
} // namespace

// On failure error gets the engine's text, and busy tells whether the lock was held elsewhere, so
// the caller can wait and try again. Neither is touched on success.
bool EnsureSchema(QSqlDatabase& db, QString* error, bool* busy) {
    QSqlError failure;
    auto fail = [&](const QSqlError& e) {
        if (error)
            *error = e.text();
        if (busy)
            *busy = SqlDialect::isBusy(e);
        return false;
    };
    QStringList existing;
    // Most opens find every table: they take no write lock at all.
    if (!tableNames(db, &existing, &failure))
        return fail(failure);
    // With all five tables present, in any letter case, the open returns here without writing.
    if (missingTables(existing).isEmpty())
        return true;

    if (!beginWrite(db, &failure))
        return fail(failure);
    QSqlQuery q(db);
    auto rollBack = [&](const QSqlError& e) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return fail(e);
    };
    // Read again under the lock: another station may have just made them.
    if (!tableNames(db, &existing, &failure))
        return rollBack(failure);
    // Read once, so that every date column of every new table gets the same default day.
    const QString creationDay = Clock::current().today().toString(Qt::ISODate);
    // Identifiers below come from the fixed descriptors, never from outside.
    // Every table goes in one transaction: a new file costs one set of disk
    // syncs, and a failure leaves no half-made table behind.
    for (const TableDescriptor* t : missingTables(existing)) {
        QStringList defs;
        QStringList indexes;
        for (const ColumnDescriptor& c : t->columns) {
            defs << columnDefinition(c, creationDay, SqlDialect::engineOf(db));
            if (c.indexed)
                indexes << QStringLiteral("CREATE INDEX %1 ON %2 (%1)").arg(c.name, t->name);
        }
        for (const OrderIndex& i : t->orderIndexes)
            indexes << orderIndexSql(*t, i, false);
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(t->name, defs.join(", "))))
            return rollBack(q.lastError());
        for (const QString& sql : indexes)
            if (!q.exec(sql))
                return rollBack(q.lastError());
    }
    // A failed commit also goes through rollBack, so no transaction stays open on db.
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollBack(q.lastError());
    return true;
}

// Adds the order indexes of tables that exist and, on the server, its extra indexes and unique
// keys. A missing table gets none here. Skipped carries the last error in reason, UpToDate means
// nothing was missing, and Added means every missing one was made.
IndexOutcome EnsureOrderIndexes(QSqlDatabase& db, QString* reason) {
    auto skip = [&](const QSqlError& e) {
        if (reason)
            *reason = e.text();
        return IndexOutcome::Skipped;
    };
    QSqlError failure;
    QStringList tables;
    QStringList indexes;
    if (!tableNames(db, &tables, &failure) ||
        !catalogueNames(db, SqlDialect::indexNamesSql(SqlDialect::engineOf(db)), &indexes,
                        &failure))
        return skip(failure);
    // Read first, so that an open that finds them all takes no write lock.
    QStringList missing;
    for (const TableDescriptor& t : schemaTables())
        if (tables.contains(t.name, Qt::CaseInsensitive))
            for (const OrderIndex& i : t.orderIndexes)
                if (!indexes.contains(i.name, Qt::CaseInsensitive))
                    missing << orderIndexSql(t, i, true);
    QStringList missingKeys;
    // The server's extra indexes are added only when BPBOWLER exists, and each unique key only
    // when its own table exists.
    if (SqlDialect::engineOf(db) == SqlDialect::Engine::Server) {
        if (tables.contains(QStringLiteral("BPBOWLER"), Qt::CaseInsensitive))
            for (const SqlDialect::ServerIndex& i : SqlDialect::serverIndexes())
                if (!indexes.contains(i.name, Qt::CaseInsensitive))
                    missing << i.sql;
        for (const SqlDialect::ServerIndex& i : SqlDialect::serverUniqueKeys())
            if (tables.contains(i.table, Qt::CaseInsensitive) &&
                !indexes.contains(i.name, Qt::CaseInsensitive))
                missingKeys << i.sql;
    }
    if (missing.isEmpty() && missingKeys.isEmpty())
        return IndexOutcome::UpToDate;

    // Another station's write is not waited out: the next open tries again.
    const SqlDialect::Engine engine = SqlDialect::engineOf(db);
    QSqlQuery q(db);
    // The short wait makes a lock held elsewhere fail fast. Every path past the early returns sets
    // the normal wait back at the end.
    q.exec(SqlDialect::busyTimeoutSql(SqlDialect::kShortWaitMs, engine));
    bool ok = true;
    QSqlError e;
    if (!missing.isEmpty()) {
        // If began is false, beginWrite has already rolled back, so ok stays false, no index
        // statement runs and e takes beginWrite's error. After a failed exec, && skips the rest
        // and the COMMIT, so q.lastError() is that exec's error.
        const bool began = beginWrite(db, &failure);
        ok = began;
        for (const QString& sql : missing)
            ok = ok && q.exec(sql);
        ok = ok && q.exec(QStringLiteral("COMMIT"));
        e = began ? q.lastError() : failure;
        if (!ok && began)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    // Each key on its own: a shop that already holds two rows under one
    // name (stored before the keys came) keeps working without that key.
    for (const QString& sql : missingKeys)
        if (!q.exec(sql)) {
            // One failing key makes the whole call Skipped with the last failing key's error, yet
            // every other key is still tried.
            ok = false;
            e = q.lastError();
        }
    q.exec(SqlDialect::busyTimeoutSql(SqlDialect::kBusyTimeoutMs, engine));
    return ok ? IndexOutcome::Added : skip(e);
}

// A null value passes for every type, and so does empty text for numbers and dates. Text length
// counts UTF-16 units, so a character outside the basic plane counts as two. For an Integer
// column, " 12 " passes because the text is trimmed, while "40000" fails with the range -32768 to
// 32767.
QString validateColumnValue(const ColumnDescriptor& c, const QVariant& value) {
    if (value.isNull())
        return {};
    const QString text = value.toString();
    switch (c.type) {
    case ColumnType::Text:
        if (text.size() > c.size)
            return QStringLiteral("%1 holds at most %2 characters.").arg(c.name).arg(c.size);
        return {};
    case ColumnType::Long:
    case ColumnType::Integer: {
        if (text.isEmpty())
            return {};
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        const qlonglong lo = c.type == ColumnType::Long ? -2147483648LL : -32768;
        const qlonglong hi = c.type == ColumnType::Long ? 2147483647LL : 32767;
        if (!ok || n < lo || n > hi)
            return QStringLiteral("%1 must be a whole number from %2 to %3.")
                .arg(c.name)
                .arg(lo)
                .arg(hi);
        return {};
    }
    case ColumnType::Date: {
        if (text.isEmpty())
            return {};
        // A QDate or QDateTime value is checked as a date. Text must begin with a valid yyyy-MM-dd
        // and be either exactly those 10 characters or a full "yyyy-MM-dd HH:mm:ss", so a day 30
        // in February fails either way.
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return value.toDate().isValid() ? QString()
                                            : QStringLiteral("%1 is not a valid date.").arg(c.name);
        const bool ok =
            QDate::fromString(text.left(10), Qt::ISODate).isValid() &&
            (text.size() == 10 ||
             QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        return ok ? QString() : QStringLiteral("%1 is not a valid date.").arg(c.name);
    }
    }
    return {};
}

// Gives the form a value is stored in: numbers as qlonglong, blank numbers as null, a QDate as ISO
// text, a QDateTime as "yyyy-MM-dd HH:mm:ss" text, and anything else as its text. A null value
// comes back unchanged.
QVariant storageValue(const ColumnDescriptor& c, const QVariant& value) {
    if (value.isNull())
        return value;
    switch (c.type) {
    case ColumnType::Long:
    case ColumnType::Integer:
        return value.toString().trimmed().isEmpty() ? QVariant() : QVariant(value.toLongLong());
    case ColumnType::Date:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate);
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value.toString();
    case ColumnType::Text:
        break;
    }
    return value.toString();
}

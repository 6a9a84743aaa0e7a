#include "data/DataConnection.h"

#include "core/ValueHelpers.h"
#include "core/Waits.h"
#include "data/LongWrite.h"
#include "data/RowReader.h"
#include "data/Schema.h"
#include "data/ServerSource.h"
#include "data/SourceShape.h"
#include "data/SqlDialect.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <utility>

namespace {
int g_connectionSerial = 0;

QString errorText(const QSqlError& e) {
    const QString db = e.databaseText();
    return db.isEmpty() ? e.text() : db;
}

QString connectionLost() {
    return QStringLiteral("The connection to the database server was lost.  Nothing was written; "
                          "try again when the server can be reached.");
}

// Server connections found broken; each is made again on its next use.
QSet<QString>& lostConnections() {
    static QSet<QString> lost;
    return lost;
}

// What the station holding the shop's write lock announced it is doing, as
// the words for the user; empty when it announced nothing.
QString longWriteHolding(const QString& connectionName) {
    return LongWriteMessage(LongWriteElsewhere(QSqlDatabase::database(connectionName, false)));
}

// A statement failed: the reason goes to `error`. On the server a lost
// connection is told as such, and the handle is made again on the next use
// (nothing of the transaction survived on the server, so nothing
// half-written remains).
void noteFailure(QString& error, bool& inTransaction, const QString& connectionName,
                 const QString& databaseName, const QSqlError& e) {
    error = errorText(e);
    if (SqlDialect::engineOf(databaseName) != SqlDialect::Engine::Server) {
        // A file locked by another station's long write: say what it does.
        if (SqlDialect::isBusy(e))
            if (const QString why = longWriteHolding(connectionName); !why.isEmpty())
                error = why;
        return;
    }
    // The server's words without its prefixes, or plain words for a time
    // limit or another station's lock.
    const QString said = ServerSource::statementError(e);
    if (!said.isEmpty())
        error = said;
    bool lost = SqlDialect::isConnectionLost(e);
    if (!lost && e.nativeErrorCode().isEmpty())
        lost = !QSqlQuery(QSqlDatabase::database(connectionName, false))
                    .exec(QStringLiteral("SELECT 1"));
    if (lost) {
        lostConnections().insert(connectionName);
        inTransaction = false;
        error = connectionLost();
    }
}

QString changedElsewhere() {
    return QStringLiteral("The record was changed or deleted by another station.  Read it again "
                          "and repeat the change.");
}

} // namespace

QSqlDatabase addSqliteDatabase(const QString& connectionName, const QString& file, bool create) {
    return SqlDialect::addDatabase(connectionName, file, create);
}

QString databaseFileProblem(const QString& path) {
    return SqlDialect::fileProblem(path);
}

DataConnection::DataConnection(const QString& name)
    : m_name(name),
      m_connectionName(QStringLiteral("orb_%1_%2").arg(name).arg(++g_connectionSerial)) {}

DataConnection::~DataConnection() {
    close();
}

void DataConnection::setDatabaseName(const QString& path) {
    m_databaseName = path;
}

void DataConnection::setRecordSource(const QString& source, const QVariantList& bindValues) {
    m_source = source;
    m_binds = bindValues;
}

bool DataConnection::isOpen() const {
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

void DataConnection::close() {
    resetRecordSet();
    m_statements.clear();
    ReleaseRowStatements(m_connectionName);
    m_openedFile.clear();
    m_openedAs.clear();
    m_columnsOf.clear();
    lostConnections().remove(m_connectionName);
    m_inTransaction = false; // closing the handle rolls an open transaction back
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool DataConnection::openIfNeeded() {
    if (SqlDialect::engineOf(m_databaseName) == SqlDialect::Engine::Server) {
        if (isOpen() && !lostConnections().contains(m_connectionName) &&
            m_databaseName == m_openedFile)
            return true;
        close();
        QSqlDatabase db = SqlDialect::addDatabase(m_connectionName, m_databaseName, false);
        QString reason;
        if (!ServerSource::open(db, &reason)) {
            m_error = reason;
            close();
            return false;
        }
        m_openedFile = m_databaseName;
        return true;
    }
    // The name is looked up in the folder only when it changed: most calls
    // find the file open under the name it was opened by.
    if (!m_openedAs.isEmpty() && m_databaseName == m_openedAs && isOpen())
        return true;
    const QString file = resolvePathNoCase(m_databaseName);
    if (isOpen() && file == m_openedFile) {
        m_openedAs = m_databaseName;
        return true;
    }
    close();
    if (m_databaseName.isEmpty() || !QFileInfo(file).isFile()) {
        m_error = QStringLiteral("The file %1 could not be found.").arg(m_databaseName);
        return false;
    }
    // While another station's write is under way the header may not match
    // the file's length yet; the engine's own locking then decides.
    const QString problem = SqlDialect::fileProblem(file);
    if (!problem.isEmpty() && !SqlDialect::writeInProgressBeside(file)) {
        m_error = QStringLiteral("%1: %2").arg(m_databaseName, problem);
        return false;
    }
    QSqlDatabase db = SqlDialect::addDatabase(m_connectionName, file, false);
    if (!db.open()) {
        m_error = errorText(db.lastError());
        close();
        return false;
    }
    SqlDialect::prepareOpened(db);
    m_openedFile = file;
    m_openedAs = m_databaseName;
    return true;
}

QSqlDatabase DataConnection::database() {
    openIfNeeded();
    return QSqlDatabase::database(m_connectionName, false);
}

QStringList DataConnection::tableColumns(const QString& table) {
    const QString key = table.toUpper();
    auto it = m_columnsOf.constFind(key);
    if (it != m_columnsOf.constEnd())
        return *it;
    QStringList names;
    const QSqlRecord r =
        QSqlDatabase::database(m_connectionName, false)
            .record(SqlDialect::catalogueName(table, SqlDialect::engineOf(m_databaseName)));
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i);
    // A table that is not there yet may be made later by another handle.
    if (!names.isEmpty())
        m_columnsOf.insert(key, names);
    return names;
}

void DataConnection::resetRecordSet() {
    m_ready = false;
    m_template = QSqlRecord();
    m_rows.clear();
    m_windowAtStart = m_windowAtEnd = false;
    m_windowFirst = -1;
    m_at = At::Bof;
    m_cur = -1;
    m_count = -1;
    m_editMode = EditMode::None;
    m_buffer = QSqlRecord();
}

// Works out how the source is read and what names its rows. Needs the file
// open (the key columns must be columns of the table in this file).
bool DataConnection::analyseSource() {
    const SourceShape shape = shapeOf(m_source);
    m_table.clear();
    m_paged = false;
    m_selectList.clear();
    m_where.clear();
    m_wholeSql = m_source;
    m_terms.clear();
    m_keyTerms.clear();
    if (!shape.oneTable)
        return true;
    const QStringList columns = tableColumns(shape.table);
    QStringList key = tableKey(shape.table);
    // A file whose table lacks a key column names its rows by locator alone.
    for (const QString& k : key)
        if (!columns.contains(k, Qt::CaseInsensitive))
            key.clear();
    m_table = shape.table;
    m_paged = shape.pageable;
    m_selectList = shape.selectList;
    m_where = shape.where;
    auto hasTerm = [this](const QString& column) {
        for (const SortTerm& t : m_terms)
            if (t.expression.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (m_paged)
        for (const auto& [column, descending] : shape.order)
            if (!hasTerm(column))
                m_terms.append({column, descending});
    // Ties in the source's order are broken by the key, then by the locator
    // (a faulty file may hold a key twice), so every row has one place.
    for (const QString& k : key) {
        if (!hasTerm(k))
            m_terms.append({k, false});
        for (int i = 0; i < m_terms.size(); ++i)
            if (m_terms[i].expression.compare(k, Qt::CaseInsensitive) == 0)
                m_keyTerms.append(i);
    }
    m_terms.append({SqlDialect::rowLocator(SqlDialect::engineOf(m_databaseName)), false});
    QStringList hidden;
    for (int i = 0; i < m_terms.size(); ++i)
        hidden << QStringLiteral("%1 AS ORB_K%2").arg(m_terms[i].expression).arg(i);
    m_wholeSql = QStringLiteral("SELECT %1, %2 FROM %3%4")
                     .arg(hidden.join(QStringLiteral(", ")), m_selectList, m_table, shape.tail);
    return true;
}

bool DataConnection::select(const QString& extraWhere, const QVariantList& extraBinds,
                            bool backward, int limit, int offset, QList<Row>* out) {
    QStringList hidden;
    QStringList order;
    for (int i = 0; i < m_terms.size(); ++i) {
        hidden << QStringLiteral("%1 AS ORB_K%2").arg(m_terms[i].expression).arg(i);
        order << m_terms[i].expression +
                     (m_terms[i].descending != backward ? QStringLiteral(" DESC") : QString());
    }
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3")
                      .arg(hidden.join(QStringLiteral(", ")), m_selectList, m_table);
    QStringList conditions;
    if (!m_where.isEmpty())
        conditions << QLatin1Char('(') + m_where + QLatin1Char(')');
    if (!extraWhere.isEmpty())
        conditions << extraWhere;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    sql += offset > 0 ? QStringLiteral(" LIMIT ? OFFSET ?") : QStringLiteral(" LIMIT ?");

    QSqlQuery* q = statement(sql);
    if (!q)
        return false;
    int n = 0;
    for (const QVariant& v : m_binds)
        q->bindValue(n++, v);
    for (const QVariant& v : extraBinds)
        q->bindValue(n++, v);
    q->bindValue(n++, limit);
    if (offset > 0)
        q->bindValue(n++, offset);
    if (!q->exec()) {
        noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q->lastError());
        q->finish();
        return false;
    }
    if (m_template.isEmpty()) {
        m_template = q->record();
        // The server folds unquoted names to lower case; the program's
        // column names are upper case, as the file keeps them.
        if (SqlDialect::engineOf(m_databaseName) == SqlDialect::Engine::Server)
            for (int i = 0; i < m_template.count(); ++i) {
                QSqlField f = m_template.field(i);
                f.setName(f.name().toUpper());
                m_template.replace(i, f);
            }
    }
    const int columns = m_template.count();
    while (q->next()) {
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q->value(i));
        out->append(row);
    }
    // Read to its end above; finishing lets go of the read lock now (the
    // statement stays prepared for the next page).
    q->finish();
    return true;
}

QSqlQuery* DataConnection::statement(const QString& sql, bool forwardOnly) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->second.get();
    // A handful of shapes serve a record set; a new source starts afresh.
    if (m_statements.size() >= 24)
        m_statements.clear();
    auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connectionName, false));
    q->setForwardOnly(forwardOnly);
    if (!q->prepare(sql)) {
        noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q->lastError());
        return nullptr;
    }
    return m_statements.emplace(sql, std::move(q)).first->second.get();
}

// The rows after `boundary` in the order read (before it when `backward`), as
// up to two conditions whose rows follow one another. Nulls sort at one end,
// so a plain comparison misses them; splitting where they start keeps each
// part a plain range the first column's index can serve.
QList<DataConnection::Segment> DataConnection::beyond(const Row& boundary, bool backward) const {
    const bool nullsFirstAsc =
        SqlDialect::nullsSortFirstAscending(SqlDialect::engineOf(m_databaseName));
    auto descending = [&](int i) { return m_terms[i].descending != backward; };
    auto nullsFirst = [&](int i) { return nullsFirstAsc != descending(i); };
    // Rows after the boundary among those equal to it on terms before i.
    std::function<QString(int, QVariantList*)> after = [&](int i, QVariantList* binds) {
        const QString& e = m_terms[i].expression;
        const QVariant& v = boundary[i];
        QString strictly;
        QVariantList strictlyBinds;
        if (v.isNull()) {
            if (nullsFirst(i))
                strictly = e + QStringLiteral(" IS NOT NULL");
        } else {
            const QString op = descending(i) ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
            strictly = nullsFirst(i) ? e + op : QStringLiteral("(%1%2 OR %1 IS NULL)").arg(e, op);
            strictlyBinds << v;
        }
        if (i + 1 == m_terms.size()) {
            *binds << strictlyBinds;
            return strictly.isEmpty() ? QStringLiteral("0 = 1") : strictly;
        }
        QVariantList equalBinds;
        QString equal;
        if (v.isNull()) {
            equal = e + QStringLiteral(" IS NULL");
        } else {
            equal = e + QStringLiteral(" = ?");
            equalBinds << v;
        }
        QVariantList restBinds;
        const QString rest = after(i + 1, &restBinds);
        const QString tie = QStringLiteral("(%1 AND %2)").arg(equal, rest);
        if (strictly.isEmpty()) {
            *binds << equalBinds << restBinds;
            return tie;
        }
        *binds << strictlyBinds << equalBinds << restBinds;
        return QStringLiteral("(%1 OR %2)").arg(strictly, tie);
    };

    QList<Segment> out;
    const QString& first = m_terms[0].expression;
    const QVariant& v = boundary[0];
    if (m_terms.size() == 1) {
        Segment s;
        s.where = after(0, &s.binds);
        out << s;
        return out;
    }
    Segment tieSegment;
    const QString rest = after(1, &tieSegment.binds);
    if (v.isNull()) {
        tieSegment.where = QStringLiteral("%1 IS NULL AND %2").arg(first, rest);
        out << tieSegment;
        if (nullsFirst(0))
            out << Segment{first + QStringLiteral(" IS NOT NULL"), {}};
        return out;
    }
    // From the boundary's value on: a range, then the tie among equal values.
    const QString from = descending(0) ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?");
    const QString past = descending(0) ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
    Segment s;
    s.where = QStringLiteral("%1%2 AND (%1%3 OR (%1 = ? AND %4))").arg(first, from, past, rest);
    s.binds << v << v << v << tieSegment.binds;
    out << s;
    if (!nullsFirst(0))
        out << Segment{first + QStringLiteral(" IS NULL"), {}};
    return out;
}

bool DataConnection::fetchBeyond(const Row& boundary, bool backward, int limit, QList<Row>* out) {
    for (const Segment& s : beyond(boundary, backward)) {
        if (out->size() >= limit)
            break;
        if (!select(s.where, s.binds, backward, limit - static_cast<int>(out->size()), 0, out))
            return false;
    }
    return true;
}

bool DataConnection::loadWhole(const QVariant& keepLocator) {
    // Kept prepared: a source read whole again (the next number before each
    // new row) costs no new preparation.
    QSqlQuery* q = statement(m_wholeSql);
    if (!q)
        return false;
    int n = 0;
    for (const QVariant& v : m_binds)
        q->bindValue(n++, v);
    if (!q->exec()) {
        noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q->lastError());
        q->finish();
        return false;
    }
    m_template = q->record();
    const int columns = m_template.count();
    while (q->next()) {
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q->value(i));
        m_rows.append(row);
    }
    // Read to its end: the statement lets go of its read lock now.
    q->finish();
    m_ready = true;
    m_windowAtStart = m_windowAtEnd = true;
    m_windowFirst = 0;
    m_count = static_cast<int>(m_rows.size());
    if (m_rows.isEmpty())
        return true;
    m_at = At::Row;
    m_cur = 0;
    if (keepLocator.isValid() && !m_terms.isEmpty()) {
        const int loc = static_cast<int>(m_terms.size()) - 1;
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i][loc] == keepLocator) {
                m_cur = i;
                break;
            }
    }
    return true;
}

bool DataConnection::openSource() {
    resetRecordSet();
    if (!openIfNeeded() || !analyseSource())
        return false;
    // Preparing checks the tables and columns without reading a row.
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.prepare(m_wholeSql)) {
        noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q.lastError());
        return false;
    }
    m_error.clear();
    return true;
}

bool DataConnection::refresh() {
    resetRecordSet();
    if (!openIfNeeded() || !analyseSource())
        return false;
    if (!m_paged) {
        if (!loadWhole({}))
            return false;
        m_error.clear();
        return true;
    }
    if (!loadEnd(false))
        return false;
    m_error.clear();
    return true;
}

// Reads the first (or last) page of the source into the window.
bool DataConnection::loadEnd(bool last) {
    QList<Row> page;
    const int rows = firstRows();
    if (!select(QString(), {}, last, rows, 0, &page))
        return false;
    if (last)
        std::reverse(page.begin(), page.end());
    const bool whole = page.size() < rows;
    m_ready = true;
    m_rows = page;
    m_windowAtStart = !last || whole;
    m_windowAtEnd = last || whole;
    m_windowFirst = m_windowAtStart ? 0 : -1;
    if (whole)
        m_count = static_cast<int>(page.size());
    if (m_rows.isEmpty()) {
        m_at = At::Bof;
        m_cur = -1;
        return true;
    }
    m_at = At::Row;
    m_cur = last ? static_cast<int>(m_rows.size()) - 1 : 0;
    return true;
}

// Moves one row past the window's end (or start when `backward`), reading the
// next page. The row left is kept, so stepping back costs no query.
bool DataConnection::stepBeyondWindow(bool backward) {
    const Row boundary = backward ? m_rows.first() : m_rows.last();
    QList<Row> page;
    // Each further page is larger, up to a full page: a caller that reads on
    // is soon served a page per query, one that looks at a row or two is not
    // made to wait for a hundred.
    const int rows = std::min(m_stepRows * 4, m_pageRows);
    m_stepRows = rows;
    if (!fetchBeyond(boundary, backward, rows, &page)) {
        m_at = backward ? At::Bof : At::Eof;
        return false;
    }
    if (page.isEmpty()) {
        if (backward) {
            m_windowAtStart = true;
            m_windowFirst = 0;
            m_at = At::Bof;
        } else {
            m_windowAtEnd = true;
            m_at = At::Eof;
        }
        return true;
    }
    const bool reachedEnd = page.size() < rows;
    if (backward) {
        std::reverse(page.begin(), page.end());
        page.append(boundary);
        if (m_windowFirst >= 0)
            m_windowFirst -= static_cast<int>(page.size()) - 1;
        m_rows = page;
        m_windowAtEnd = false;
        m_windowAtStart = reachedEnd;
        if (reachedEnd)
            m_windowFirst = 0;
        m_cur = static_cast<int>(m_rows.size()) - 2;
    } else {
        if (m_windowFirst >= 0)
            m_windowFirst += static_cast<int>(m_rows.size()) - 1;
        page.prepend(boundary);
        m_rows = page;
        m_windowAtStart = false;
        m_windowAtEnd = reachedEnd;
        m_cur = 1;
    }
    m_at = At::Row;
    return true;
}

bool DataConnection::exec(const QString& sql, const QVariantList& bindValues) {
    if (!openIfNeeded())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    // Without values the statement runs as it is: the server cannot prepare
    // transaction statements.
    if (bindValues.isEmpty()) {
        if (q.exec(sql))
            return true;
        noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q.lastError());
        return false;
    }
    if (!q.prepare(sql)) {
        noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q.lastError());
        return false;
    }
    for (const QVariant& v : bindValues)
        q.addBindValue(v);
    if (!q.exec()) {
        noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q.lastError());
        return false;
    }
    return true;
}

bool DataConnection::isBOF() const {
    return !m_ready || m_rows.isEmpty() || m_at == At::Bof;
}

bool DataConnection::isEOF() const {
    return !hasRecords();
}

bool DataConnection::hasRecords() const {
    return m_ready && m_at == At::Row;
}

int DataConnection::recordCount() {
    if (!m_ready)
        return 0;
    if (m_count < 0) {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_table;
        if (!m_where.isEmpty())
            sql += QStringLiteral(" WHERE ") + m_where;
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant& v : m_binds)
            q.addBindValue(v);
        if (q.exec() && q.next())
            m_count = q.value(0).toInt();
        else
            noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q.lastError());
        q.finish();
    }
    return std::max(m_count, 0);
}

int DataConnection::position() {
    if (!m_ready || m_at == At::Bof)
        return -1;
    if (m_at == At::Eof)
        return recordCount();
    if (m_windowFirst < 0) {
        // Count the rows before the current one.
        int before = 0;
        for (const Segment& s : beyond(m_rows[m_cur], true)) {
            QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(m_table);
            if (!m_where.isEmpty())
                sql += QLatin1Char('(') + m_where + QStringLiteral(") AND ");
            QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
            q.setForwardOnly(true);
            q.prepare(sql + s.where);
            for (const QVariant& v : m_binds)
                q.addBindValue(v);
            for (const QVariant& v : s.binds)
                q.addBindValue(v);
            if (!q.exec() || !q.next()) {
                noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName,
                            q.lastError());
                return -1;
            }
            before += q.value(0).toInt();
        }
        m_windowFirst = before - m_cur;
    }
    return m_windowFirst + m_cur;
}

void DataConnection::moveFirst() {
    if (!m_ready)
        return;
    if (m_windowAtStart) {
        m_at = m_rows.isEmpty() ? At::Bof : At::Row;
        m_cur = m_rows.isEmpty() ? -1 : 0;
        return;
    }
    if (!loadEnd(false))
        m_at = At::Bof;
}

void DataConnection::moveLast() {
    if (!m_ready)
        return;
    if (m_windowAtEnd) {
        m_at = m_rows.isEmpty() ? At::Bof : At::Row;
        m_cur = static_cast<int>(m_rows.size()) - 1;
        return;
    }
    if (!loadEnd(true))
        m_at = At::Eof;
}

void DataConnection::moveNext() {
    if (!m_ready)
        return;
    if (m_rows.isEmpty()) {
        if (!(m_windowAtStart && m_windowAtEnd))
            moveFirst();
        return;
    }
    switch (m_at) {
    case At::Eof:
        return;
    case At::Bof:
        moveFirst();
        return;
    case At::Row:
        break;
    }
    if (m_cur + 1 < m_rows.size()) {
        ++m_cur;
    } else if (m_windowAtEnd || !m_paged) {
        m_at = At::Eof;
    } else {
        stepBeyondWindow(false);
    }
}

void DataConnection::movePrevious() {
    if (!m_ready)
        return;
    if (m_rows.isEmpty()) {
        if (!(m_windowAtStart && m_windowAtEnd))
            moveLast();
        return;
    }
    switch (m_at) {
    case At::Bof:
        return;
    case At::Eof:
        moveLast();
        return;
    case At::Row:
        break;
    }
    if (m_cur > 0) {
        --m_cur;
    } else if (m_windowAtStart || !m_paged) {
        m_at = At::Bof;
    } else {
        stepBeyondWindow(true);
    }
}

bool DataConnection::moveTo(int row) {
    if (!m_ready || row < 0)
        return false;
    if (m_windowFirst >= 0 && row >= m_windowFirst && row - m_windowFirst < m_rows.size()) {
        m_cur = row - m_windowFirst;
        m_at = At::Row;
        return true;
    }
    if (!m_paged)
        return false;
    QList<Row> page;
    const int rows = firstRows();
    if (!select(QString(), {}, false, rows, row, &page) || page.isEmpty())
        return false;
    m_windowAtEnd = page.size() < rows;
    m_rows = page;
    m_windowAtStart = row == 0;
    m_windowFirst = row;
    m_cur = 0;
    m_at = At::Row;
    return true;
}

bool DataConnection::findFirst(const QString& column, const QVariant& value) {
    if (!m_ready)
        return false;
    const int field = m_template.indexOf(column);
    if (field < m_terms.size()) {
        m_error = QStringLiteral("%1 is not a column of this record set.").arg(column);
        return false;
    }
    if (!m_paged) {
        for (int i = 0; i < m_rows.size(); ++i) {
            const QVariant& v = m_rows[i][field];
            const bool same =
                v.isNull() || value.isNull()
                    ? v.isNull() && value.isNull()
                    : (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString
                           ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
                           : v == value);
            if (same) {
                m_cur = i;
                m_at = At::Row;
                return true;
            }
        }
        return false;
    }
    // The name read back from the result, so only a column of the table
    // reaches the statement.
    const QString name = m_template.fieldName(field);
    QList<Row> found;
    const bool ok = value.isNull()
                        ? select(name + QStringLiteral(" IS NULL"), {}, false, 1, 0, &found)
                        : select(name + QStringLiteral(" = ?"), {value}, false, 1, 0, &found);
    if (!ok || found.isEmpty())
        return false;
    m_stepRows = 1;
    m_rows = found;
    m_windowAtStart = m_windowAtEnd = false;
    m_windowFirst = -1;
    m_cur = 0;
    m_at = At::Row;
    return true;
}

QVariant DataConnection::value(const QString& column) const {
    return value(columnIndex(column));
}

int DataConnection::columnIndex(const QString& column) const {
    const int i = m_template.indexOf(column);
    return i < m_terms.size() ? -1 : i;
}

QVariant DataConnection::value(int index) const {
    if (!hasRecords() || index < 0)
        return {};
    return m_rows[m_cur][index];
}

QSqlRecord DataConnection::record() const {
    if (!hasRecords())
        return {};
    QSqlRecord r = m_template;
    for (int i = 0; i < r.count(); ++i)
        r.setValue(i, m_rows[m_cur][i]);
    for (int i = 0; i < m_terms.size(); ++i)
        r.remove(0);
    return r;
}

void DataConnection::addNew() {
    m_buffer = QSqlRecord();
    m_editMode = EditMode::Add;
}

bool DataConnection::edit() {
    if (!hasRecords() || m_table.isEmpty()) {
        m_error = QStringLiteral("There is no current record to edit.");
        return false;
    }
    m_buffer = QSqlRecord();
    m_editMode = EditMode::Edit;
    return true;
}

void DataConnection::setValue(const QString& column, const QVariant& value) {
    const int i = m_buffer.indexOf(column);
    if (i >= 0) {
        m_buffer.setValue(i, value);
        return;
    }
    QSqlField field(column);
    field.setValue(value);
    m_buffer.append(field);
}

void DataConnection::cancelUpdate() {
    m_editMode = EditMode::None;
    m_buffer = QSqlRecord();
}

// The condition naming `row` by its key columns, narrowed by the locator to
// the one stored row that was read.
QString DataConnection::rowWhere(const Row& row, QVariantList* binds) const {
    QStringList parts;
    QList<int> terms = m_keyTerms;
    terms.append(static_cast<int>(m_terms.size()) - 1);
    for (int i : terms) {
        if (row[i].isNull()) {
            parts << m_terms[i].expression + QStringLiteral(" IS NULL");
        } else {
            parts << m_terms[i].expression + QStringLiteral(" = ?");
            *binds << row[i];
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// Runs `body` inside a write transaction: the caller's, or one of its own.
bool DataConnection::writeAtomically(const std::function<bool()>& body) {
    const bool own = !m_inTransaction;
    if (own && !beginWrite())
        return false;
    if (body() && (!own || commit()))
        return true;
    if (own) {
        const QString why = m_error;
        rollback();
        m_error = why;
    }
    return false;
}

// Makes the stored row `locator` the current and only row held.
bool DataConnection::readBack(const QVariant& locator) {
    QList<Row> rows;
    const int loc = static_cast<int>(m_terms.size()) - 1;
    const QString cond = m_terms[loc].expression + QStringLiteral(" = ?");
    // The written row need not meet the source's condition: read it by itself.
    const QString where = m_where;
    const QVariantList binds = m_binds;
    m_where.clear();
    m_binds.clear();
    const bool ok = select(cond, {locator}, false, 1, 0, &rows);
    m_where = where;
    m_binds = binds;
    if (!ok)
        return false;
    m_stepRows = 1;
    m_rows = rows;
    m_windowAtStart = m_windowAtEnd = false;
    m_windowFirst = -1;
    m_count = -1;
    m_at = rows.isEmpty() ? At::Bof : At::Row;
    m_cur = rows.isEmpty() ? -1 : 0;
    return true;
}

bool DataConnection::update() {
    if (m_editMode == EditMode::None || m_table.isEmpty()) {
        m_error = QStringLiteral("There is no pending change to write.");
        return false;
    }
    const TableDescriptor* table = tableDescriptor(m_table);
    const QStringList fileColumns = tableColumns(m_table);
    auto fileColumn = [&fileColumns](const QString& name) {
        for (const QString& c : fileColumns)
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return QString();
    };
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_buffer.count(); ++i) {
        const QString column = m_buffer.fieldName(i);
        QVariant v = m_buffer.value(i);
        const ColumnDescriptor* c = table ? table->column(column) : nullptr;
        // Only columns of the table reach the statement, spelled as declared.
        const QString spelled = c ? c->name : fileColumn(column);
        if ((table && !c) || spelled.isEmpty()) {
            m_error = QStringLiteral("%1 is not a column of %2.").arg(column, m_table);
            return false;
        }
        if (c) {
            const QString problem = validateColumnValue(*c, v);
            if (!problem.isEmpty()) {
                m_error = problem;
                return false;
            }
            v = storageValue(*c, v);
        }
        columns << spelled;
        values << v;
    }
    if (m_editMode == EditMode::Edit && !hasRecords()) {
        m_error = QStringLiteral("There is no current record to edit.");
        return false;
    }
    if (m_editMode == EditMode::Edit && columns.isEmpty()) {
        cancelUpdate();
        return true;
    }
    QVariant locator;
    const bool adding = m_editMode == EditMode::Add;
    const bool ok = writeAtomically([&] {
        QString sql;
        QVariantList binds = values;
        if (adding) {
            sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(m_table, columns.join(QStringLiteral(", ")),
                                               QStringList(columns.size(), QStringLiteral("?"))
                                                   .join(QStringLiteral(", ")));
        } else {
            QStringList sets;
            for (const QString& c : columns)
                sets << c + QStringLiteral(" = ?");
            sql =
                QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(m_table, sets.join(QStringLiteral(", ")), rowWhere(m_rows[m_cur], &binds));
            locator = m_rows[m_cur][m_terms.size() - 1];
        }
        sql += SqlDialect::writtenLocatorSql(SqlDialect::engineOf(m_databaseName));
        // Kept prepared: the same screen writes the same columns save after
        // save. Not forward only: the server then reads the result whole, so
        // the count of rows written is known with the locator handed back.
        QSqlQuery* q = statement(sql, false);
        if (!q)
            return false;
        int n = 0;
        for (const QVariant& v : binds)
            q->bindValue(n++, v);
        if (!q->exec()) {
            noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q->lastError());
            q->finish();
            return false;
        }
        bool written = true;
        if (adding) {
            locator = SqlDialect::insertedLocator(*q, SqlDialect::engineOf(m_databaseName));
        } else if (q->numRowsAffected() != 1) {
            m_error = changedElsewhere();
            written = false;
        } else if (SqlDialect::engineOf(m_databaseName) == SqlDialect::Engine::Server &&
                   q->next()) {
            locator = q->value(0);
        }
        q->finish();
        return written;
    });
    if (!ok)
        return false;
    cancelUpdate();
    m_count = -1;
    if (!m_paged) {
        m_rows.clear();
        m_at = At::Bof;
        return loadWhole(locator);
    }
    return readBack(locator);
}

bool DataConnection::deleteCurrent() {
    if (!hasRecords() || m_table.isEmpty()) {
        m_error = QStringLiteral("There is no current record to delete.");
        return false;
    }
    const Row gone = m_rows[m_cur];
    const bool ok = writeAtomically([&] {
        QVariantList binds;
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        if (!q.prepare(
                QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, rowWhere(gone, &binds)))) {
            noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q.lastError());
            return false;
        }
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q.lastError());
            return false;
        }
        if (q.numRowsAffected() != 1) {
            m_error = changedElsewhere();
            return false;
        }
        return true;
    });
    if (!ok)
        return false;
    cancelUpdate();
    if (m_count > 0)
        --m_count;
    // The row that followed takes its place; after the last row, the one
    // before it does.
    m_rows.removeAt(m_cur);
    if (m_cur < m_rows.size())
        return true;
    if (!m_windowAtEnd && m_paged) {
        QList<Row> page;
        const int rows = firstRows();
        if (!fetchBeyond(gone, false, rows, &page)) {
            // Deleted all the same; the next move reads again.
            m_at = At::Eof;
            return true;
        }
        if (!page.isEmpty()) {
            if (m_windowFirst >= 0)
                m_windowFirst += m_cur;
            m_rows = page;
            m_windowAtStart = false;
            m_windowAtEnd = page.size() < rows;
            m_cur = 0;
            return true;
        }
        m_windowAtEnd = true;
    }
    if (m_cur > 0) {
        --m_cur;
        return true;
    }
    // Nothing left after it in the window: read what comes before it.
    m_rows.clear();
    if (!m_windowAtStart && m_paged && loadEnd(true))
        return true;
    m_at = At::Bof;
    m_cur = -1;
    m_windowAtStart = m_windowAtEnd = true;
    m_windowFirst = 0;
    return true;
}

bool DataConnection::execOrBusy(const QString& sql, bool* busy) {
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (q.exec(sql)) {
        *busy = false;
        return true;
    }
    noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName, q.lastError());
    *busy = SqlDialect::isBusy(q.lastError());
    return false;
}

namespace {
// Waits a little longer each time, at a random point, so that two stations
// that keep missing each other fall out of step.
void pauseBeforeRetry(int attempt) {
    const int ceiling = std::min(20 << std::min(attempt, 4), 250);
    QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(5, ceiling)));
}
} // namespace

namespace {
QString waitingText(const QString& activity) {
    return activity.isEmpty()
               ? QStringLiteral("Waiting for another station\u2026")
               : QStringLiteral("Waiting for another station (%1 in progress)\u2026").arg(activity);
}
} // namespace

bool DataConnection::beginServerWrite() {
    bool busy = false;
    if (!execOrBusy(QStringLiteral("BEGIN"), &busy))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // One try at a time, never a wait inside the server: in between, the
    // windows go on painting and the user sees what the wait is for.
    QString activity;
    bool first = true;
    const WaitEnd end = WaitWhileBusy(
        [&] {
            QSqlQuery q(db);
            if (!q.exec(SqlDialect::tryWriteLockSql()) || !q.next()) {
                noteFailure(m_error, m_inTransaction, m_connectionName, m_databaseName,
                            q.lastError());
                return Attempt::Failed;
            }
            if (q.value(0).toBool())
                return Attempt::Ready;
            // Another station's announced long write (an import) is not
            // waited out: the user learns at once what it is.
            if (const QString why = longWriteHolding(m_connectionName); !why.isEmpty()) {
                m_error = why;
                return Attempt::Failed;
            }
            if (!std::exchange(first, false))
                ++m_busyRetries;
            return Attempt::Busy;
        },
        [&] {
            QSqlQuery q(db);
            activity.clear();
            if (q.exec(SqlDialect::writeLockHolderSql()) && q.next())
                activity = ServerSource::activityOf(q.value(0).toString());
            return waitingText(activity);
        },
        SqlDialect::kWriteWaitMs);
    if (end == WaitEnd::Ready) {
        m_inTransaction = true;
        m_error.clear();
        return true;
    }
    const QString why = m_error;
    if (!lostConnections().contains(m_connectionName))
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    const QString holder = activity.isEmpty()
                               ? QStringLiteral("Another station")
                               : QStringLiteral("Another station (%1 in progress)").arg(activity);
    switch (end) {
    case WaitEnd::Cancelled:
        m_error = QStringLiteral("%1 was writing to the shop's data, and the wait for it was "
                                 "cancelled.  Nothing was written.")
                      .arg(holder);
        break;
    case WaitEnd::GaveUp:
        m_error = QStringLiteral("%1 kept the shop's data locked for %2 seconds.  Nothing was "
                                 "written; try again.")
                      .arg(holder)
                      .arg(SqlDialect::kWriteWaitMs / 1000);
        break;
    case WaitEnd::Ready:
    case WaitEnd::Failed:
        m_error = why;
        break;
    }
    return false;
}

bool DataConnection::beginWrite() {
    if (!openIfNeeded())
        return false;
    if (SqlDialect::engineOf(m_databaseName) == SqlDialect::Engine::Server)
        return beginServerWrite();
    return beginWith(SqlDialect::beginWriteStatements(SqlDialect::engineOf(m_databaseName)));
}

bool DataConnection::beginRead() {
    return beginWith(SqlDialect::beginReadStatements(SqlDialect::engineOf(m_databaseName)));
}

bool DataConnection::beginWith(const QStringList& statements) {
    if (!openIfNeeded())
        return false;
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        bool busy = false;
        qsizetype done = 0;
        while (done < statements.size() && execOrBusy(statements[done], &busy))
            ++done;
        if (done == statements.size()) {
            m_inTransaction = true;
            m_error.clear();
            return true;
        }
        // A transaction begun before the lock was refused is ended first.
        if (done > 0 && !lostConnections().contains(m_connectionName)) {
            const QString why = m_error;
            QSqlQuery(QSqlDatabase::database(m_connectionName, false))
                .exec(QStringLiteral("ROLLBACK"));
            m_error = why;
        }
        if (!busy)
            return false;
        // Another station's announced long write is not waited out: the user
        // learns at once what it is and when to try again. (On the server
        // the question is asked only after the refused transaction ended.)
        if (const QString why = longWriteHolding(m_connectionName); !why.isEmpty()) {
            m_error = why;
            return false;
        }
        if (waited.elapsed() >= SqlDialect::kWriteWaitMs)
            return false;
        ++m_busyRetries;
        pauseBeforeRetry(attempt);
    }
}

bool DataConnection::commit() {
    if (!openIfNeeded())
        return false;
    QElapsedTimer waited;
    waited.start();
    // A commit that finds readers on the file stays pending and can be
    // repeated; nothing is lost by trying again.
    for (int attempt = 0;; ++attempt) {
        bool busy = false;
        if (execOrBusy(QStringLiteral("COMMIT"), &busy)) {
            m_inTransaction = false;
            return true;
        }
        if (!busy || waited.elapsed() >= SqlDialect::kWriteWaitMs)
            return false;
        ++m_busyRetries;
        pauseBeforeRetry(attempt);
    }
}

void DataConnection::rollback() {
    exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
}

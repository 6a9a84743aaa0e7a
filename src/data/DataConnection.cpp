#include "data/DataConnection.h"

#include "core/ValueHelpers.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QUrl>
#include <QtEndian>

namespace {
int g_connectionSerial = 0;
const QString kRowId = QStringLiteral("ORB_ROWID");

// A record source that is only a table name.
const QRegularExpression& bareTableName() {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\w+)\\s*$"));
    return re;
}

QString errorText(const QSqlError& e) {
    const QString db = e.databaseText();
    return db.isEmpty() ? e.text() : db;
}
} // namespace

QSqlDatabase addSqliteDatabase(const QString& connectionName, const QString& file, bool create) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    url.setQuery(create ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    return db;
}

QString databaseFileProblem(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    const qint64 size = f.size();
    if (size == 0)
        return QStringLiteral("The file is empty.");
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("The file is not a database.");
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    qint64 pageSize = qFromBigEndian<quint16>(h + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("The file is not a database.");
    const quint32 changeCounter = qFromBigEndian<quint32>(h + 24);
    const quint32 pages = qFromBigEndian<quint32>(h + 28);
    const quint32 validFor = qFromBigEndian<quint32>(h + 92);
    if (size % pageSize != 0 || (pages > 0 && validFor == changeCounter && size < pages * pageSize))
        return QStringLiteral("The file is truncated.");
    return {};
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
    m_openedFile.clear();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool DataConnection::openIfNeeded() {
    const QString file = resolvePathNoCase(m_databaseName);
    if (isOpen() && file == m_openedFile)
        return true;
    close();
    if (m_databaseName.isEmpty() || !QFileInfo(file).isFile()) {
        m_error = QStringLiteral("The file %1 could not be found.").arg(m_databaseName);
        return false;
    }
    const QString problem = databaseFileProblem(file);
    if (!problem.isEmpty()) {
        m_error = QStringLiteral("%1: %2").arg(m_databaseName, problem);
        return false;
    }
    QSqlDatabase db = addSqliteDatabase(m_connectionName, file, false);
    if (!db.open()) {
        m_error = errorText(db.lastError());
        close();
        return false;
    }
    m_openedFile = file;
    return true;
}

QSqlDatabase DataConnection::database() {
    openIfNeeded();
    return QSqlDatabase::database(m_connectionName, false);
}

QString DataConnection::baseTable() const {
    static const QRegularExpression selectAll(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+(\\w+)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Rows of a join, a grouping or a union have no single row to write back.
    static const QRegularExpression joined(QStringLiteral("\\bJOIN\\b|,"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression combined(QStringLiteral("\\b(GROUP\\s+BY|UNION)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = bareTableName().match(m_source);
    if (m.hasMatch())
        return m.captured(1);
    m = selectAll.match(m_source);
    if (m.hasMatch()) {
        const QString rest = m_source.mid(m.capturedEnd());
        const qsizetype where = rest.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
        const QString fromPart = where < 0 ? rest : rest.left(where);
        if (!joined.match(fromPart).hasMatch() && !combined.match(rest).hasMatch())
            return m.captured(1);
    }
    return {};
}

void DataConnection::resetRecordSet() {
    m_query.reset();
    m_pos = -1;
    m_count = -1;
    m_editMode = EditMode::None;
}

QString DataConnection::effectiveSql() {
    m_table = baseTable();
    m_hasRowId = !m_table.isEmpty();
    QString sql = m_source;
    if (bareTableName().match(sql).hasMatch())
        sql = QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(kRowId, m_source.trimmed());
    else if (m_hasRowId)
        sql.replace(QRegularExpression(QStringLiteral("^\\s*SELECT\\s+\\*"),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("SELECT rowid AS %1, *").arg(kRowId));
    return sql;
}

bool DataConnection::openSource() {
    resetRecordSet();
    if (!openIfNeeded())
        return false;
    // Preparing checks the tables and columns without reading a row.
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.prepare(effectiveSql())) {
        m_error = errorText(q.lastError());
        return false;
    }
    m_error.clear();
    return true;
}

bool DataConnection::runSource(qint64 keepRowId) {
    resetRecordSet();
    if (!openIfNeeded())
        return false;
    const QString sql = effectiveSql();

    auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connectionName, false));
    q->setForwardOnly(false);
    if (!q->prepare(sql)) {
        m_error = errorText(q->lastError());
        return false;
    }
    for (const QVariant& v : m_binds)
        q->addBindValue(v);
    if (!q->exec()) {
        m_error = errorText(q->lastError());
        return false;
    }
    m_query = std::move(q);
    m_error.clear();
    // Fetch the whole result now: the statement then finishes and lets go of
    // its read lock, so other connections (and other programs) can write.
    m_count = m_query->last() ? m_query->at() + 1 : 0;
    if (!m_query->first())
        return true;
    m_pos = 0;
    if (keepRowId >= 0 && m_hasRowId) {
        int row = 0;
        do {
            if (m_query->value(kRowId).toLongLong() == keepRowId) {
                m_pos = row;
                return true;
            }
            ++row;
        } while (m_query->next());
        m_query->first();
    }
    return true;
}

bool DataConnection::refresh() {
    return runSource(-1);
}

bool DataConnection::exec(const QString& sql, const QVariantList& bindValues) {
    if (!openIfNeeded())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.prepare(sql)) {
        m_error = errorText(q.lastError());
        return false;
    }
    for (const QVariant& v : bindValues)
        q.addBindValue(v);
    if (!q.exec()) {
        m_error = errorText(q.lastError());
        return false;
    }
    return true;
}

bool DataConnection::isBOF() const {
    return !m_query || m_pos < 0;
}

bool DataConnection::isEOF() const {
    return !m_query || !m_query->isValid();
}

bool DataConnection::hasRecords() const {
    return m_query && m_query->isValid();
}

int DataConnection::recordCount() {
    if (!m_query)
        return 0;
    if (m_count < 0) {
        const int keep = m_query->at();
        m_count = m_query->last() ? m_query->at() + 1 : 0;
        if (keep >= 0)
            m_query->seek(keep);
        else if (m_pos < 0)
            m_query->seek(-1);
        else
            m_query->seek(m_count);
    }
    return m_count;
}

void DataConnection::moveFirst() {
    if (m_query)
        m_pos = m_query->first() ? 0 : -1;
}

void DataConnection::moveNext() {
    if (!m_query || (!m_query->isValid() && m_pos >= 0))
        return;
    ++m_pos;
    m_query->seek(m_pos);
}

void DataConnection::movePrevious() {
    if (!m_query || m_pos < 0)
        return;
    --m_pos;
    if (m_pos >= 0)
        m_query->seek(m_pos);
    else
        m_query->seek(QSql::BeforeFirstRow);
}

void DataConnection::moveLast() {
    if (m_query)
        m_pos = m_query->last() ? m_query->at() : -1;
}

bool DataConnection::moveTo(int row) {
    if (!m_query || !m_query->seek(row))
        return false;
    m_pos = row;
    return true;
}

QVariant DataConnection::value(const QString& column) const {
    if (!hasRecords())
        return {};
    const int i = m_query->record().indexOf(column);
    return i < 0 ? QVariant() : m_query->value(i);
}

QSqlRecord DataConnection::record() const {
    QSqlRecord r = hasRecords() ? m_query->record() : QSqlRecord();
    const int i = r.indexOf(kRowId);
    if (i >= 0)
        r.remove(i);
    return r;
}

qint64 DataConnection::currentRowId() const {
    return hasRecords() && m_hasRowId ? m_query->value(kRowId).toLongLong() : -1;
}

void DataConnection::addNew() {
    m_buffer = QSqlRecord();
    m_editMode = EditMode::Add;
    m_editRowId = -1;
}

bool DataConnection::edit() {
    if (!hasRecords() || !m_hasRowId) {
        m_error = QStringLiteral("There is no current record to edit.");
        return false;
    }
    m_buffer = QSqlRecord();
    m_editMode = EditMode::Edit;
    m_editRowId = currentRowId();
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

bool DataConnection::update() {
    if (m_editMode == EditMode::None || m_table.isEmpty()) {
        m_error = QStringLiteral("There is no pending change to write.");
        return false;
    }
    const TableDescriptor* table = tableDescriptor(m_table);
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_buffer.count(); ++i) {
        const QString column = m_buffer.fieldName(i);
        QVariant v = m_buffer.value(i);
        if (table) {
            const ColumnDescriptor* c = table->column(column);
            if (!c) {
                m_error = QStringLiteral("%1 is not a column of %2.").arg(column, m_table);
                return false;
            }
            const QString problem = validateColumnValue(*c, v);
            if (!problem.isEmpty()) {
                m_error = problem;
                return false;
            }
            v = storageValue(*c, v);
        }
        // Column names come from the program's own code or descriptors.
        columns << column;
        values << v;
    }
    bool ok = true;
    if (columns.isEmpty() && m_editMode == EditMode::Edit) {
        ok = true;
    } else if (m_editMode == EditMode::Add) {
        const QString sql =
            columns.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_table, columns.join(", "),
                           QStringList(columns.size(), QStringLiteral("?")).join(", "));
        ok = exec(sql, values);
        if (ok) {
            QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
            q.exec(QStringLiteral("SELECT last_insert_rowid()"));
            m_editRowId = q.next() ? q.value(0).toLongLong() : -1;
        }
    } else {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        values << m_editRowId;
        ok = exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(m_table, sets.join(", ")),
                  values);
    }
    if (!ok)
        return false;
    const qint64 keep = m_editRowId;
    m_editMode = EditMode::None;
    m_buffer = QSqlRecord();
    return runSource(keep);
}

bool DataConnection::deleteCurrent() {
    const qint64 rowId = currentRowId();
    if (rowId < 0 || m_table.isEmpty()) {
        m_error = QStringLiteral("There is no current record to delete.");
        return false;
    }
    const int keepPos = m_pos;
    if (!exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_table), {rowId}))
        return false;
    if (!runSource(-1))
        return false;
    if (keepPos > 0 && !moveTo(keepPos))
        moveLast();
    return true;
}

bool DataConnection::beginWrite() {
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool DataConnection::commit() {
    return exec(QStringLiteral("COMMIT"));
}

void DataConnection::rollback() {
    exec(QStringLiteral("ROLLBACK"));
}

#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

// A named data connection: a database file, a record source (a table name or a
// SELECT) and the current record set with its position. Each connection holds
// its own database handle; close() lets go of the file.
class DataConnection {
public:
    explicit DataConnection(const QString& name);
    ~DataConnection();
    DataConnection(const DataConnection&) = delete;
    DataConnection& operator=(const DataConnection&) = delete;

    QString name() const { return m_name; }
    QString databaseName() const { return m_databaseName; }
    QString recordSource() const { return m_source; }

    void setDatabaseName(const QString& path);
    // A table name or an SQL text; outside values are passed as bound values.
    void setRecordSource(const QString& source, const QVariantList& bindValues = {});
    // Runs the source and makes its result current. Opens the file first when
    // needed; never creates a missing file.
    bool refresh();
    // Opens the file and checks that the source can run, without running it
    // (for sources that are read a page at a time elsewhere).
    bool openSource();
    // Lets go of the database file (the record set is emptied).
    void close();
    bool isOpen() const;
    QString lastError() const { return m_error; }
    // The handle, opened on the current file (for statements and transactions).
    QSqlDatabase database();
    // Runs a statement that returns no rows (INSERT, UPDATE, DELETE) on this
    // connection's file.
    bool exec(const QString& sql, const QVariantList& bindValues = {});

    // Record set.
    bool isEOF() const;
    bool isBOF() const;
    bool hasRecords() const;
    int recordCount(); // fetches the whole result
    int position() const { return m_pos; }
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    bool moveTo(int row);
    QVariant value(const QString& column) const;
    QSqlRecord record() const;

    // Editing the current record set (its source must read one table).
    void addNew();
    bool edit();
    void setValue(const QString& column, const QVariant& value);
    // Writes the pending add or edit; false (with lastError naming the field)
    // when a value does not fit its column or the write failed.
    bool update();
    void cancelUpdate();
    bool deleteCurrent();
    bool editing() const { return m_editMode != EditMode::None; }

    // Write transaction that takes the file's write lock at once, so that two
    // programs sharing the file never both read the same "next number".
    bool beginWrite();
    bool commit();
    void rollback();

private:
    enum class EditMode { None, Add, Edit };
    bool openIfNeeded();
    bool runSource(qint64 keepRowId);
    QString effectiveSql();
    void resetRecordSet();
    QString baseTable() const;
    qint64 currentRowId() const;

    QString m_name;
    QString m_connectionName;
    QString m_databaseName;
    QString m_openedFile;
    QString m_source;
    QVariantList m_binds;
    QString m_error;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_table; // base table of the source, when it reads one table
    bool m_hasRowId = false;
    int m_pos = -1;
    int m_count = -1; // known row count, -1 until fetched
    EditMode m_editMode = EditMode::None;
    QSqlRecord m_buffer;
    qint64 m_editRowId = -1;
};

// Adds an SQLite handle on `file` under `connectionName` (not yet opened).
// Without `create` a missing file is an error, never silently created.
QSqlDatabase addSqliteDatabase(const QString& connectionName, const QString& file, bool create);

// Why a file cannot be used as a database (empty, not a database, truncated);
// empty text when it looks sound.
QString databaseFileProblem(const QString& path);

#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

// A named data connection: a database file, a record source (a table name or a
// SELECT) and the current record set with its position. Each connection holds
// its own database handle; close() lets go of the file.
//
// A source that reads one table's plain columns, in the order of plain
// columns or in no order, is read a page at a time in that order (then the
// table's key columns, then the engine's row locator, so every row has one
// place). Rows of one table are named by its key columns for writing back.
// Any other source is read whole; joins, groups, unions and aggregates cannot
// be written through. No statement stays open between calls, so a record set
// never keeps another program from writing.
class DataConnection {
public:
    explicit DataConnection(const QString& name);
    ~DataConnection();
    DataConnection(const DataConnection&) = delete;
    DataConnection& operator=(const DataConnection&) = delete;

    // Rows read by one query while moving through a paged record set. The
    // first query after a jump (refresh, first, last, find) reads only
    // kFirstRows; the pages after it grow to kPageRows.
    static constexpr int kPageRows = 100;
    static constexpr int kFirstRows = 4;
    // Tests use small pages to cross many page ends.
    void setPageRows(int rows) { m_pageRows = std::max(rows, 1); }
    int pageRows() const { return m_pageRows; }

    QString name() const { return m_name; }
    QString databaseName() const { return m_databaseName; }
    QString recordSource() const { return m_source; }

    void setDatabaseName(const QString& path);
    // A table name or an SQL text; outside values are passed as bound values.
    void setRecordSource(const QString& source, const QVariantList& bindValues = {});
    // Runs the source and makes its first row current. Opens the file first
    // when needed; never creates a missing file.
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
    bool isEOF() const; // also true before the first row: there is no current row
    bool isBOF() const;
    bool hasRecords() const;
    int recordCount(); // may count the source's rows
    // Row number of the current row from 0; -1 before the first row, the
    // record count after the last. May count the rows before the current one.
    int position();
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    // Goes to row number `row` (from 0); reads past the rows before it.
    bool moveTo(int row);
    // Makes the first row (in the source's order) whose `column` equals
    // `value` current; false, with the record set where it was, when none does.
    bool findFirst(const QString& column, const QVariant& value);
    QVariant value(const QString& column) const;
    // A column's place in the rows read, for a loop that reads it on every
    // row (-1 when the source has no such column), and its current value.
    int columnIndex(const QString& column) const;
    QVariant value(int index) const;
    QSqlRecord record() const;

    // Editing the current record set (its source must read one table).
    void addNew();
    bool edit();
    void setValue(const QString& column, const QVariant& value);
    // Writes the pending add or edit; false (with lastError naming the field)
    // when a value does not fit its column or the write failed. Afterwards the
    // row written is the current row.
    bool update();
    void cancelUpdate();
    // Deletes the current row; the row after it becomes current (the one
    // before it when it was the last).
    bool deleteCurrent();
    bool editing() const { return m_editMode != EditMode::None; }

    // Write transaction that takes the file's write lock at once, so that two
    // programs sharing the file never both read the same "next number". While
    // another station holds the lock it keeps trying for about half a minute
    // before it gives up with the reason. On a server, on the windows' thread,
    // the wait shows what it waits for and lasts until the lock comes or the
    // user cancels it; the windows keep painting meanwhile.
    bool beginWrite();
    bool commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // A read transaction: every statement until endRead() sees the shop as of
    // the moment it began, so rows read from several tables belong together.
    // It takes no write lock; on the file another station's save waits for
    // its end. Waits for a lock as beginWrite() does.
    bool beginRead();
    void endRead() { rollback(); }
    // How many times beginWrite() or commit() had to wait again for another
    // station's lock since this connection was made.
    int busyRetries() const { return m_busyRetries; }
    // Rows the record set holds in memory.
    qsizetype rowsHeld() const { return m_rows.size(); }

private:
    enum class EditMode { None, Add, Edit };
    enum class At { Bof, Row, Eof };
    struct SortTerm {
        QString expression; // a column name, or the row locator
        bool descending = false;
    };
    struct Segment {
        QString where;
        QVariantList binds;
    };
    using Row = QVariantList;

    bool openIfNeeded();
    bool analyseSource();
    QStringList tableColumns(const QString& table);
    void resetRecordSet();
    bool loadWhole(const QVariant& keepLocator);
    bool select(const QString& extraWhere, const QVariantList& extraBinds, bool backward, int limit,
                int offset, QList<Row>* out);
    QList<Segment> beyond(const Row& boundary, bool backward) const;
    bool fetchBeyond(const Row& boundary, bool backward, int limit, QList<Row>* out);
    bool loadEnd(bool last);
    bool stepBeyondWindow(bool backward);
    QString rowWhere(const Row& row, QVariantList* binds) const;
    bool readBack(const QVariant& locator);
    // Runs the statements that start a transaction, trying again for a while
    // as long as another station's lock is what refuses them.
    bool beginWith(const QStringList& statements);
    bool writeAtomically(const std::function<bool()>& body);
    // beginWrite() on a server: the shop's lock is tried without waiting in
    // the server, and waited for without freezing the windows.
    bool beginServerWrite();
    bool execOrBusy(const QString& sql, bool* busy);
    // A statement kept prepared on this connection, made on first use.
    QSqlQuery* statement(const QString& sql, bool forwardOnly = true);
    // Rows of the first query after a jump; the pages after it grow again.
    int firstRows() {
        m_stepRows = std::min(kFirstRows, m_pageRows);
        return m_stepRows;
    }

    QString m_name;
    QString m_connectionName;
    QString m_databaseName;
    QString m_openedFile;
    QString m_openedAs; // m_databaseName when the file was opened
    QString m_source;
    QVariantList m_binds;
    QString m_error;
    QHash<QString, QStringList> m_columnsOf; // per table, for the file opened

    // What the source reads.
    QString m_table;         // its one table, when rows can be written back
    bool m_paged = false;    // read a page at a time
    QString m_selectList;    // the source's columns ("*" or plain names)
    QString m_where;         // the source's condition, without WHERE
    QString m_wholeSql;      // the statement run for a source read whole
    QList<SortTerm> m_terms; // read in front of the source's columns
    QList<int> m_keyTerms;   // which terms are the key columns
    bool m_ready = false;    // the source ran; there is a record set

    // The rows held: consecutive rows of the source in its order.
    QSqlRecord m_template; // names of every column read (terms first)
    QList<Row> m_rows;
    bool m_windowAtStart = false; // m_rows starts with the source's first row
    bool m_windowAtEnd = false;   // m_rows ends with the source's last row
    int m_windowFirst = -1;       // row number of m_rows[0], -1 when unknown
    At m_at = At::Bof;
    int m_cur = -1;
    int m_count = -1; // known row count, -1 until counted

    EditMode m_editMode = EditMode::None;
    QSqlRecord m_buffer;
    bool m_inTransaction = false;
    int m_busyRetries = 0;
    int m_pageRows = kPageRows;
    int m_stepRows = kFirstRows;
    // Statements this record set has prepared, reused page after page.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};

// Adds a handle on `file` under `connectionName` (not yet opened), as
// SqlDialect::addDatabase. Without `create` a missing file is an error, never
// silently created.
QSqlDatabase addSqliteDatabase(const QString& connectionName, const QString& file, bool create);

// Why a file cannot be used as a database (empty, not a database, truncated);
// empty text when it looks sound. As SqlDialect::fileProblem.
QString databaseFileProblem(const QString& path);

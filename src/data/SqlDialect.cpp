#include "data/SqlDialect.h"

#include "core/ValueHelpers.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>
#include <QtEndian>

namespace SqlDialect {

QSqlDatabase addDatabase(const QString& connectionName, const QString& file, bool create) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    url.setQuery(create ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    return db;
}

QString busyTimeoutSql(int ms) {
    return QStringLiteral("PRAGMA busy_timeout = %1").arg(ms);
}

namespace {
// orb_fold(text): FoldedText() inside the engine; null stays null.
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded =
        FoldedText(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}
} // namespace

bool prepareOpened(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        return false;
    return sqlite3_create_function_v2(h, "orb_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      foldFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString foldedText(const QString& expression) {
    return QStringLiteral("orb_fold(%1)").arg(expression);
}

QString beginWriteSql() {
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString textColumnType(int size) {
    return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(size);
}

QString tableNamesSql() {
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
}

QString indexNamesSql() {
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
}

QString rowLocator() {
    return QStringLiteral("rowid");
}

QVariant insertedLocator(const QSqlQuery& query) {
    return query.lastInsertId();
}

bool nullsSortFirstAscending() {
    return true;
}

bool isBusy(const QSqlError& error) {
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), also in their extended forms.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 6);
}

QString fileProblem(const QString& path) {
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

bool writeInProgressBeside(const QString& path) {
    return QFileInfo::exists(path + QStringLiteral("-journal")) ||
           QFileInfo::exists(path + QStringLiteral("-wal"));
}

} // namespace SqlDialect

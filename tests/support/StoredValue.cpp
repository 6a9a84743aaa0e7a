/*
 * Reads one column of one stored row through the Data3 connection, as text for comparisons. Each
 * key becomes a "name = ?" term joined by AND with its value bound, while the table and column
 * names go into the SQL as given.
 */
#include "support/StoredValue.h"

#include "data/DataConnections.h"

#include <QSqlQuery>
#include <QStringList>

QString storedValue(const QString& table, const RowKeys& keys, const QString& column) {
    QStringList where;
    for (const auto& key : keys)
        where << key.first + QStringLiteral(" = ?");
    QSqlQuery q(DataConnections::instance().Data3.database());
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                  .arg(column, table, where.join(QStringLiteral(" AND "))));
    for (const auto& key : keys)
        q.addBindValue(key.second);
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    const QVariant v = q.value(0);
    q.finish();
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

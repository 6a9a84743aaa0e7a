#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// The key columns and values of one stored row.
using RowKeys = QList<std::pair<QString, QVariant>>;

// One column of the stored row, read through the data connections, as text:
// "<none>" when there is no such row, "<null>" for a missing value.
QString storedValue(const QString& table, const RowKeys& keys, const QString& column);

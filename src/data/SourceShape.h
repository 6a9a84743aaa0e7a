#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What a record source reads, when it is one table with plain columns.
struct SourceShape {
    bool oneTable = false; // rows are one table's rows: they can be named and written back
    bool pageable = false; // and read a page at a time (a plain ORDER BY, no LIMIT)
    QString table;
    QString selectList;                // "*" or plain column names
    QString where;                     // the condition, without WHERE
    QString tail;                      // the text after the table name, as written
    QList<QPair<QString, bool>> order; // ORDER BY columns; true: descending
};

// Reads a record source (a table name or a SELECT). Words inside quotes or
// parentheses (subqueries) do not count; anything but WHERE and ORDER BY
// after the table (another table, a grouping, a union, an aggregate or
// expression in the column list) makes it not one table's rows.
SourceShape shapeOf(const QString& source);

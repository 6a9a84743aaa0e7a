#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Reading a BPDATA.MDB kept in the older Jet database format (Jet 3 and
// Jet 4). Read only: the file is never changed.
// The rows come out as the text our own restore takes, matched to the
// schema's columns by name, so the conversion goes through the same checks as
// a restore of an export.

// What the first page says the file is.
enum class JetKind { NotJet, Jet3, Jet4 };
JetKind jetKindOf(const QString& path);

// One row as read: where it is ("BPBOWLER row 12 (BP_PIDNUM 57)") and per
// column a null QVariant or the value as text (dates "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS", numbers in digits, Yes/No as "Y"/"N").
struct JetRow {
    int number = 0; // from 1, in the file's order
    QString where;
    QVariantList values;
};
struct JetTable {
    QString name;        // as the schema spells it
    QStringList columns; // the schema's columns the file has, in the file's order
    QList<JetRow> rows;
};
struct JetRead {
    bool ok = false;
    bool cancelled = false;
    QString error;          // the file cannot be read at all
    QStringList problems;   // values our columns cannot take: table, row, key and column
    QStringList notes;      // tables and columns left out
    QList<JetTable> tables; // those of BPBOWLER, BPHAND, BPBALL, BPSHOP the file has
};

// Told rows read of the file's total now and then; false cancels.
using JetProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads the four tables of the shop's records. `shownName` is how messages
// name the file (its name without the folder).
JetRead readJetFile(const QString& path, const JetProgress& progress = {});

// The number of rows each table of the file holds, by its name in the file;
// empty with `error` set when the file cannot be read.
QList<QPair<QString, qint64>> jetTableSizes(const QString& path, QString* error);

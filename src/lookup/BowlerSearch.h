#pragma once

#include "data/SqlDialect.h"

#include <QAbstractListModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <cstdint>

// A name as typed into the select and directory dialogs: "LAST, FIRST".
struct TypedName {
    QString last;
    QString first;
};
// Splits at the first comma, each part trimmed of spaces; without a comma the
// whole text is the last name.
TypedName SplitTypedName(const QString& typed);

// The LIKE pattern (escape character '\') for values that start with `typed`.
// A typed * or ? keeps its wildcard meaning; every other character, % and _
// included, stands for itself.
QString PrefixPattern(const QString& typed);

struct BowlerRow {
    int32_t id = 0;
    QString last;
    QString first;
    QVariant locator; // the engine's row locator: ties in name order
    // As the list shows it: "LAST,   FIRST" (made when a row is drawn).
    QString display() const { return last + QStringLiteral(",   ") + first; }
};

// The bowlers whose last and first names start with the typed parts, in name
// order. Rows are read a page at a time, each page by a query that runs to its
// end, so no statement stays open (and keeps other programs from writing)
// while the list is on screen.
class BowlerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum { IdRole = Qt::UserRole + 1 };
    static constexpr int kPageSize = 200;

    explicit BowlerListModel(QObject* parent = nullptr);

    // Starts a new result set on `db` for the typed parts, upper-cased as
    // names are stored (NameKey); false with the reason when the query failed
    // (the list is empty then).
    bool setSearch(const QSqlDatabase& db, const TypedName& name, QString* error = nullptr);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const BowlerRow& row(int i) const { return m_rows.at(i); }
    // How many queries have run for the current result set.
    int pagesRead() const { return m_pages; }

private:
    bool readPage(QList<BowlerRow>* out, QString* error);

    QString m_connection;
    SqlDialect::Engine m_engine = SqlDialect::Engine::File;
    bool m_inCodeOrder = true;
    QString m_lastPattern;
    QString m_firstPattern;
    QList<BowlerRow> m_rows;
    bool m_atEnd = true;
    int m_pages = 0;
};

/*
 * Turns typed "LAST, FIRST" text into LIKE prefix patterns and pages through the matching BPBOWLER
 * rows in name order. setSearch stores the patterns, the engine and the connection name, then
 * reads the first page. fetchMore reads each later page, starting strictly after the last row held
 * by comparing last name, first name and row locator together. A page shorter than kPageSize, or a
 * failed read, marks the end, so the view asks for no more.
 */
#include "lookup/BowlerSearch.h"

#include "core/ValueHelpers.h"
#include "data/RowReader.h"
#include "data/SqlDialect.h"

// Example: " SMITH , JO " gives SMITH and JO. "A,B,C" gives A and "B,C", since only the first
// comma splits.
TypedName SplitTypedName(const QString& typed) {
    const qsizetype comma = typed.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {trimSpaces(typed), QString()};
    return {trimSpaces(typed.left(comma)), trimSpaces(typed.mid(comma + 1))};
}

// Example: "O*N_" becomes "O%N\_%". Empty text gives "%", which matches every value.
QString PrefixPattern(const QString& typed) {
    QString pattern;
    pattern.reserve(typed.size() + 4);
    for (const QChar ch : typed) {
        switch (ch.unicode()) {
        case '*':
            pattern += QLatin1Char('%');
            break;
        case '?':
            pattern += QLatin1Char('_');
            break;
        case '%':
        case '_':
        case '\\':
            pattern += QLatin1Char('\\');
            pattern += ch;
            break;
        default:
            pattern += ch;
        }
    }
    pattern += QLatin1Char('%');
    return pattern;
}

namespace {
// Columns and order of the result set; the engine's row locator breaks ties,
// so each page can start right after the last row of the one before. The
// lower bound on the last name lets the name index start at the page, not at
// the start of the whole result.
QString pageSql(SqlDialect::Engine engine, const QString& lastCondition,
                const QString& firstCondition, bool after) {
    const QString locator = SqlDialect::rowLocator(engine);
    QString sql = QStringLiteral("SELECT %1, BP_PIDNUM, BP_PLNAME, BP_PFNAME FROM BPBOWLER "
                                 "WHERE %2 AND %3 ")
                      .arg(locator, lastCondition, firstCondition);
    // After the conditions' own binds come the three boundary values, in this order: the last
    // row's last name, first name and locator. readPage must append them in the same order.
    if (after)
        sql += QStringLiteral("AND (BP_PLNAME, BP_PFNAME, %1) > (?, ?, ?) ").arg(locator);
    sql += QStringLiteral("ORDER BY BP_PLNAME, BP_PFNAME, %1 LIMIT ?").arg(locator);
    return sql;
}
} // namespace

BowlerListModel::BowlerListModel(QObject* parent) : QAbstractListModel(parent) {}

// m_atEnd is set so that canFetchMore reports nothing more for an empty list.
void BowlerListModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_atEnd = true;
    m_pages = 0;
    endResetModel();
}

bool BowlerListModel::setSearch(const QSqlDatabase& db, const TypedName& name, QString* error) {
    beginResetModel();
    m_connection = db.connectionName();
    m_engine = SqlDialect::engineOf(db);
    m_inCodeOrder = SqlDialect::textSortsByCharacterCode(db);
    // Names are stored upper-cased; LIKE ignores the case of A to Z only, so
    // accented letters are upper-cased here by the same rule as when stored.
    m_lastPattern = PrefixPattern(NameKey(name.last));
    m_firstPattern = PrefixPattern(NameKey(name.first));
    m_rows.clear();
    m_atEnd = false;
    m_pages = 0;
    QList<BowlerRow> page;
    // With m_rows empty, readPage reads the first page without a boundary, and its rows enter the
    // model inside the reset.
    const bool ok = readPage(&page, error);
    m_rows = page;
    endResetModel();
    return ok;
}

bool BowlerListModel::readPage(QList<BowlerRow>* out, QString* error) {
    const bool after = !m_rows.isEmpty();
    // The last name of the last row held is passed as a lower bound for BP_PLNAME. Only the
    // last-name condition is given the sort-order setting.
    const QVariant from = after ? QVariant(m_rows.constLast().last) : QVariant();
    const SqlDialect::BoundCondition last = SqlDialect::likePattern(
        QStringLiteral("BP_PLNAME"), m_lastPattern, from, m_engine, m_inCodeOrder);
    const SqlDialect::BoundCondition first =
        SqlDialect::likePattern(QStringLiteral("BP_PFNAME"), m_firstPattern, {}, m_engine);
    QVariantList binds = last.binds + first.binds;
    if (after) {
        const BowlerRow& boundary = m_rows.constLast();
        binds << boundary.last << boundary.first << boundary.locator;
    }
    binds << kPageSize;
    // Counted even when the query then fails.
    ++m_pages;
    out->reserve(kPageSize);
    // The server engine's locator is read as text and the others' as an integer; it is bound back
    // in that form in the next page's comparison.
    const bool textLocator = m_engine == SqlDialect::Engine::Server;
    const auto take = [out, textLocator](const RowView& row) {
        BowlerRow r;
        r.locator = textLocator ? QVariant(row.text(0)) : QVariant(row.integer(0));
        r.id = int32_t(row.integer(1));
        r.last = row.text(2);
        r.first = row.text(3);
        out->append(std::move(r));
    };
    if (!ReadRows(m_connection, pageSql(m_engine, last.sql, first.sql, after), binds, take,
                  error)) {
        m_atEnd = true;
        return false;
    }
    // A full page may still be the last one. The next read then returns no rows, which sets
    // m_atEnd because 0 is below kPageSize. For example, 400 matches give pages of 200 and 200,
    // then an empty third read.
    if (out->size() < kPageSize)
        m_atEnd = true;
    return true;
}

int BowlerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant BowlerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const BowlerRow& r = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return r.display();
    if (role == IdRole)
        return r.id;
    return {};
}

bool BowlerListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_atEnd;
}

void BowlerListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_atEnd)
        return;
    QList<BowlerRow> page;
    // A failed or empty read inserts nothing; readPage has already set m_atEnd in both cases.
    if (!readPage(&page, nullptr) || page.isEmpty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    m_rows += page;
    endInsertRows();
}

#include "reports/BowlerSelection.h"

#include "core/Clock.h"
#include "core/Prompter.h"
#include "core/ValueHelpers.h"
#include "data/DataConnection.h"
#include "data/DataConnections.h"
#include "data/SqlDialect.h"
#include "records/BowlerRecord.h"

#include <QDate>
#include <QStringList>
#include <limits>

namespace {
bool blank(const QString& text) {
    return TrimmedLength(text) == 0;
}

// A name bound of the range: two letters, stored names being upper case.
QString nameBound(const QString& text, QChar fill) {
    const QString t = FoldedText(trimSpaces(text));
    if (t.isEmpty())
        return QString(2, fill);
    if (t.size() == 1)
        return t + fill;
    return t;
}

// Month and day of a "M/D" field as one key (month * 100 + day); 0 when the
// field is blank, -1 when it is no day of the year (or holds no "/").
int birthdayKey(const QString& text) {
    if (blank(text))
        return 0;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return -1;
    const qint64 month = DigitsValue(text.left(slash));
    const qint64 day = DigitsValue(text.mid(slash + 1));
    // A leap year, so that 2/29 is a birthday.
    if (month < 1 || month > 12 || !QDate::isValid(2000, int(month), int(day)))
        return -1;
    return int(month * 100 + day);
}

// The bowler screen shows a bowler right-handed unless the stored hand reads
// "L" or anything else that is not "R"; no hand at all is right-handed too.
const QString kRightHanded =
    QStringLiteral("(BP_CHAND IS NULL OR upper(trim(BP_CHAND, ' ')) = 'R')");

const QString kBirthdayKey = QStringLiteral("CAST(strftime('%m%d', BP_PDOB) AS INTEGER)");
} // namespace

qint64 DigitsValue(const QString& text) {
    if (TrimmedLength(text) == 0)
        return 0;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        const int digit = c.unicode() - '0';
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

SelectionQuery BowlerSelectionQuery(const BowlerCriteria& c, const QStringList& columns) {
    SelectionQuery q;
    QStringList where;
    auto add = [&](const QString& condition, const QVariantList& values) {
        where << condition;
        q.binds += values;
    };
    using Range = BowlerCriteria::Range;
    switch (c.range) {
    case Range::All:
        break;
    case Range::Right:
        add(kRightHanded, {});
        break;
    case Range::Left:
        add(QStringLiteral("NOT ") + kRightHanded, {});
        break;
    case Range::Individual:
        add(QStringLiteral("BP_PIDNUM = ?"), {c.individualId});
        break;
    }
    if (c.range != Range::Individual) {
        // Names are compared by their first two letters, so that every name
        // beginning inside the range is in ("DZIEDZIC" up to "DZ").
        // Letters are compared as a reader sees them: case and accents
        // folded on both sides ("émile" is between "E" and "F").
        const QString firstTwo = QStringLiteral("substr(%1, 1, 2)")
                                     .arg(SqlDialect::foldedText(QStringLiteral("BP_PLNAME")));
        if (c.nameMin != QLatin1String("AA"))
            add(firstTwo + QStringLiteral(" >= ?"), {nameBound(c.nameMin, QLatin1Char('A'))});
        if (c.nameMax != QLatin1String("ZZ"))
            add(firstTwo + QStringLiteral(" <= ?"), {nameBound(c.nameMax, QLatin1Char('Z'))});
        // Prefixes compared as text: a "%" or "_" typed is no wildcard.
        const auto prefix = [&](const QString& column, const QString& typed) {
            const QString folded = FoldedText(typed);
            add(QStringLiteral("substr(%1, 1, ?) = ?").arg(SqlDialect::foldedText(column)),
                {folded.size(), folded});
        };
        if (!blank(c.zip))
            prefix(QStringLiteral("BP_PZCODE"), c.zip);
        if (!blank(c.areaCode))
            prefix(QStringLiteral("BP_PTNUM1"), QLatin1Char('(') + c.areaCode + QLatin1Char(')'));
        const QString average = QStringLiteral("CAST(BP_CAVERG AS REAL)");
        if (DigitsValue(c.averageMin) > 0)
            add(average + QStringLiteral(" >= ?"), {DigitsValue(c.averageMin)});
        if (DigitsValue(c.averageMax) < 300)
            add(average + QStringLiteral(" <= ?"), {DigitsValue(c.averageMax)});

        for (const auto& [text, op] : {std::pair{c.enteredMin, ">="}, {c.enteredMax, "<="}}) {
            if (blank(text))
                continue;
            const std::optional<QDate> date = ReadScreenDate(text);
            if (!date) {
                q.problem = QStringLiteral("\"%1\" is not a date.  Enter the Date Entered range "
                                           "as MM/DD/YYYY.")
                                .arg(text);
                return q;
            }
            add(QStringLiteral("date(BP_PDATE) %1 ?").arg(QLatin1String(op)),
                {date->toString(Qt::ISODate)});
        }

        // Whole years of age as the bowler screen counts them: a bowler is N
        // on the N-th birthday.
        const QDate today = Clock::current().today();
        const qint64 ageMin = std::min<qint64>(DigitsValue(c.ageMin), 9999);
        const qint64 ageMax = std::min<qint64>(DigitsValue(c.ageMax), 9999);
        if (ageMin > 0)
            add(QStringLiteral("date(BP_PDOB) <= ?"),
                {today.addYears(-int(ageMin)).toString(Qt::ISODate)});
        if (ageMax < 150)
            add(QStringLiteral("date(BP_PDOB) > ?"),
                {today.addYears(-int(ageMax) - 1).toString(Qt::ISODate)});

        // Birthdays as month and day together; a range that starts after it
        // ends runs over the new year.
        const int from = birthdayKey(c.birthdayMin);
        const int to = birthdayKey(c.birthdayMax);
        if (from < 0 || to < 0) {
            q.problem = QStringLiteral("\"%1\" is not a day of the year.  Enter the D.O.B range "
                                       "as month/day, for example 3/15.")
                            .arg(from < 0 ? c.birthdayMin : c.birthdayMax);
            return q;
        }
        if (from > 0 && to > 0 && from > to)
            add(QStringLiteral("(%1 >= ? OR %1 <= ?)").arg(kBirthdayKey), {from, to});
        else {
            if (from > 0)
                add(kBirthdayKey + QStringLiteral(" >= ?"), {from});
            if (to > 0)
                add(kBirthdayKey + QStringLiteral(" <= ?"), {to});
        }

        const QString year = QStringLiteral("CAST(strftime('%Y', BP_PDOB) AS INTEGER)");
        if (!blank(c.birthYearMin))
            add(year + QStringLiteral(" >= ?"), {DigitsValue(c.birthYearMin)});
        if (!blank(c.birthYearMax))
            add(year + QStringLiteral(" <= ?"), {DigitsValue(c.birthYearMax)});
    }
    q.sql = QStringLiteral("SELECT %1 FROM BPBOWLER")
                .arg(columns.isEmpty() ? QStringLiteral("*")
                                       : QStringLiteral("BP_PIDNUM, ") + columns.join(", "));
    if (!where.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    q.sql += QStringLiteral(" ORDER BY %1, %2, BP_PIDNUM")
                 .arg(SqlDialect::foldedText(QStringLiteral("BP_PLNAME")),
                      SqlDialect::foldedText(QStringLiteral("BP_PFNAME")));
    return q;
}

BowlerSelection::BowlerSelection()
    : m_rows(std::make_unique<DataConnection>(QStringLiteral("BowlerSelection"))) {
    // The main database the record rules read.
    m_rows->setDatabaseName(DataConnections::instance().Data1.databaseName());
}

int32_t BowlerSelection::currentBowler() {
    return m_rows->value(QStringLiteral("BP_PIDNUM")).toInt();
}

QString BowlerSelection::build(const BowlerCriteria& criteria, const QStringList& columns) {
    const SelectionQuery q = BowlerSelectionQuery(criteria, columns);
    if (!q.problem.isEmpty()) {
        showMessage(q.problem, QStringLiteral("Message"));
        return kNoRecords;
    }
    DataConnection& rows = *m_rows;
    rows.setRecordSource(q.sql, q.binds);
    if (!rows.refresh()) {
        showMessage(QStringLiteral("The bowlers could not be read.  ") + rows.lastError(),
                    QStringLiteral("Error"), PromptIcon::Critical);
        return kNoRecords;
    }
    if (!rows.hasRecords()) {
        askSaveChoice({.message = QStringLiteral("No selected bowlers within range."),
                       .mode = QStringLiteral("O"),
                       .title = QStringLiteral("Message")});
        return kNoRecords;
    }
    return q.sql;
}

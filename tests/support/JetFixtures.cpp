/*
 * Builds in-memory jet tables shaped like the shop schema and fills them with generated rows.
 * jetDesignTable maps each schema column type to a jet column type. jetRow lays out a
 * name-to-value map in the table's column order. jetShop combines the two to make four tables
 * whose row counts the caller picks.
 */
#include "support/JetFixtures.h"

#include "data/Schema.h"

#include <QDate>

jet::Table jetDesignTable(const QString& name) {
    jet::Table t{name, {}, {}};
    // The name must be one the schema describes, because the descriptor is dereferenced without a
    // check.
    for (const ColumnDescriptor& c : tableDescriptor(name)->columns) {
        switch (c.type) {
        case ColumnType::Long:
            t.columns << jet::Column{c.name, jet::Type::Long};
            break;
        case ColumnType::Integer:
            t.columns << jet::Column{c.name, jet::Type::Integer};
            break;
        case ColumnType::Date:
            t.columns << jet::Column{c.name, jet::Type::DateTime};
            break;
        case ColumnType::Text:
            // Only text columns carry a size; the other types have fixed widths.
            t.columns << jet::Column{c.name, jet::Type::Text, c.size};
            break;
        }
    }
    return t;
}

QVariantList jetRow(const jet::Table& table, const QHash<QString, QVariant>& values) {
    QVariantList row;
    for (const jet::Column& c : table.columns)
        row << values.value(c.name);
    return row;
}

QList<jet::Table> jetShop(int bowlers, int cards, int balls) {
    jet::Table b = jetDesignTable(QStringLiteral("BPBOWLER"));
    jet::Table h = jetDesignTable(QStringLiteral("BPHAND"));
    jet::Table l = jetDesignTable(QStringLiteral("BPBALL"));
    jet::Table s = jetDesignTable(QStringLiteral("BPSHOP"));
    // One shared date for every record date, so rows compare equal across runs.
    const QDate day(1998, 3, 14);
    for (int i = 1; i <= bowlers; ++i)
        b.rows << jetRow(b, {{"BP_PIDNUM", i},
                             {"BP_PLNAME", QStringLiteral("BOWLER%1").arg(i)},
                             {"BP_PFNAME", QStringLiteral("ANN")},
                             {"BP_PDOB", QDate(1950, 1, 1).addDays(i % 9000)},
                             {"BP_PADDR1", QStringLiteral("%1 MAIN ST").arg(i)},
                             {"BP_PCITY", QStringLiteral("SPRINGFIELD")},
                             {"BP_PSTATE", QStringLiteral("IL")},
                             {"BP_PZCODE", QStringLiteral("62704-")},
                             {"BP_PTNUM1", QStringLiteral("(217) 555-0100")},
                             {"BP_PMAILLIST", QStringLiteral("Y")},
                             {"BP_CAVERG", QStringLiteral("190")},
                             {"BP_CHAND", QStringLiteral("R")},
                             {"BP_PDATE", day}});
    for (int i = 0; i < cards; ++i)
        h.rows << jetRow(h, {{"BP_HIDNUM", i % std::max(bowlers, 1) + 1},
                             {"BP_HCARD", i / std::max(bowlers, 1) + 1},
                             {"BP_HSPANL", QStringLiteral("4-3/16")},
                             {"BP_HSPANR", QStringLiteral("4-1/4")},
                             {"BP_HTSIZE", QStringLiteral("1-1/16")},
                             {"BP_HHAND", QStringLiteral("R")},
                             {"BP_HDATE", day}});
    for (int i = 0; i < balls; ++i)
        l.rows << jetRow(l, {{"BP_BIDNUM", i % std::max(bowlers, 1) + 1},
                             {"BP_BBALL", i / std::max(bowlers, 1) + 1},
                             {"BP_BNAME", QStringLiteral("THUNDER")},
                             {"BP_BWEIGHT", QStringLiteral("15")},
                             {"BP_BCARDNO", 1},
                             {"BP_BDATE", day}});
    // A single shop row whose owner's name contains an apostrophe.
    s.rows << jetRow(s, {{"BP_SNAME", QStringLiteral("STRIKE ZONE PRO SHOP")},
                         {"BP_SOWNER", QStringLiteral("PAT O'BRIEN")},
                         {"BP_SDATE", day}});
    // The tables come back in the order bowlers, cards, balls, shop.
    return {b, h, l, s};
}

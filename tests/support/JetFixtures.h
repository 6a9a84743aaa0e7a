#pragma once

#include "support/JetWriter.h"

#include <QHash>

// The shop's tables as a Jet file keeps them: every
// column of the design with its Jet type (long: Long, integer: Integer, date:
// Date/Time, text(n): Text(n)).
jet::Table jetDesignTable(const QString& name);
// A row of `table` from values by column name; the other columns are NULL.
QVariantList jetRow(const jet::Table& table, const QHash<QString, QVariant>& values);
// A shop of `bowlers` bowlers (ids 1..n, names BOWLER<n>), `cards` cards and
// `balls` balls spread over the first bowlers, and the shop's own row.
QList<jet::Table> jetShop(int bowlers, int cards, int balls);

/*
 * Keeps a fixed table of label sheets, finds one by key, turns its lengths into twips, and reads
 * and writes a printer offset for each sheet in the settings file. Every offset, typed or stored,
 * passes through heldOffset, so it is always within the sheet's largest offset and rounded to its
 * unit's step.
 */
#include "reports/LabelSheets.h"

#include "core/Settings.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {
// The common sheets by their makers' measurements: letter sheets in inches,
// A4 sheets in millimetres.
const LabelSheet kSheets[] = {
    // key, caption, paper, unit, columns, rows, width, height, pitch across,
    // pitch down, top, left
    {"CONTINUOUS", "Continuous, columns as chosen", QPageSize::Letter, SheetUnit::Inch, 0, 0, 0, 0,
     0, 0, 0, 0},
    {"LETTER30", "Letter, 30 a sheet, 2-5/8 x 1 in", QPageSize::Letter, SheetUnit::Inch, 3, 10,
     2.625, 1, 2.75, 1, 0.5, 0.1875},
    {"LETTER20", "Letter, 20 a sheet, 4 x 1 in", QPageSize::Letter, SheetUnit::Inch, 2, 10, 4, 1,
     4.1875, 1, 0.5, 0.15625},
    {"LETTER14", "Letter, 14 a sheet, 4 x 1-1/3 in", QPageSize::Letter, SheetUnit::Inch, 2, 7, 4,
     4.0 / 3, 4.1875, 4.0 / 3, 5.0 / 6, 0.15625},
    {"LETTER10", "Letter, 10 a sheet, 4 x 2 in", QPageSize::Letter, SheetUnit::Inch, 2, 5, 4, 2,
     4.1875, 2, 0.5, 0.15625},
    {"A4_21", "A4, 21 a sheet, 70 x 42.3 mm", QPageSize::A4, SheetUnit::Millimetre, 3, 7, 70, 42.3,
     70, 42.3, 0.45, 0},
    {"A4_24", "A4, 24 a sheet, 70 x 37 mm", QPageSize::A4, SheetUnit::Millimetre, 3, 8, 70, 37, 70,
     37, 0.5, 0},
};

// For example "LABELOFFSET_LETTER30", the key under which StoredLabelOffset and StoreLabelOffset
// meet.
QString offsetKey(const LabelSheet& sheet) {
    return QStringLiteral("LABELOFFSET_") + QString::fromLatin1(sheet.key);
}

// Held to the largest offset and to the unit's step.
double heldOffset(const LabelSheet& sheet, double value) {
    // A NaN or infinite value would survive clamp and round, so it becomes no offset.
    if (!std::isfinite(value))
        return 0;
    const double largest = sheet.largestOffset();
    value = std::clamp(value, -largest, largest);
    // Inches keep thousandths and millimetres tenths: 0.12345 in becomes round(123.45) / 1000 =
    // 0.123, and 1.26 mm becomes round(12.6) / 10 = 1.3.
    const double steps = sheet.unit == SheetUnit::Inch ? 1000 : 10;
    value = std::round(value * steps) / steps;
    // A tiny negative value such as -0.0002 in rounds to -0, which equals 0 here and is returned
    // as plain 0.
    return value == 0 ? 0 : value; // never "-0"
}
} // namespace

int LabelSheet::twips(double length) const {
    // 1440 twips to the inch, so 2.625 in is 3780 twips; a millimetre is 1440 / 25.4, about 56.69
    // twips.
    const double perUnit = unit == SheetUnit::Inch ? 1440.0 : 1440.0 / 25.4;
    return static_cast<int>(std::lround(length * perUnit));
}

QString LabelSheet::unitName() const {
    return unit == SheetUnit::Inch ? QStringLiteral("in") : QStringLiteral("mm");
}

double LabelSheet::largestOffset() const {
    return unit == SheetUnit::Inch ? 1 : 25;
}

std::span<const LabelSheet> LabelSheets() {
    return kSheets;
}

const LabelSheet& FindLabelSheet(const QString& key) {
    for (const LabelSheet& sheet : kSheets)
        if (key.compare(QLatin1String(sheet.key), Qt::CaseInsensitive) == 0)
            return sheet;
    // A key that names no sheet falls back to the continuous layout, never to nothing.
    return kSheets[0];
}

double ReadLabelOffset(const LabelSheet& sheet, const QString& typed) {
    QString text = typed.trimmed();
    // "0,5" reads as 0.5.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that is no number gives 0.
    return ok ? heldOffset(sheet, value) : 0;
}

QString LabelOffsetText(double value) {
    // Up to eight significant digits; the held values are short, so 0.123 prints as "0.123".
    return QString::number(value, 'g', 8);
}

QPointF StoredLabelOffset(const LabelSheet& sheet) {
    if (sheet.continuous())
        return {};
    const QStringList parts = ReadSetting(QString::fromLatin1(kSettingsFile),
                                          QString::fromLatin1(kConfigSection), offsetKey(sheet))
                                  .split(QLatin1Char(','));
    // A missing setting, or one with more or fewer than two parts, reads as no offset.
    if (parts.size() != 2)
        return {};
    bool okX = false;
    bool okY = false;
    const double x = parts[0].trimmed().toDouble(&okX);
    const double y = parts[1].trimmed().toDouble(&okY);
    if (!okX || !okY)
        return {};
    // Stored parts beyond the sheet's largest offset are clamped here too.
    return {heldOffset(sheet, x), heldOffset(sheet, y)};
}

bool StoreLabelOffset(const LabelSheet& sheet, const QPointF& offset, QString* error) {
    // The comparison is with the held stored value, so an unchanged offset writes nothing and
    // reports success; the continuous layout never stores one.
    if (sheet.continuous() || StoredLabelOffset(sheet) == offset)
        return true;
    const QString value =
        LabelOffsetText(offset.x()) + QLatin1Char(',') + LabelOffsetText(offset.y());
    return WriteSettings(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                         {{offsetKey(sheet), value}}, error);
}

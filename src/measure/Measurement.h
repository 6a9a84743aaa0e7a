#pragma once

#include <QString>

// Normalises a measurement text. Mode "DEC" (only the first three characters
// count) gives thousandths of an inch, any other mode the fraction form
// (1-3/16, 3/16, 2). Decimal texts, "0" and blank texts are kept; a text
// without a usable value, or with a part that does not fit 16 bits, gives
// empty text. The result is cut to `width` characters, except that a blank
// text comes back as the same number of spaces. No side effects.
QString ConvertMeasurement(const QString& text, const QString& mode, int width);

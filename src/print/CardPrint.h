#pragma once

#include "print/PrintJob.h"

#include <QString>
#include <cstdint>

// The drilling card as a printed drawing, and its conversion table.

// One card of one bowler on its own page ("Bowler's Card Information - " and
// the shop name), followed by the card's conversion table when `conversionList`
// is not blank. The caller sets printToPreview and printUnits first.
void PrintCardInformation(int32_t bowlerId, int cardNumber, const QString& conversionList);

// Draws one card with its heading at top + 100 and its closing rule at
// top + 5700, inside a running job. The heading without the bowler's name is
// "Right Handed Drilling" or "Left Handed Drilling". On blank forms the identifiers are not read
// and every value is an underscore line. A bowler that does not exist draws nothing; a card that
// does not exist draws the drawing without values.
void PrintCardLayout(PrintJob& job, int32_t bowlerId, int cardNumber, int top,
                     bool showBowlingStyle, HeadingMode headingMode);

// The table of a card's measurements in two columns from `top`, inside a
// running job. The list holds entries each followed by "|"; text after the
// last "|" is not an entry.
void PrintConversionTable(PrintJob& job, const QString& conversionList, int top);

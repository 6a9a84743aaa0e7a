#pragma once

#include <QString>
#include <cstdint>

// A drilled ball as a printed block of about 4500 twips: check lines for its
// state, its initial measurements and a small diagram of its weights after
// drilling. Ball values print as stored (no measurement conversion).

// Draws one ball block from `top`, inside a running job. Heading mode "N":
// first and last name, "Y": last name, first name; anything else draws no
// heading. On blank forms the identifiers are not read and the values are
// underscore lines. A bowler or ball that does not exist draws nothing.
void PrintBallLayout(int32_t bowlerId, int ballNumber, int top, const QString& headingMode);

// One ball on its own page ("Bowler's Ball Information - " and the shop
// name). The caller sets printToPreview, printBlankForm (false) and
// printUnits first.
void PrintBallInformation(int32_t bowlerId, int ballNumber);

// Every ball of the bowler, three to a page. A bowler without balls is told
// "No balls selected within range." and nothing is printed. The caller sets
// printToPreview and printBlankForm (false) first.
void PrintAllBalls(int32_t bowlerId);

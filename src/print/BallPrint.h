#pragma once

#include "print/PrintJob.h"

#include <QString>
#include <cstdint>

// A drilled ball as a printed block of about 4500 twips: check lines for its
// state, its initial measurements and a small diagram of its weights after
// drilling. Ball values print as stored (no measurement conversion).

// Draws one ball block from `top`, inside a running job; without the
// bowler's name it has no heading. On blank forms the identifiers are not read and the values are
// underscore lines. A bowler or ball that does not exist draws nothing.
void PrintBallLayout(PrintJob& job, int32_t bowlerId, int ballNumber, int top,
                     HeadingMode headingMode);

// One ball on its own page ("Bowler's Ball Information - " and the shop
// name). The caller sets printToPreview and printUnits first.
void PrintBallInformation(int32_t bowlerId, int ballNumber);

// Every ball of the bowler, three to a page. A bowler without balls is told
// "No balls selected within range." and nothing is printed. The caller sets
// printToPreview first.
void PrintAllBalls(int32_t bowlerId);

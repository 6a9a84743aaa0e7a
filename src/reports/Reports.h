#pragma once

#include "print/PrintJob.h"
#include "reports/BowlerSelection.h"
#include "reports/LabelSheets.h"

#include <QString>
#include <cstdint>

// The range reports of the report dialog. Each one builds the selection first
// and prints nothing when it selects no bowler; the caller sets
// printToPreview and printUnits.

// Column codes of the basic listing, a letter each: N name, A address,
// V average, G age, D date of birth, T date entered, E e-mail, P telephone.
void PrintBowlerListing(const BowlerCriteria& criteria, const QString& codes);
// The listing's headings line at the job's running line.
void PrintColumnHeadings(PrintJob& job, const QString& codes);
// Mailing labels in 1, 2 or 3 columns, ten rows a sheet; every sheet starts
// like the first, so label stock lines up.
void PrintMailingLabels(const BowlerCriteria& criteria, int columns);
// Mailing labels on a sheet of self-adhesive labels (not the continuous
// layout), filled row by row from label `startAt` (1 is the top left) on the
// first sheet, every label moved right and down by `offset` (in the sheet's
// unit). Each label's address block is centred in it; a line too wide for
// the label is drawn smaller, then cut.
void PrintLabelSheet(const BowlerCriteria& criteria, const LabelSheet& sheet, int startAt,
                     const QPointF& offset);

// One bowler's personal information on its own page.
void PrintPersonalInformation(int32_t bowlerId);
// Three bowlers a page.
void PrintPersonalReport(const BowlerCriteria& criteria);

// Every card of every selected bowler, two a page.
void PrintCardSpecReport(const BowlerCriteria& criteria);
// Every ball of every selected bowler, three a page.
void PrintBallSpecReport(const BowlerCriteria& criteria);
// One page a bowler: personal block, latest card, latest ball.
void PrintCompleteReport(const BowlerCriteria& criteria);

// Empty forms to fill in by hand, always on the printer: "A" all three,
// "P" personal, "H" card, "B" ball; one page a copy.
void PrintBlankForms(const QString& kind, int copies);

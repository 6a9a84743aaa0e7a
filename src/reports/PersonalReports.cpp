/*
 * Prints bowlers' personal information: one bowler from an identifier, or every bowler of a
 * selection, up to three blocks a page.
 */
#include "reports/Reports.h"

#include "core/AppState.h"
#include "data/DataConnection.h"
#include "print/PersonalPrint.h"
#include "print/PrintEngine.h"

void PrintPersonalInformation(int32_t bowlerId) {
    if (RefusePrintWhileJobRuns())
        return;
    PrintJob* started = StartReportWithHeader(QStringLiteral("Bowler's Personal Information - ") +
                                              AppState.shopName);
    if (!started)
        return;
    PrintJob& job = *started;
    PrintPersonalLayout(job, bowlerId, 750);
    EndReport();
}

void PrintPersonalReport(const BowlerCriteria& criteria) {
    // The block tops on a page, one for each of the three blocks.
    static const int kTops[3] = {750, 5500, 9500};
    BowlerSelection selection;
    // The selection already told the user why nothing was selected.
    if (RefusePrintWhileJobRuns() || selection.build(criteria) == kNoRecords)
        return;
    PrintJob* started = StartReportWithHeader(QStringLiteral("Bowler's Personal Information - ") +
                                              AppState.shopName);
    if (!started)
        return;
    PrintJob& job = *started;
    DataConnection& rows = selection.rows();
    int onPage = 0;
    for (; !rows.isEOF() && !job.aborted; rows.moveNext()) {
        // A new page only when a block follows: no empty last page.
        if (onPage == 3) {
            onPage = 0;
            job.newPage(false);
            if (job.aborted)
                break;
        }
        // onPage picks this block's top and then counts it, reaching 3 after the third block.
        PrintPersonalLayout(job, selection.currentBowler(), kTops[onPage++]);
    }
    EndReport();
}

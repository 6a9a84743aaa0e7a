/*
 * Prints the range reports (every card, every ball, one complete page per bowler) and the blank
 * hand-fill forms. Each report refuses while another print job runs and builds a BowlerSelection
 * from the criteria, printing nothing when it selects no records. It then starts a job titled with
 * the shop name and walks the selection's rows, placing the shared card, ball and personal layouts
 * at fixed vertical positions. The job's aborted flag is checked at the loop head and after each
 * page break, so a cancelled job stops early. EndReport closes every job that started.
 */
#include "reports/Reports.h"

#include "core/AppState.h"
#include "data/DataConnection.h"
#include "print/BallPrint.h"
#include "print/CardPrint.h"
#include "print/PersonalPrint.h"
#include "print/PrintEngine.h"
#include "print/frmIMAGE.h"
#include "records/BallRecord.h"
#include "records/CardRecord.h"

#include <QList>

namespace {
// Appends the shop name to the title; every caller treats a null result as a job that did not
// start and returns before EndReport.
PrintJob* startTitled(const QString& title) {
    return StartReportWithHeader(title + AppState.shopName);
}

// The bowler's balls by number; empty when there are none or they cannot be read.
QList<int> BallNumbers(int32_t bowler) {
    QList<BallListEntry> balls;
    QList<int> numbers;
    if (BallList(bowler, balls))
        for (const BallListEntry& b : balls)
            numbers << b.number;
    return numbers;
}
} // namespace

void PrintCardSpecReport(const BowlerCriteria& criteria) {
    BowlerSelection selection;
    if (RefusePrintWhileJobRuns() || selection.build(criteria) == kNoRecords)
        return;
    frmIMAGE::load();
    PrintJob* started = startTitled(QStringLiteral("Bowler's Complete Card Report - "));
    if (!started)
        return;
    PrintJob& job = *started;
    DataConnection& rows = selection.rows();
    // The count runs across bowlers: two cards a page whoever they belong to.
    int onPage = 0;
    // The loop ends at the last selected row or as soon as the job reports it was aborted.
    for (; !rows.isEOF() && !job.aborted; rows.moveNext()) {
        const int32_t bowler = selection.currentBowler();
        QList<int> cards;
        // A bowler whose cards cannot be read is skipped, and the page count carries on unchanged
        // into the next bowler.
        if (!CardNumbers(bowler, cards))
            continue;
        for (const int card : cards) {
            // A new page only when a card follows: no empty last page.
            if (onPage == 2) {
                onPage = 0;
                // A page break can itself abort the job, which is why aborted is tested again
                // before printing.
                job.newPage(false);
            }
            if (job.aborted)
                break;
            // The first card on a page goes at 750 and the second at 7100; five cards over any
            // number of bowlers give pages of 2, 2 and 1.
            PrintCardLayout(job, bowler, card, onPage == 0 ? 750 : 7100, true,
                            HeadingMode::LastNameFirst);
            ++onPage;
        }
    }
    EndReport();
}

void PrintBallSpecReport(const BowlerCriteria& criteria) {
    BowlerSelection selection;
    if (RefusePrintWhileJobRuns() || selection.build(criteria) == kNoRecords)
        return;
    PrintJob* started = startTitled(QStringLiteral("Bowler's Complete Ball Report - "));
    if (!started)
        return;
    PrintJob& job = *started;
    DataConnection& rows = selection.rows();
    // The count runs across bowlers: three balls a page whoever they belong to.
    static const int kTops[] = {750, 5300, 10000};
    int onPage = 0;
    for (; !rows.isEOF() && !job.aborted; rows.moveNext()) {
        const int32_t bowler = selection.currentBowler();
        for (const int ball : BallNumbers(bowler)) {
            // A new page only when a ball follows: no empty last page.
            if (onPage == 3) {
                onPage = 0;
                job.newPage(false);
            }
            if (job.aborted)
                break;
            // Example: four balls print at 750, 5300 and 10000 on page one, then at 750 on page
            // two.
            PrintBallLayout(job, bowler, ball, kTops[onPage], HeadingMode::LastNameFirst);
            ++onPage;
        }
    }
    EndReport();
}

void PrintCompleteReport(const BowlerCriteria& criteria) {
    BowlerSelection selection;
    if (RefusePrintWhileJobRuns() || selection.build(criteria) == kNoRecords)
        return;
    frmIMAGE::load();
    PrintJob* started = startTitled(QStringLiteral("Bowler's Complete Report - "));
    if (!started)
        return;
    PrintJob& job = *started;
    DataConnection& rows = selection.rows();
    // Suppresses the page break before the first bowler only.
    bool first = true;
    for (; !rows.isEOF() && !job.aborted; rows.moveNext()) {
        // The next bowler's page only once there is a next bowler.
        if (!first) {
            job.newPage(false);
            if (job.aborted)
                break;
        }
        first = false;
        const int32_t bowler = selection.currentBowler();
        // Every bowler gets the personal block at 600, even with no cards or balls on file.
        PrintPersonalLayout(job, bowler, 600);
        QList<int> cards;
        // The last entry of the card list is the one printed; an unreadable or empty list gets the
        // placeholder text instead.
        if (CardNumbers(bowler, cards) && !cards.isEmpty())
            PrintCardLayout(job, bowler, cards.last(), 4500, false, HeadingMode::WithoutName);
        else
            job.text(QStringLiteral("No cards on file"), 1000, 4500, 12, QStringLiteral("B"));
        // The ball block goes at 9900, but its placeholder sits lower, at 10500.
        const QList<int> balls = BallNumbers(bowler);
        if (!balls.isEmpty())
            PrintBallLayout(job, bowler, balls.last(), 9900, HeadingMode::WithoutName);
        else
            job.text(QStringLiteral("No Balls on File"), 1000, 10500, 12, QStringLiteral("B"));
    }
    EndReport();
}

void PrintBlankForms(const QString& kind, int copies) {
    struct Kind {
        const char* code;
        const char* title;
    };
    static const Kind kKinds[] = {
        {"A", "Complete Bowler's Info. - "},
        {"P", "Bowler's Personal Info. - "},
        {"H", "Bowler's Card Information - "},
        {"B", "Bowler's Ball Information - "},
    };
    // An unknown kind leaves k null, so nothing prints.
    const Kind* k = nullptr;
    for (const Kind& each : kKinds)
        if (kind == QLatin1String(each.code))
            k = &each;
    // A copy count of zero or less returns before any state is changed.
    if (!k || copies <= 0 || RefusePrintWhileJobRuns())
        return;
    // Forms always go to the printer, whatever the caller had set, and this holds even if the job
    // then fails to start.
    AppState.printToPreview = false;
    const bool all = kind == QLatin1String("A");
    // The image is loaded only for the kinds that print a card layout, "A" and "H".
    if (all || kind == QLatin1String("H"))
        frmIMAGE::load();
    PrintJob* job = StartReport(QString::fromLatin1(k->title) + AppState.shopName);
    if (!job)
        return;
    // The first copy puts the page header on the job's first page; each later copy starts a new
    // page. blankForm is false while the header or page break prints and true while the layouts
    // print.
    for (int copy = 1; copy <= copies; ++copy) {
        job->blankForm = false;
        if (copy == 1)
            job->pageHeader(job->title, QString(), QString(), true);
        else
            job->newPage(true);
        job->blankForm = true;
        if (all) {
            // Each block starts 100 twips below the previous block's closing
            // rule, and the ball block's rule stays above the footer.
            PrintPersonalLayout(*job, 0, 750);
            PrintCardLayout(*job, 0, 0, 4500, true, HeadingMode::Names);
            PrintBallLayout(*job, 0, 0, 10200, HeadingMode::Names);
        } else if (kind == QLatin1String("P")) {
            // A single-block form starts higher, at 500.
            PrintPersonalLayout(*job, 0, 500);
        } else if (kind == QLatin1String("H")) {
            PrintCardLayout(*job, 0, 0, 500, true, HeadingMode::Names);
        } else {
            PrintBallLayout(*job, 0, 0, 500, HeadingMode::Names);
        }
    }
    EndReport();
}

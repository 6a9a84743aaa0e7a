#include "reports/Reports.h"

#include "core/AppState.h"
#include "data/DataConnection.h"
#include "print/BallPrint.h"
#include "print/CardPrint.h"
#include "print/PrintEngine.h"
#include "print/frmIMAGE.h"
#include "records/BallRecord.h"
#include "records/CardRecord.h"

#include <QList>

namespace {
int32_t currentBowler() {
    return SelectionRows().value(QStringLiteral("BP_PIDNUM")).toInt();
}

bool startTitled(const QString& title) {
    AppState.reportTitle = title + AppState.shopName;
    if (!StartReport())
        return false;
    PrintPageHeader(AppState.reportTitle, QString(), QString(), false);
    return true;
}
} // namespace

namespace {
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
    if (RefusePrintWhileJobRuns() || BuildBowlerSelection(criteria) == kNoRecords)
        return;
    frmIMAGE::load();
    if (!startTitled(QStringLiteral("Bowler's Complete Card Report - ")))
        return;
    DataConnection& rows = SelectionRows();
    // The count runs across bowlers: two cards a page whoever they belong to.
    int onPage = 0;
    for (; !rows.isEOF() && !AppState.printAborted; rows.moveNext()) {
        const int32_t bowler = currentBowler();
        QList<int> cards;
        if (!CardNumbers(bowler, cards))
            continue;
        for (const int card : cards) {
            // A new page only when a card follows: no empty last page.
            if (onPage == 2) {
                onPage = 0;
                StartNewPage(false);
            }
            if (AppState.printAborted)
                break;
            PrintCardLayout(bowler, card, onPage == 0 ? 750 : 7100, true, QStringLiteral("Y"));
            ++onPage;
        }
    }
    EndReport();
}

void PrintBallSpecReport(const BowlerCriteria& criteria) {
    if (RefusePrintWhileJobRuns() || BuildBowlerSelection(criteria) == kNoRecords)
        return;
    if (!startTitled(QStringLiteral("Bowler's Complete Ball Report - ")))
        return;
    DataConnection& rows = SelectionRows();
    // The count runs across bowlers: three balls a page whoever they belong to.
    static const int kTops[] = {750, 5300, 10000};
    int onPage = 0;
    for (; !rows.isEOF() && !AppState.printAborted; rows.moveNext()) {
        const int32_t bowler = currentBowler();
        for (const int ball : BallNumbers(bowler)) {
            // A new page only when a ball follows: no empty last page.
            if (onPage == 3) {
                onPage = 0;
                StartNewPage(false);
            }
            if (AppState.printAborted)
                break;
            PrintBallLayout(bowler, ball, kTops[onPage], QStringLiteral("Y"));
            ++onPage;
        }
    }
    EndReport();
}

void PrintCompleteReport(const BowlerCriteria& criteria) {
    if (RefusePrintWhileJobRuns() || BuildBowlerSelection(criteria) == kNoRecords)
        return;
    frmIMAGE::load();
    if (!startTitled(QStringLiteral("Bowler's Complete Report - ")))
        return;
    DataConnection& rows = SelectionRows();
    bool first = true;
    for (; !rows.isEOF() && !AppState.printAborted; rows.moveNext()) {
        // The next bowler's page only once there is a next bowler.
        if (!first) {
            StartNewPage(false);
            if (AppState.printAborted)
                break;
        }
        first = false;
        const int32_t bowler = currentBowler();
        PrintPersonalLayout(bowler, 600);
        QList<int> cards;
        if (CardNumbers(bowler, cards) && !cards.isEmpty())
            PrintCardLayout(bowler, cards.last(), 4500, false, QStringLiteral("-"));
        else
            PrintText(QStringLiteral("No cards on file"), 1000, 4500, 12, QStringLiteral("B"));
        const QList<int> balls = BallNumbers(bowler);
        if (!balls.isEmpty())
            PrintBallLayout(bowler, balls.last(), 9900, QStringLiteral("-"));
        else
            PrintText(QStringLiteral("No Balls on File"), 1000, 10500, 12, QStringLiteral("B"));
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
    const Kind* k = nullptr;
    for (const Kind& each : kKinds)
        if (kind == QLatin1String(each.code))
            k = &each;
    if (!k || copies <= 0 || RefusePrintWhileJobRuns())
        return;
    AppState.printToPreview = false;
    const bool all = kind == QLatin1String("A");
    if (all || kind == QLatin1String("H"))
        frmIMAGE::load();
    AppState.reportTitle = QString::fromLatin1(k->title) + AppState.shopName;
    if (!StartReport())
        return;
    for (int copy = 1; copy <= copies; ++copy) {
        AppState.printBlankForm = false;
        if (copy == 1)
            PrintPageHeader(AppState.reportTitle, QString(), QString(), true);
        else
            StartNewPage(true);
        AppState.printBlankForm = true;
        if (all) {
            // Each block starts 100 twips below the previous block's closing
            // rule, and the ball block's rule stays above the footer.
            PrintPersonalLayout(0, 750);
            PrintCardLayout(0, 0, 4500, true, QStringLiteral("N"));
            PrintBallLayout(0, 0, 10200, QStringLiteral("N"));
        } else if (kind == QLatin1String("P")) {
            PrintPersonalLayout(0, 500);
        } else if (kind == QLatin1String("H")) {
            PrintCardLayout(0, 0, 500, true, QStringLiteral("N"));
        } else {
            PrintBallLayout(0, 0, 500, QStringLiteral("N"));
        }
    }
    EndReport();
    AppState.printBlankForm = false;
}

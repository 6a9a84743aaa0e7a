/*
 * Prints a drilled ball as one block of three text columns: check lines for the ball's state on
 * the left, its initial measurements in the middle, and its weights after drilling drawn around
 * the ball on the right, with a note and a rule beneath. PrintBallLayout reads the bowler and
 * ball, or uses underscore lines on a blank form. It writes each column by setting job.lineY back
 * to the block's top, so the three columns share rows. PrintBallInformation and PrintAllBalls each
 * start a report, place one block or three to a page, and end the report.
 */
#include "print/BallPrint.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/ValueHelpers.h"
#include "print/PrintEngine.h"
#include "records/BallRecord.h"

#include <QHash>

namespace {
// The check lines of the left column, in order; an empty column is the empty
// line after "Used Ball".
struct CheckLine {
    const char* column;
    const char* caption;
};
// A flag prints "[X]" only when its column holds exactly "Y"; ten entries fill ten rows from the
// block's top plus 500.
const CheckLine kCheckLines[] = {
    {"BP_BUSED", "Used Ball"},
    {"", ""},
    {"BP_BPLTH", "Thumb Hole Plugged"},
    {"BP_BPLMF", "Middle Finger Plugged"},
    {"BP_BPLRF", "Ring Finger Plugged"},
    {"BP_BPLWH", "Weight Hole Plugged"},
    {"BP_BPLIF", "Index Finger Plugged"},
    {"BP_BPLPF", "Pinky Finger Plugged"},
    {"BP_BPLRS", "Resurface Ball"},
    {"BP_BPLDB", "Repair Ball"},
};

// What a blank form prints for each value: underscores to write on.
struct BlankValue {
    const char* column;
    int underscores;
};
// Each listed column maps to a run of that many underscores, so BP_BNAME prints 18 of them; a
// column left out of this table prints empty.
const BlankValue kBlankValues[] = {
    {"BP_BNAME", 18},  {"BP_BWEIGHT", 6},  {"BP_BTOPW", 7},  {"BP_BCOLOR", 10},  {"BP_BSURF", 10},
    {"BP_BTOP", 7},    {"BP_BBOTTOM", 7},  {"BP_BSIDE", 8},  {"BP_BNEG", 8},     {"BP_BFINGER", 8},
    {"BP_BTHUMB", 8},  {"BP_BNOTES", 47},  {"BP_BCG", 8},    {"BP_BPIN", 9},     {"BP_BHOLE", 8},
    {"BP_BDRILL", 10}, {"BP_BBALL", 10},   {"BP_BPRO", 10},  {"BP_BDATE", 10},   {"BP_BPIND", 10},
    {"BP_BPINL", 10},  {"BP_BSERNUM", 10}, {"BP_BHAND", 10}, {"BP_BCARDNO", 10},
};

// The values of one block as text; a value that is not there prints empty.
class BallValues {
public:
    // Without a blank form the map stays empty until take() fills it from the ball.
    explicit BallValues(bool blank) : m_blank(blank) {
        if (!blank)
            return;
        for (const BlankValue& b : kBlankValues)
            m_values.insert(QString::fromLatin1(b.column),
                            QString(b.underscores, QLatin1Char('_')));
        // The pin location is written as two boxes to tick, not as underscores.
        m_values.insert(QStringLiteral("BP_BPINLOC"), QStringLiteral("[   ] In  [   ] Out"));
    }
    // Replaces the whole map, so it is called only when the form is not blank.
    void take(const DrilledBall& ball) { m_values = ball.values; }
    // QHash::value gives an empty QString for a missing key, which is why an absent value prints
    // empty.
    QString text(const char* column) const { return m_values.value(QString::fromLatin1(column)); }
    // A blank form leaves every box empty.
    bool flag(const char* column) const { return !m_blank && text(column) == QLatin1String("Y"); }

private:
    bool m_blank;
    QHash<QString, QString> m_values;
};

// `next`: x of the next item on the text's line; 0 for the drawable edge.
void line(PrintJob& job, const QString& text, int x, const char* style = "B", int next = 0) {
    // With `next` set, the width stops kPrintGap short of the next item: a caption at 4500
    // followed by one at 5800 gets 1300 minus kPrintGap twips.
    job.text(text, x, job.lineY, 10, QString::fromLatin1(style),
             next > 0 ? next - x - kPrintGap : 0);
}

// Left edges of the block's columns and of the negative weight's value.
constexpr int kMiddle = 4500;
constexpr int kWeights = 8500;
// The negative weight's value sits left of the weights column, on the row where the middle
// column's top-weight line ends.
constexpr int kNegative = 7500;

// Gives "Last, First" or "First Last" before title casing; also used for the title of the
// all-balls report.
QString bowlerName(const CardBowler& bowler, bool lastNameFirst) {
    const QString first = bowler.value(QStringLiteral("BP_PFNAME"));
    const QString last = bowler.value(QStringLiteral("BP_PLNAME"));
    return ToTitleCase(lastNameFirst ? last + QStringLiteral(", ") + first
                                     : first + QLatin1Char(' ') + last);
}
} // namespace

void PrintBallLayout(PrintJob& job, int32_t bowlerId, int ballNumber, int y,
                     HeadingMode headingMode) {
    // Placed as a whole: the callers put three blocks on a page and a block
    // never splits across pages.
    FixedBlock block(job);
    const bool blank = job.blankForm;
    BallValues v(blank);
    CardBowler bowler;
    // The bowler is read even though only the heading uses it; if either record is missing, the
    // function returns before anything is drawn.
    if (!blank) {
        DrilledBall ball;
        if (ReadCardBowler(bowlerId, bowler) != RecordLookup::Found ||
            ReadDrilledBall(bowlerId, ballNumber, ball) != RecordLookup::Found)
            return;
        v.take(ball);
    }

    // Heading.
    if (headingMode != HeadingMode::WithoutName) {
        // Only "R" in BP_BHAND gives "Right Handed"; any other value, empty included, prints "Left
        // Handed". A blank form names no hand.
        const QString heading =
            blank
                ? QStringLiteral("Name: _______________________")
                : bowlerName(bowler, headingMode == HeadingMode::LastNameFirst) +
                      (v.text("BP_BHAND") == QLatin1String("R") ? QStringLiteral(" - Right Handed")
                                                                : QStringLiteral(" - Left Handed"));
        // Drawn at a fixed height, so it does not move job.lineY for the columns below.
        job.text(heading, 2700, y + 100, 10, QStringLiteral("BU"));
    }

    // The ball's state.
    job.lineY = y + 500;
    for (const CheckLine& c : kCheckLines) {
        // An empty line keeps the second row blank, so the following check lines stay in step with
        // the other columns' rows.
        if (!*c.column) {
            line(job, QString(), 500);
            continue;
        }
        line(job,
             (v.flag(c.column) ? QStringLiteral("[X] ") : QStringLiteral("[  ] ")) +
                 QString::fromLatin1(c.caption),
             500, "B", kMiddle);
    }

    // Its initial measurements: up to the weights column, and on the line of
    // the negative weight up to that value.
    job.lineY = y + 500;
    // Every middle-column line stops before the weights column unless it is given another limit.
    const auto measured = [&](const QString& text, int next = kWeights) {
        line(job, text, kMiddle, "B", next);
    };
    // Items styled "B;" share their row with the next item, as the caption and value pairs here
    // show.
    line(job, QStringLiteral("Ball Name:"), kMiddle, "B;", 5800);
    line(job, v.text("BP_BNAME"), 5800, "B", kWeights);
    line(job, QStringLiteral("Ball Color:"), kMiddle, "B;", 5800);
    line(job, v.text("BP_BCOLOR"), 5800, "B", kWeights);
    measured(QStringLiteral("Ball Weight: ") + v.text("BP_BWEIGHT"));
    // The fourth row is left empty to match the blank row under the bottom weight, so the fifth
    // rows line up.
    measured(QString());
    // Fifth row: stops at 7500, where the negative weight's value is drawn on the same row.
    measured(QStringLiteral("Initial Top Weight: ") + v.text("BP_BTOPW"), kNegative);
    measured(QStringLiteral("Initial Pin Location: ") + v.text("BP_BPINLOC"));
    measured(QStringLiteral("Pin Distance from CG: ") + v.text("BP_BPIND"));
    measured(QStringLiteral("Surface: ") + v.text("BP_BSURF"));
    measured(QStringLiteral("Serial #: ") + v.text("BP_BSERNUM"));
    measured(QStringLiteral("Drilling: ") + v.text("BP_BDRILL"));
    measured(QStringLiteral("Card # Drilled with: ") + v.text("BP_BCARDNO"));
    measured(QString());
    measured(QStringLiteral("Drilled By: ") + v.text("BP_BPRO"));
    measured(QStringLiteral("Date Drilled: ") + v.text("BP_BDATE"));

    // The weights after drilling, drawn as the ball: top over bottom,
    // negative and side weight either side of it, finger over thumb.
    job.lineY = y + 500;
    const int weights = kWeights;
    line(job, QStringLiteral("Top Wt: ") + v.text("BP_BTOP"), weights);
    // The bar between top and bottom weight draws the ball's vertical line.
    line(job, QStringLiteral("                   |"), weights);
    line(job, QStringLiteral("Bot Wt: ") + v.text("BP_BBOTTOM"), weights);
    line(job, QString(), weights);
    // Row five holds four items: the negative value at 7500, "Neg Wt." at 8500, the arrow at 9500
    // and "Side Wt." at 10000; only the last ends the row.
    line(job, QStringLiteral("Neg Wt."), weights, "B;", 9500);
    line(job, v.text("BP_BNEG"), kNegative, "B;", weights);
    line(job, QStringLiteral("<-->"), 9500, "B;", 10000);
    line(job, QStringLiteral("Side Wt."), 10000);
    // The side weight's value goes on the row below its caption.
    line(job, v.text("BP_BSIDE"), 10200);
    line(job, QStringLiteral("Finger Wt:   ") + v.text("BP_BFINGER"), weights);
    line(job, QStringLiteral("      |"), 9500);
    line(job, QStringLiteral("Thumb Wt:   ") + v.text("BP_BTHUMB"), weights);
    // A blank row separates thumb weight from the distances measured from the PAP.
    line(job, QString(), 5500);
    line(job, QStringLiteral("Pin from PAP: ") + v.text("BP_BPIN"), weights);
    line(job, QStringLiteral("CG from PAP: ") + v.text("BP_BCG"), weights);
    line(job, QStringLiteral("Wt. Hole from CG: ") + v.text("BP_BHOLE"), weights);
    line(job, QStringLiteral("Over Label Pin: ") + v.text("BP_BPINL"), weights);

    // The note and the rule are placed from the block's top, not from job.lineY; the rule at 4500
    // closes the block.
    job.text(QStringLiteral("Note: ") + v.text("BP_BNOTES"), 500, y + 4050, 10,
             QStringLiteral("B"));
    job.rule(500, 11000, y + 4500, 2);
}

void PrintBallInformation(int32_t bowlerId, int ballNumber) {
    // Nothing is started while another job runs.
    if (RefusePrintWhileJobRuns())
        return;
    // Also the title of any page after the first.
    PrintJob* started =
        StartReportWithHeader(QStringLiteral("Bowler's Ball Information - ") + AppState.shopName);
    // No job means nothing to print.
    if (!started)
        return;
    PrintJob& job = *started;
    PrintBallLayout(job, bowlerId, ballNumber, 550, HeadingMode::Names);
    EndReport();
}

void PrintAllBalls(int32_t bowlerId) {
    if (RefusePrintWhileJobRuns())
        return;
    CardBowler bowler;
    // The bowler is read first because its name titles the report; a missing bowler prints nothing
    // and shows no message.
    if (ReadCardBowler(bowlerId, bowler) != RecordLookup::Found)
        return;
    QList<BallListEntry> balls;
    QString error;
    if (!BallList(bowlerId, balls, &error)) {
        showMessage(QStringLiteral("The balls could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    }
    if (balls.isEmpty()) {
        showMessage(QStringLiteral("No balls selected within range."), QStringLiteral("Msg"));
        return;
    }
    PrintJob* started = StartReportWithHeader(QStringLiteral("Ball Information Report for ") +
                                              bowlerName(bowler, false));
    if (!started)
        return;
    PrintJob& job = *started;
    // Three blocks a page.
    static const int kTops[] = {500, 5000, 9500};
    int counter = 0;
    for (qsizetype i = 0; i < balls.size(); ++i) {
        // A ball whose record cannot be read leaves its slot empty, but the counter still
        // advances.
        PrintBallLayout(job, bowlerId, balls[i].number, kTops[counter], HeadingMode::LastNameFirst);
        ++counter;
        // Stopping after the last ball before the page test means a full last page starts no empty
        // page.
        if (i + 1 == balls.size())
            break;
        if (counter == 3) {
            counter = 0;
            job.newPage(false);
        }
        // Checked after each block, so an aborted job stops the loop instead of placing more
        // balls.
        if (job.aborted)
            break;
    }
    EndReport();
}

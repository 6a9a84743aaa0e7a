/*
 * Prints a bowler's drilling card as one block over two pictures, a card template and a PAP panel.
 * Each stored value is placed at its hole, arrow or line from coordinate tables, and optional
 * parts are drawn only when their flag column is "Y". PrintCardLayout reads the bowler and card
 * unless the job prints a blank form. CardValues turns absent columns into null values, so those
 * fields print nothing. PrintCardInformation loads the images, starts a report, places one card at
 * 750 and, when a list is given, a conversion table at 7000, then ends the report.
 */
#include "print/CardPrint.h"

#include "core/AppState.h"
#include "core/ValueHelpers.h"
#include "print/PrintEngine.h"
#include "print/frmIMAGE.h"
#include "records/CardDisplay.h"
#include "records/CardRecord.h"

#include <QVariant>

namespace {
// `x` is absolute; `offset` is added to the block's top; `options` and `width` go to
// PrintJob::field unchanged.
struct Field {
    const char* column;
    int x;
    int offset;
    const char* options;
    int width;
};

// The drawing's values, placed at their hole, arrow or line.
const Field kHoleFields[] = {
    {"BP_HMFSIZE", 1570, 1100, "C", 7}, {"BP_HMFLEFT", 1050, 425, "R", 5},
    {"BP_HMFRIGH", 2250, 425, "L", 5},  {"BP_HMFFOR", 670, 1440, "C", 5},
    {"BP_HMFREV", 670, 810, "C", 5},    {"BP_HRFSIZE", 4420, 1100, "C", 7},
    {"BP_HRFLEFT", 4100, 425, "R", 5},  {"BP_HRFRIGH", 5310, 425, "L", 5},
    {"BP_HRFFOR", 5490, 1440, "C", 5},  {"BP_HRFREV", 5490, 810, "C", 5},
    {"BP_HSPANL", 2160, 2470, "C", 7},  {"BP_HSPANR", 3820, 2470, "C", 7},
    {"BP_HTSIZE", 3000, 3960, "C", 7},  {"BP_HTRIGHT", 1880, 4165, "L", 5},
    {"BP_HTLEFT", 130, 4165, "R", 5},   {"BP_HTREV", 1000, 4590, "C", 5},
    {"BP_HTFOR", 1000, 3780, "C", 5},   {"BP_HGRIPTY", 2500, 630, "C", 14},
    {"BP_HNICKN", 2500, 900, "C", 14},
};

// Values of the axis point and thumb oval panel drawn over the PAP picture; BP_HOVALA is printed
// as stored, all others by width.
const Field kPapFields[] = {
    {"BP_HPAP", 7950, 400, "L", 7},     {"BP_HPAPUP", 8900, 550, "C", 7},
    {"BP_HPAPDN", 8900, 1200, "C", 7},  {"BP_HOVALR1", 7390, 1600, "R", 5},
    {"BP_HOVALL1", 8150, 1600, "R", 5}, {"BP_HOVALL2", 7390, 1990, "L", 5},
    {"BP_HOVALR2", 8150, 1990, "L", 5}, {"BP_HOVALA", 7750, 2470, "L", 5},
    {"BP_HMILL", 8950, 2470, "L", 5},
};

struct StyleLine {
    const char* caption;
    const char* column;
    int offset;
};

// These values come from the bowler record, not from the card, one row every 300 twips from offset
// 3100.
const StyleLine kBowlingStyle[] = {
    {"Bowler Avg: ", "BP_CAVERG", 3100},  {"Ball Roll:", "BP_CROLL", 3400},
    {"Ball Style: ", "BP_CSTYLE", 3700},  {"Ball Speed:", "BP_CSPEED", 4000},
    {"Ball Weight:", "BP_CWEIGHT", 4300},
};

// The values of one card as the print reads them: absent is null.
class CardValues {
public:
    // Holds a reference to the card, so the card must outlive it; in PrintCardLayout both are
    // locals of the same call.
    CardValues(const DrillCard& card, bool blank) : m_card(card), m_blank(blank) {}
    // A missing column gives a null QVariant rather than empty text, so job.field can tell absent
    // from blank.
    QVariant value(const QString& column) const {
        return m_card.has(column) ? QVariant(m_card.value(column)) : QVariant();
    }
    QString text(const QString& column) const { return m_card.value(column); }
    bool flag(const QString& column) const {
        // A blank form shows every optional part, to be filled in or struck out.
        if (m_blank &&
            (column == QLatin1String("BP_HINDEX") || column == QLatin1String("BP_HPINKY") ||
             column == QLatin1String("BP_HFOVAL")))
            return true;
        // Only an exact "Y" sets a flag; a null value becomes empty text first and reads as not
        // set.
        return NullToEmpty(value(column)).toString() == QLatin1String("Y");
    }
    // Only "R" is right-handed; a blank form's empty card is therefore left-handed, which decides
    // the arrow directions and the extra-hole captions below.
    bool rightHanded() const { return text(QStringLiteral("BP_HHAND")) == QLatin1String("R"); }

private:
    const DrillCard& m_card;
    bool m_blank;
};

// Values go through this wrapper with width-based formatting unless a caller asks for AsStored.
void field(PrintJob& job, const QVariant& value, int x, int y, const char* options, int width,
           FieldValue kind = FieldValue::ByWidth) {
    job.field(value, x, y, QString::fromLatin1(options), width, kind);
}

// Fixed captions given as plain C strings.
void fixed(PrintJob& job, const char* text, int x, int y, const char* options, int width) {
    job.field(QString::fromLatin1(text), x, y, QString::fromLatin1(options), width);
}

// Same name order as the card heading modes, with the hand appended, e.g. "Smith, Ann - Right
// Handed" before title casing of the name part.
QString heading(const CardBowler& bowler, bool right, bool lastNameFirst) {
    const QString first = bowler.value(QStringLiteral("BP_PFNAME"));
    const QString last = bowler.value(QStringLiteral("BP_PLNAME"));
    const QString name =
        lastNameFirst ? last + QStringLiteral(", ") + first : first + QLatin1Char(' ') + last;
    return ToTitleCase(name) +
           (right ? QStringLiteral(" - Right Handed") : QStringLiteral(" - Left Handed"));
}

// The index or pinky block: caption, size and the distances to the finger
// and thumb holes.
void extraHole(PrintJob& job, const CardValues& v, const QString& caption, int captionX, int valueX,
               int y, const char* size, const char* finger, const char* thumb) {
    // The caption and three captioned values sit on rows 230 to 280 twips apart; the values start
    // 400 twips right of their captions.
    job.field(caption, captionX, y + 2450, QStringLiteral("LOU"), 6);
    fixed(job, "Sz: ", captionX, y + 2680, "LO", 4);
    field(job, v.value(QString::fromLatin1(size)), valueX, y + 2680, "L", 5);
    fixed(job, "Fh: ", captionX, y + 2940, "LO", 4);
    field(job, v.value(QString::fromLatin1(finger)), valueX, y + 2940, "L", 5);
    fixed(job, "Th: ", captionX, y + 3220, "LO", 4);
    field(job, v.value(QString::fromLatin1(thumb)), valueX, y + 3220, "L", 5);
}
} // namespace

void PrintCardLayout(PrintJob& job, int32_t bowlerId, int cardNumber, int y, bool showBowlingStyle,
                     HeadingMode headingMode) {
    // Placed as a whole: the card never splits across pages.
    FixedBlock block(job);
    const bool blank = job.blankForm;
    CardBowler bowler;
    DrillCard card;
    if (!blank) {
        // A missing bowler prints nothing at all, unlike a missing card.
        if (ReadCardBowler(bowlerId, bowler) != RecordLookup::Found)
            return;
        // A card that is not there prints as the drawing without values.
        if (ReadDrillCard(bowlerId, cardNumber, card) != RecordLookup::Found)
            card = DrillCard{};
    }
    const CardValues v(card, blank);
    const bool right = v.rightHanded();

    // Heading.
    const QString bu = QStringLiteral("BU");
    // With the name shown the hand goes in the heading; without it only the drilling hand is
    // printed, further right at 3200.
    if (headingMode != HeadingMode::WithoutName) {
        job.text(blank ? QString()
                       : heading(bowler, right, headingMode == HeadingMode::LastNameFirst),
                 2700, y + 100, 10, bu);
    } else {
        // A blank form has no hand to name.
        job.text(blank   ? QString()
                 : right ? QStringLiteral("Right Handed Drilling")
                         : QStringLiteral("Left Handed Drilling"),
                 3200, y + 100, 10, bu);
    }
    // A card that was not found is an empty DrillCard, so its number is not above 0 and "Card #"
    // prints without a number.
    const bool numbered = !blank && card.number > 0;
    job.text(QStringLiteral("Card #") + (numbered ? QString::number(card.number) : QString()), 1300,
             y + 100, 10, bu);

    job.picture(frmIMAGE::get(QStringLiteral("imgCARDTEMPLATE")), 1500, y + 400);
    job.picture(frmIMAGE::get(QStringLiteral("imgPAP")), 8100, y + 400);

    for (const Field& f : kHoleFields)
        field(job, v.value(QString::fromLatin1(f.column)), f.x, y + f.offset, f.options, f.width);

    // Grips: a card without finger grips reads "Full Grip" and shows no name.
    const bool grips = v.flag(QStringLiteral("BP_HGRIP"));
    job.field(GripCaption(grips, v.flag(QStringLiteral("BP_HFGRIP"))), 2500, y + 1710,
              QStringLiteral("C"), 14);
    // With no finger grips the name line is printed as empty text, whatever name is stored.
    job.field(grips ? v.value(QStringLiteral("BP_HGRIPN")) : QVariant(QString()), 2500, y + 1980,
              QStringLiteral("C"), 14);
    field(job, v.value(QStringLiteral("BP_HBRIDGE")), 3060, y + 1125, "C", 5);

    // Offset and CLT, each with its arrow; the arrows point opposite ways and
    // swap with the hand.
    const PrintPicture leftArrow = frmIMAGE::get(QStringLiteral("imgLARROW"));
    const PrintPicture rightArrow = frmIMAGE::get(QStringLiteral("imgRARROWR"));
    fixed(job, "Offset: ", 4350, y + 3690, "LO", 8);
    field(job, v.value(QStringLiteral("BP_HOFFSET")), 5050, y + 3690, "L", 7);
    // An arrow is drawn only when the value has non-blank text; a right hand takes the left arrow
    // for the offset and the right arrow for the CLT, and a left hand the reverse.
    if (TrimmedLength(v.text(QStringLiteral("BP_HOFFSET"))) > 0)
        job.picture(right ? leftArrow : rightArrow, 5350, y + 4000);
    fixed(job, "CLT: ", 4350, y + 4110, "LO", 8);
    field(job, v.value(QStringLiteral("BP_HCLT")), 5050, y + 4110, "L", 7);
    if (TrimmedLength(v.text(QStringLiteral("BP_HCLT"))) > 0)
        job.picture(right ? rightArrow : leftArrow, 5350, y + 4400);

    // Centre and edge measurements of both finger holes print only for a finger oval, and always
    // on a blank form.
    if (v.flag(QStringLiteral("BP_HFOVAL"))) {
        fixed(job, "Ct: ", 790, y + 1810, "LO", 4);
        field(job, v.value(QStringLiteral("BP_HMFCT")), 1200, y + 1810, "L", 5);
        fixed(job, "Em: ", 790, y + 2080, "LO", 4);
        field(job, v.value(QStringLiteral("BP_HMFEM")), 1200, y + 2080, "L", 5);
        fixed(job, "Ct: ", 5760, y + 1810, "LO", 4);
        field(job, v.value(QStringLiteral("BP_HRFCT")), 6200, y + 1810, "L", 5);
        fixed(job, "Em: ", 5760, y + 2080, "LO", 4);
        field(job, v.value(QStringLiteral("BP_HRFEM")), 6200, y + 2080, "L", 5);
    }

    // The extra holes: the left one is the index finger of a right hand and
    // the pinky of a left hand.
    const QString index = QStringLiteral("Index");
    const QString pinky = QStringLiteral("Pinky");
    // On a blank form both extra-hole blocks print; as a left hand, the left one is captioned
    // "Pinky" and the right one "Index".
    if (v.flag(QStringLiteral("BP_HINDEX")))
        extraHole(job, v, right ? index : pinky, 700, 1100, y, "BP_HINDXSZ", "BP_HINDXFH",
                  "BP_HINDXTH");
    if (v.flag(QStringLiteral("BP_HPINKY")))
        extraHole(job, v, right ? pinky : index, 5600, 6000, y, "BP_HPNKYSZ", "BP_HPNKYFH",
                  "BP_HPNKYTH");

    // The axis point and thumb oval panel. The oval angle is an angle, kept
    // as typed, never a measurement.
    for (const Field& f : kPapFields) {
        const QString column = QString::fromLatin1(f.column);
        field(job, v.value(column), f.x, y + f.offset, f.options, f.width,
              column == QLatin1String("BP_HOVALA") ? FieldValue::AsStored : FieldValue::ByWidth);
    }

    // On a blank form the bowler record is empty, so each style value prints as null beside its
    // caption.
    if (showBowlingStyle)
        for (const StyleLine& s : kBowlingStyle) {
            fixed(job, s.caption, 7300, y + s.offset, "LO", 10);
            const QString column = QString::fromLatin1(s.column);
            field(job, bowler.has(column) ? QVariant(bowler.value(column)) : QVariant(), 8800,
                  y + s.offset, "L", 9);
        }
    fixed(job, "Measured By: ", 7300, y + 4600, "LO", 10);
    field(job, v.value(QStringLiteral("BP_HPRO")), 8800, y + 4600, "L", 9);
    fixed(job, "Date Entered:", 7300, y + 4900, "LO", 10);
    field(job, v.value(QStringLiteral("BP_HDATE")), 8800, y + 4900, "L", 9);

    QString thumb =
        ThumbText(v.flag(QStringLiteral("BP_HINSERT")), v.flag(QStringLiteral("BP_HSLUG")),
                  v.flag(QStringLiteral("BP_HBEVEL")));
    // "No Thumb Hole" replaces whatever insert, slug or bevel text was built.
    if (v.flag(QStringLiteral("BP_HNOTHMB")))
        thumb = QStringLiteral("No Thumb Hole");
    job.field(thumb, 3060, y + 4500, QStringLiteral("L"), 15);

    fixed(job, "Note: ", 1000, y + 5200, "LO", 6);
    field(job, v.value(QStringLiteral("BP_HNOTE")), 1800, y + 5200, "L", 50);
    // The rule at 5700 ends the card; from a top of 750 it lies at 6450, clear of a table starting
    // at 7000.
    job.rule(500, 11000, y + 5700, 2);
}

void PrintConversionTable(PrintJob& job, const QString& conversionList, int y) {
    job.lineY = y;
    job.text(QStringLiteral("Conversion Table"), 3700, y, 12, QStringLiteral("BU"));
    const QString headings = QStringLiteral("Fraction   -    Decimal");
    job.text(headings, 1000, job.lineY, 11, QStringLiteral("BU;"));
    job.text(headings, 6000, job.lineY, 11, QStringLiteral("BU"));
    QString rest = conversionList;
    bool leftColumn = true;
    // Each entry must be followed by '|': text after the last bar is never printed. Entries
    // alternate between x 1000 and x 6000, and the left one's "B;" style keeps the pair on one
    // row, so "1/16|1/8|" prints both on the same line.
    for (qsizetype bar = rest.indexOf(QLatin1Char('|')); bar >= 0;
         bar = rest.indexOf(QLatin1Char('|'))) {
        const QString entry = rest.left(bar);
        rest = rest.mid(bar + 1);
        if (leftColumn)
            job.text(entry, 1000, job.lineY, 11, QStringLiteral("B;"));
        else
            job.text(entry, 6000, job.lineY, 11, QStringLiteral("B"));
        leftColumn = !leftColumn;
    }
}

void PrintCardInformation(int32_t bowlerId, int cardNumber, const QString& conversionList) {
    // The images are loaded before any layout fetches them through frmIMAGE::get.
    frmIMAGE::load();
    if (RefusePrintWhileJobRuns())
        return;
    // Also the title of a page the table may run onto.
    PrintJob* started =
        StartReportWithHeader(QStringLiteral("Bowler's Card Information - ") + AppState.shopName);
    if (!started)
        return;
    PrintJob& job = *started;
    PrintCardLayout(job, bowlerId, cardNumber, 750, true, HeadingMode::Names);
    // A list that is empty or only blanks prints no table.
    if (TrimmedLength(conversionList) > 0)
        PrintConversionTable(job, conversionList, 7000);
    EndReport();
}

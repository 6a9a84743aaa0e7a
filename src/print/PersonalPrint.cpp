/*
 * Draws one bowler's personal block onto a running PrintJob. The left column holds name, dates,
 * address, phones, email and note. The right column holds the bowling style. PersonalValues reads
 * the bowler's row once, or on blank forms answers from a fixed table of underscore lines.
 * Captions of a row share a top y saved before drawing, and values go at job.lineY. After the note
 * and its rule, lineY is set back to y + 300 so the style lines start beside the first rows.
 */
#include "print/PersonalPrint.h"

#include "core/ValueHelpers.h"
#include "records/BowlerRecord.h"
#include "records/CardRecord.h"

#include <QHash>
#include <QSqlRecord>

namespace {
QString underscores(int n) {
    return QString(n, QLatin1Char('_'));
}

// The blank form's lines in place of the values.
const QHash<QString, QString>& blankValues() {
    // Lengths are the characters a blank form leaves for writing by hand; the state line starts
    // with a space.
    static const QHash<QString, QString> values = {
        {QStringLiteral("BP_PDATE"), underscores(10)},
        {QStringLiteral("BP_PADDR1"), underscores(36)},
        {QStringLiteral("BP_PADDR2"), underscores(36)},
        {QStringLiteral("BP_PCITY"), underscores(19)},
        {QStringLiteral("BP_PSTATE"), QStringLiteral(" ") + underscores(5)},
        {QStringLiteral("BP_PZCODE"), underscores(7)},
        {QStringLiteral("BP_PTNUM1"), underscores(14)},
        {QStringLiteral("BP_PTNUM2"), underscores(14)},
        {QStringLiteral("BP_PEMAILNO"), underscores(36)},
        {QStringLiteral("BP_PNOTE"), underscores(67)},
        {QStringLiteral("BP_CHAND"), underscores(13)},
        {QStringLiteral("BP_CAVERG"), underscores(5)},
        {QStringLiteral("BP_CROLL"), underscores(14)},
        {QStringLiteral("BP_CSTYLE"), underscores(14)},
        {QStringLiteral("BP_CSPEED"), underscores(14)},
        {QStringLiteral("BP_CGRIPTY"), underscores(14)},
        {QStringLiteral("BP_CWEIGHT"), underscores(5)},
    };
    return values;
}

// One bowler's row; a missing value reads as empty text.
class PersonalValues {
public:
    QString text(const char* column) const {
        const QString name = QString::fromLatin1(column);
        // On blank forms a column not in the table, such as BP_PLNAME, gives an empty string from
        // QHash::value.
        if (m_blank)
            return blankValues().value(name);
        return NullToEmpty(m_row.value(name)).toString();
    }
    // Dates are taken raw because they are converted with StoredCardDate, not read as text.
    QVariant raw(const char* column) const { return m_row.value(QString::fromLatin1(column)); }
    // A blank form succeeds without reading the database; otherwise false when ReadBowlerRow finds
    // no row, and the layout draws nothing.
    bool read(int32_t bowlerId, bool blank) {
        m_blank = blank;
        return m_blank || ReadBowlerRow(bowlerId, m_row);
    }
    bool blank() const { return m_blank; }

private:
    QSqlRecord m_row;
    bool m_blank = false;
};

void caption(PrintJob& job, const QString& text, int x, int y) {
    job.text(text, x, y, 10, QStringLiteral("BSU"));
}

// `next`: x of the next item on the value's line; 0 for the drawable edge.
void valueLine(PrintJob& job, const QString& text, int x, int next = 0) {
    // The room is the space up to the next item less the gap, e.g. x 500 and next 3900 leave 3400
    // - kPrintGap; 0 passes no room limit.
    job.text(text, x, job.lineY, 10, QStringLiteral("BS"), next > 0 ? next - x - kPrintGap : 0);
}

void emptyLine(PrintJob& job) {
    // A single space at the left margin stands as the empty line between rows.
    job.text(QStringLiteral(" "), 500, job.lineY, 10, QStringLiteral("BS"));
}

// The bowling-style column on the right, beside the first rows.
constexpr int kStyleX = 7600;

// A date that StoredCardDate can read prints short; anything else prints as its stored text, or
// empty when null.
QString dateText(const QVariant& stored) {
    const QDate date = StoredCardDate(stored);
    if (date.isValid())
        return ShortDateText(date);
    return NullToEmpty(stored).toString();
}
} // namespace

void PrintPersonalLayout(PrintJob& job, int32_t bowlerId, int y) {
    PersonalValues v;
    if (!v.read(bowlerId, job.blankForm))
        return;
    const bool blank = v.blank();
    QString name;
    QString birth;
    QString nameCaption = QStringLiteral("Bowler's Name");
    QString entered;
    if (blank) {
        // Two 13-underscore lines joined by ", " give room for the last and first names.
        name = underscores(13) + QStringLiteral(", ") + underscores(13);
        birth = underscores(13);
        entered = v.text("BP_PDATE");
    } else {
        // The identifier goes into the caption only when a real row was read.
        nameCaption += QStringLiteral(" (#") + v.text("BP_PIDNUM") + QLatin1Char(')');
        name = ToTitleCase(v.text("BP_PLNAME") + QStringLiteral(", ") + v.text("BP_PFNAME"));
        const QDate born = StoredCardDate(v.raw("BP_PDOB"));
        // A valid birth date prints as its short date, " - ", the age and "yrs", e.g. "... -
        // 42yrs"; an invalid one leaves the field empty.
        if (born.isValid())
            birth = ShortDateText(born) + QStringLiteral(" - ") +
                    QString::number(AgeInYears(born)) + QStringLiteral("yrs");
        entered = dateText(v.raw("BP_PDATE"));
    }

    // Captions of a row start at its top; each value stands below its caption.
    int top = y;
    caption(job, nameCaption, 500, top);
    valueLine(job, name, 500, 3900);
    caption(job, QStringLiteral("Date Entered"), 3900, top);
    valueLine(job, entered, 3900, 5650);
    caption(job, QStringLiteral("DOB"), 5650, top);
    valueLine(job, birth, 5650, kStyleX);
    emptyLine(job);

    caption(job, QStringLiteral("Address"), 500, job.lineY);
    valueLine(job, v.text("BP_PADDR1") + QLatin1Char(' '), 500, kStyleX);
    valueLine(job, v.text("BP_PADDR2") + QLatin1Char(' '), 500, kStyleX);
    emptyLine(job);

    top = job.lineY;
    caption(job, QStringLiteral("City"), 500, top);
    valueLine(job, v.text("BP_PCITY") + QLatin1Char(' '), 500, 3200);
    caption(job, QStringLiteral("State"), 3300, top);
    // The state value starts at 3200, left of its caption at 3300, and has room up to 4000.
    valueLine(job, v.text("BP_PSTATE"), 3200, 4000);
    caption(job, QStringLiteral("Zip"), 4100, top);
    valueLine(job, ShortZip(v.text("BP_PZCODE")), 4000, kStyleX);
    emptyLine(job);

    top = job.lineY;
    caption(job, QStringLiteral("Phone#"), 500, top);
    valueLine(job, v.text("BP_PTNUM1") + QLatin1Char(' '), 500, 2500);
    caption(job, QStringLiteral("Business #"), 2500, top);
    valueLine(job, v.text("BP_PTNUM2"), 2500, 4500);
    caption(job, QStringLiteral("Email Address "), 4500, top);
    valueLine(job, v.text("BP_PEMAILNO") + QLatin1Char(' '), 4500);
    emptyLine(job);

    caption(job, QStringLiteral("Note"), 500, job.lineY);
    valueLine(job, v.text("BP_PNOTE") + QLatin1Char(' '), 500);
    // The rule runs from 500 to 11000, 300 below the note line, and closes the left column.
    job.rule(500, 11000, job.lineY + 300, 2);

    struct StyleLine {
        const char* caption;
        const char* column;
    };
    static const StyleLine kStyle[] = {
        {"Bowler's Hand: ", "BP_CHAND"}, {"Bowlers Average: ", "BP_CAVERG"},
        {"Ball Roll: ", "BP_CROLL"},     {"Bowler's Style: ", "BP_CSTYLE"},
        {"Ball Speed: ", "BP_CSPEED"},   {"Bowler's Grip Type: ", "BP_CGRIPTY"},
        {"Ball Weight: ", "BP_CWEIGHT"},
    };
    // The style column is drawn last and rewinds lineY to one line below the top. Each line is its
    // caption and value at kStyleX, with no room limit.
    job.lineY = y + 300;
    for (const StyleLine& s : kStyle)
        valueLine(job, QString::fromLatin1(s.caption) + v.text(s.column), kStyleX);
}

#include "reports/Reports.h"

#include "core/AppState.h"
#include "core/ValueHelpers.h"
#include "data/DataConnection.h"
#include "print/PrintEngine.h"
#include "records/BowlerRecord.h"
#include "records/CardRecord.h"
#include "reports/LabelSheets.h"

#include <QVariant>
#include <algorithm>

namespace {
struct Column {
    char code;
    const char* heading;
    int width;
};

// Left to right; an unchosen column takes no room.
const Column kColumns[] = {
    {'N', "Name", 2000},          {'P', "Phone #", 1600},
    {'V', "Average", 1100},       {'G', "Age", 700},
    {'D', "DOB", 1300},           {'T', "Date Entered", 1500},
    {'E', "Email Address", 4000},
};

bool chosen(const QString& codes, char code) {
    return codes.contains(QLatin1Char(code));
}

QString textOf(const QVariant& v) {
    return NullToEmpty(v).toString();
}

QVariant value(DataConnection& rows, const char* column) {
    return rows.value(QString::fromLatin1(column));
}

// A stored date in the short form; a stored text that is no date as it is.
QVariant dateValue(const QVariant& stored) {
    if (stored.isNull())
        return {};
    const QDate date = StoredCardDate(stored);
    return date.isValid() ? ShortDateText(date) : stored.toString();
}

QVariant columnValue(DataConnection& rows, char code) {
    switch (code) {
    case 'N':
        return ToTitleCase(textOf(value(rows, "BP_PLNAME")) + QStringLiteral(", ") +
                           textOf(value(rows, "BP_PFNAME")));
    case 'P':
        return value(rows, "BP_PTNUM1");
    case 'V':
        return value(rows, "BP_CAVERG");
    case 'G': {
        // Empty, never the previous row's age, without a usable date of birth.
        const QDate born = StoredCardDate(value(rows, "BP_PDOB"));
        return born.isValid() ? QString::number(AgeInYears(born)) : QString();
    }
    case 'D':
        return dateValue(value(rows, "BP_PDOB"));
    case 'T':
        return dateValue(value(rows, "BP_PDATE"));
    case 'E':
        return value(rows, "BP_PEMAILNO");
    }
    return {};
}

QString cityLine(const QVariant& city, const QVariant& state, const QVariant& zip) {
    return ToTitleCase(textOf(city)) + QStringLiteral(", ") + textOf(state) + QLatin1Char(' ') +
           ShortZip(textOf(zip));
}

QString cityLine(DataConnection& rows) {
    return cityLine(value(rows, "BP_PCITY"), value(rows, "BP_PSTATE"), value(rows, "BP_PZCODE"));
}

bool blankValue(DataConnection& rows, const char* column) {
    return TrimmedLength(textOf(value(rows, column))) == 0;
}

void endLine(PrintJob& job) {
    job.text(QString(), 100, job.lineY, 9, QString());
}

void headingsIfDue(PrintJob& job, const QString& codes) {
    if (job.headingsDue)
        PrintColumnHeadings(job, codes);
}

// Each chosen column with its x and the room up to the next chosen column;
// the last one reaches the page's drawable edge (room 0).
struct Placed {
    const Column* column;
    int x;
    int room;
};
QList<Placed> placedColumns(const QString& codes) {
    QList<Placed> placed;
    int x = 300;
    for (const Column& c : kColumns) {
        if (!chosen(codes, c.code))
            continue;
        if (!placed.isEmpty())
            placed.last().room = c.width > 0 ? x - placed.last().x - kPrintGap : 0;
        placed.append({&c, x, 0});
        x += c.width;
    }
    return placed;
}
} // namespace

void PrintColumnHeadings(PrintJob& job, const QString& codes) {
    job.headingsDue = false;
    for (const Placed& p : placedColumns(codes)) {
        QString heading = QString::fromLatin1(p.column->heading);
        if (p.column->code == 'N' && chosen(codes, 'A'))
            heading += QStringLiteral("/Address");
        job.text(heading, p.x, job.lineY, 9, QStringLiteral("BU;"), p.room);
    }
    endLine(job);
}

void PrintBowlerListing(const BowlerCriteria& criteria, const QString& codes) {
    // A job waiting in its preview still walks the selection's rows.
    BowlerSelection selection;
    if (RefusePrintWhileJobRuns() || selection.build(criteria) == kNoRecords)
        return;
    PrintJob* started =
        StartReportWithHeader(QStringLiteral("Basic Bowler Listing - ") + AppState.shopName);
    if (!started)
        return;
    PrintJob& job = *started;
    DataConnection& rows = selection.rows();
    for (; !rows.isEOF() && !job.aborted; rows.moveNext()) {
        headingsIfDue(job, codes);
        for (const Placed& p : placedColumns(codes)) {
            const QVariant v = columnValue(rows, p.column->code);
            if (!v.isNull())
                job.text(v.toString(), p.x, job.lineY, 9, QStringLiteral("B;"), p.room);
        }
        if (chosen(codes, 'A')) {
            endLine(job);
            // An address line without a value takes no line.
            const QString lines[] = {
                blankValue(rows, "BP_PADDR1") ? QString()
                                              : ToTitleCase(textOf(value(rows, "BP_PADDR1"))),
                blankValue(rows, "BP_PADDR2") ? QString()
                                              : ToTitleCase(textOf(value(rows, "BP_PADDR2"))),
                blankValue(rows, "BP_PCITY") && blankValue(rows, "BP_PSTATE") &&
                        blankValue(rows, "BP_PZCODE")
                    ? QString()
                    : cityLine(rows),
            };
            for (const QString& line : lines) {
                if (line.isEmpty())
                    continue;
                headingsIfDue(job, codes);
                job.text(line, 500, job.lineY, 9, QStringLiteral("B"));
            }
            headingsIfDue(job, codes);
        }
        endLine(job);
    }
    EndReport();
}

namespace {
// Only what a label shows is read.
const QStringList kLabelColumns = {"BP_PLNAME", "BP_PFNAME", "BP_PADDR1", "BP_PADDR2",
                                   "BP_PCITY",  "BP_PSTATE", "BP_PZCODE"};

// A label's address block: the name, the first address line, the second one
// when there is one, and the city line.
class LabelLines {
public:
    explicit LabelLines(DataConnection& rows) : m_rows(rows) {
        // The columns by their places, looked up once for all the labels.
        const auto at = [&rows](const char* column) {
            return rows.columnIndex(QString::fromLatin1(column));
        };
        m_last = at("BP_PLNAME");
        m_first = at("BP_PFNAME");
        m_addr1 = at("BP_PADDR1");
        m_addr2 = at("BP_PADDR2");
        m_city = at("BP_PCITY");
        m_state = at("BP_PSTATE");
        m_zip = at("BP_PZCODE");
    }
    QStringList current() const {
        QStringList lines;
        lines << ToTitleCase(textOf(m_rows.value(m_last)) + QStringLiteral(", ") +
                             textOf(m_rows.value(m_first)));
        lines << ToTitleCase(textOf(m_rows.value(m_addr1))) + QLatin1Char(' ');
        const QString addr2 = textOf(m_rows.value(m_addr2));
        if (TrimmedLength(addr2) != 0)
            lines << ToTitleCase(addr2);
        lines << cityLine(m_rows.value(m_city), m_rows.value(m_state), m_rows.value(m_zip)) +
                     QLatin1Char(' ');
        return lines;
    }

private:
    DataConnection& m_rows;
    int m_last = -1, m_first = -1, m_addr1 = -1, m_addr2 = -1, m_city = -1, m_state = -1,
        m_zip = -1;
};
} // namespace

void PrintMailingLabels(const BowlerCriteria& criteria, int columns) {
    static const int kX[3][3] = {{5000, 0, 0}, {500, 6200, 0}, {500, 4200, 8400}};
    if (columns < 1 || columns > 3)
        return;
    BowlerSelection selection;
    if (RefusePrintWhileJobRuns() || selection.build(criteria, kLabelColumns) == kNoRecords)
        return;
    PrintJob* started = StartReport(QString());
    if (!started)
        return;
    PrintJob& job = *started;
    const int top = 750;
    job.lineY = top;
    int position = 0;
    int onSheet = 0;
    int rowTop = top;
    const QString bold = QStringLiteral("BS");
    DataConnection& rows = selection.rows();
    const LabelLines label(rows);
    for (; !rows.isEOF() && !job.aborted; rows.moveNext()) {
        // A new sheet only for a label that needs one, laid out like the first.
        if (onSheet == 10 * columns) {
            onSheet = 0;
            job.plainPage();
            if (job.aborted)
                break;
            job.lineY = top;
        }
        ++position;
        ++onSheet;
        if (position == 1)
            rowTop = job.lineY;
        else
            job.lineY = rowTop;
        const int x = kX[columns - 1][position - 1];
        // A label's lines keep clear of the next label in the row.
        const int room = position < columns ? kX[columns - 1][position] - x - kPrintGap : 0;
        const QStringList lines = label.current();
        for (const QString& line : lines)
            job.text(line, x, job.lineY, 10, bold, room);
        // Every label six lines high.
        for (qsizetype i = 6 - lines.size(); i > 0; --i)
            job.text(QString(), x, job.lineY, 10, QStringLiteral("S"));
        if (position == columns) {
            position = 0;
            job.lineY += 62;
        }
    }
    EndReport();
}

void PrintLabelSheet(const BowlerCriteria& criteria, const LabelSheet& sheet, int startAt,
                     const QPointF& offset) {
    if (sheet.continuous() || sheet.perSheet() <= 0)
        return;
    BowlerSelection selection;
    if (RefusePrintWhileJobRuns() || selection.build(criteria, kLabelColumns) == kNoRecords)
        return;
    PrintJob* started = StartReport(QString(), QPageSize(sheet.paper));
    if (!started)
        return;
    PrintJob& job = *started;
    // The sheet is measured from the paper's corner, the job draws from the
    // drawable area's.
    const QPointF origin = job.surface() ? job.surface()->paperOrigin() : QPointF();
    const int labelWidth = sheet.twips(sheet.width);
    const int labelHeight = sheet.twips(sheet.height);
    const int room = labelWidth - kLabelInsetLeft - kLabelInsetRight;
    const QString bold = QStringLiteral("BS");
    DataConnection& rows = selection.rows();
    const LabelLines label(rows);
    // The first labels of a partly used sheet stay empty.
    int position = std::clamp(startAt, 1, sheet.perSheet()) - 1;
    for (; !rows.isEOF() && !job.aborted; rows.moveNext()) {
        if (position == sheet.perSheet()) {
            position = 0;
            job.plainPage();
            if (job.aborted)
                break;
        }
        const int row = position / sheet.columns;
        const int column = position % sheet.columns;
        ++position;
        // Each edge from the sheet's own measurements, rounded once: the
        // last label is as exact as the first.
        const int left =
            sheet.twips(sheet.left + column * sheet.pitchAcross + offset.x()) - qRound(origin.x());
        const int top =
            sheet.twips(sheet.top + row * sheet.pitchDown + offset.y()) - qRound(origin.y());
        const QStringList lines = label.current();
        // The block centred in the label, smaller when it is too high for it.
        int size = 10;
        while (size > kSmallestPrintSize &&
               lines.size() * PrintLineHeight({.size = size, .bold = true}) > labelHeight)
            --size;
        const int lineHeight = PrintLineHeight({.size = size, .bold = true});
        job.lineY = top + (labelHeight - int(lines.size()) * lineHeight) / 2;
        for (const QString& line : lines)
            job.text(line, left + kLabelInsetLeft, job.lineY, size, bold, room);
    }
    EndReport();
}

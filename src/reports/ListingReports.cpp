#include "reports/Reports.h"

#include "core/AppState.h"
#include "core/ValueHelpers.h"
#include "data/DataConnection.h"
#include "print/PrintEngine.h"
#include "records/BowlerRecord.h"
#include "records/CardRecord.h"

#include <QVariant>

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

void PrintMailingLabels(const BowlerCriteria& criteria, int columns) {
    static const int kX[3][3] = {{5000, 0, 0}, {500, 6200, 0}, {500, 4200, 8400}};
    if (columns < 1 || columns > 3)
        return;
    BowlerSelection selection;
    // Only what a label shows is read.
    const QStringList read = {"BP_PLNAME", "BP_PFNAME", "BP_PADDR1", "BP_PADDR2",
                              "BP_PCITY",  "BP_PSTATE", "BP_PZCODE"};
    if (RefusePrintWhileJobRuns() || selection.build(criteria, read) == kNoRecords)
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
    // The columns by their places, looked up once for all the labels.
    const auto at = [&rows](const char* column) {
        return rows.columnIndex(QString::fromLatin1(column));
    };
    const int last = at("BP_PLNAME"), first = at("BP_PFNAME"), addr1 = at("BP_PADDR1"),
              addr2Column = at("BP_PADDR2"), city = at("BP_PCITY"), state = at("BP_PSTATE"),
              zip = at("BP_PZCODE");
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
        const auto labelLine = [&](const QString& text) {
            job.text(text, x, job.lineY, 10, bold, room);
        };
        labelLine(ToTitleCase(textOf(rows.value(last)) + QStringLiteral(", ") +
                              textOf(rows.value(first))));
        labelLine(ToTitleCase(textOf(rows.value(addr1))) + QLatin1Char(' '));
        const QString addr2 = textOf(rows.value(addr2Column));
        const bool second = TrimmedLength(addr2) != 0;
        if (second)
            labelLine(ToTitleCase(addr2));
        labelLine(cityLine(rows.value(city), rows.value(state), rows.value(zip)) +
                  QLatin1Char(' '));
        // Every label six lines high.
        for (int i = second ? 2 : 3; i > 0; --i)
            job.text(QString(), x, job.lineY, 10, QStringLiteral("S"));
        if (position == columns) {
            position = 0;
            job.lineY += 62;
        }
    }
    EndReport();
}

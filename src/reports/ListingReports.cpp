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

QVariant value(const char* column) {
    return SelectionRows().value(QString::fromLatin1(column));
}

// A stored date in the short form; a stored text that is no date as it is.
QVariant dateValue(const QVariant& stored) {
    if (stored.isNull())
        return {};
    const QDate date = StoredCardDate(stored);
    return date.isValid() ? ShortDateText(date) : stored.toString();
}

QVariant columnValue(char code) {
    switch (code) {
    case 'N':
        return ToTitleCase(textOf(value("BP_PLNAME")) + QStringLiteral(", ") +
                           textOf(value("BP_PFNAME")));
    case 'P':
        return value("BP_PTNUM1");
    case 'V':
        return value("BP_CAVERG");
    case 'G': {
        // Empty, never the previous row's age, without a usable date of birth.
        const QDate born = StoredCardDate(value("BP_PDOB"));
        return born.isValid() ? QString::number(AgeInYears(born)) : QString();
    }
    case 'D':
        return dateValue(value("BP_PDOB"));
    case 'T':
        return dateValue(value("BP_PDATE"));
    case 'E':
        return value("BP_PEMAILNO");
    }
    return {};
}

QString cityLine() {
    return ToTitleCase(textOf(value("BP_PCITY"))) + QStringLiteral(", ") +
           textOf(value("BP_PSTATE")) + QLatin1Char(' ') + ShortZip(textOf(value("BP_PZCODE")));
}

bool blankValue(const char* column) {
    return TrimmedLength(textOf(value(column))) == 0;
}

void endLine() {
    PrintText(QString(), 100, AppState.printLineY, 9, QString());
}

void headingsIfDue(const QString& codes) {
    if (AppState.headingsDue)
        PrintColumnHeadings(codes);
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

void PrintColumnHeadings(const QString& codes) {
    AppState.headingsDue = false;
    for (const Placed& p : placedColumns(codes)) {
        QString heading = QString::fromLatin1(p.column->heading);
        if (p.column->code == 'N' && chosen(codes, 'A'))
            heading += QStringLiteral("/Address");
        PrintText(heading, p.x, AppState.printLineY, 9, QStringLiteral("BU;"), p.room);
    }
    endLine();
}

void PrintBowlerListing(const BowlerCriteria& criteria, const QString& codes) {
    // A job waiting in its preview still walks the selection's rows.
    if (RefusePrintWhileJobRuns() || BuildBowlerSelection(criteria) == kNoRecords)
        return;
    AppState.reportTitle = QStringLiteral("Basic Bowler Listing - ") + AppState.shopName;
    if (!StartReport())
        return;
    PrintPageHeader(AppState.reportTitle, QString(), QString(), false);
    DataConnection& rows = SelectionRows();
    for (; !rows.isEOF() && !AppState.printAborted; rows.moveNext()) {
        headingsIfDue(codes);
        for (const Placed& p : placedColumns(codes)) {
            const QVariant v = columnValue(p.column->code);
            if (!v.isNull())
                PrintText(v.toString(), p.x, AppState.printLineY, 9, QStringLiteral("B;"), p.room);
        }
        if (chosen(codes, 'A')) {
            endLine();
            // An address line without a value takes no line.
            const QString lines[] = {
                blankValue("BP_PADDR1") ? QString() : ToTitleCase(textOf(value("BP_PADDR1"))),
                blankValue("BP_PADDR2") ? QString() : ToTitleCase(textOf(value("BP_PADDR2"))),
                blankValue("BP_PCITY") && blankValue("BP_PSTATE") && blankValue("BP_PZCODE")
                    ? QString()
                    : cityLine(),
            };
            for (const QString& line : lines) {
                if (line.isEmpty())
                    continue;
                headingsIfDue(codes);
                PrintText(line, 500, AppState.printLineY, 9, QStringLiteral("B"));
            }
            headingsIfDue(codes);
        }
        endLine();
    }
    EndReport();
}

void PrintMailingLabels(const BowlerCriteria& criteria, int columns) {
    static const int kX[3][3] = {{5000, 0, 0}, {500, 6200, 0}, {500, 4200, 8400}};
    if (columns < 1 || columns > 3)
        return;
    if (RefusePrintWhileJobRuns() || BuildBowlerSelection(criteria) == kNoRecords)
        return;
    AppState.reportTitle.clear();
    if (!StartReport())
        return;
    const int top = 750;
    AppState.printLineY = top;
    int position = 0;
    int onSheet = 0;
    int rowTop = top;
    const QString bold = QStringLiteral("BS");
    DataConnection& rows = SelectionRows();
    for (; !rows.isEOF() && !AppState.printAborted; rows.moveNext()) {
        // A new sheet only for a label that needs one, laid out like the first.
        if (onSheet == 10 * columns) {
            onSheet = 0;
            StartPlainPage();
            if (AppState.printAborted)
                break;
            AppState.printLineY = top;
        }
        ++position;
        ++onSheet;
        if (position == 1)
            rowTop = AppState.printLineY;
        else
            AppState.printLineY = rowTop;
        const int x = kX[columns - 1][position - 1];
        // A label's lines keep clear of the next label in the row.
        const int room = position < columns ? kX[columns - 1][position] - x - kPrintGap : 0;
        const auto labelLine = [&](const QString& text) {
            PrintText(text, x, AppState.printLineY, 10, bold, room);
        };
        labelLine(ToTitleCase(textOf(value("BP_PLNAME")) + QStringLiteral(", ") +
                              textOf(value("BP_PFNAME"))));
        labelLine(ToTitleCase(textOf(value("BP_PADDR1"))) + QLatin1Char(' '));
        const bool second = !blankValue("BP_PADDR2");
        if (second)
            labelLine(ToTitleCase(textOf(value("BP_PADDR2"))));
        labelLine(cityLine() + QLatin1Char(' '));
        // Every label six lines high.
        for (int i = second ? 2 : 3; i > 0; --i)
            PrintText(QString(), x, AppState.printLineY, 10, QStringLiteral("S"));
        if (position == columns) {
            position = 0;
            AppState.printLineY += 62;
        }
    }
    EndReport();
}

/*
 * Maps each BPHAND card column to its screen control and value kind, and sends every card read,
 * number, save and delete through one NumberedRows set up for BPHAND on the Data1 connection.
 * rowValues turns a DrillCard into the column values that both the fit check and the save take, so
 * the two always see the same values. The bowler header is read separately from BPBOWLER. The date
 * helpers convert between typed month-first text, stored values and the "M/D/YYYY" display form.
 */
#include "records/CardRecord.h"

#include "core/Clock.h"
#include "data/DataConnections.h"
#include "data/Schema.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>

namespace {
// The control name is "chk" plus the column, so flag("BP_HGRIP") gives {"BP_HGRIP", "chkBP_HGRIP",
// Flag}.
CardColumn flag(const char* column) {
    return {QString::fromLatin1(column), QStringLiteral("chk") + QLatin1String(column),
            CardValueKind::Flag};
}
// Same as flag but with the "txt" prefix and the Text kind.
CardColumn text(const char* column) {
    return {QString::fromLatin1(column), QStringLiteral("txt") + QLatin1String(column),
            CardValueKind::Text};
}

// The list order is the order loading copies values onto the screen and the order misfits reports
// columns in. Hand, grip type and date are written out in full because their control name or kind
// does not follow the chk/txt pattern.
QList<CardColumn> buildColumns() {
    QList<CardColumn> c = {
        flag("BP_HGRIP"),   text("BP_HGRIPN"),  flag("BP_HINSERT"), text("BP_HBRIDGE"),
        text("BP_HOFFSET"), text("BP_HCLT"),    text("BP_HPAP"),    text("BP_HPAPUP"),
        text("BP_HPAPDN"),  text("BP_HTSIZE"),  text("BP_HTRIGHT"), text("BP_HTLEFT"),
        text("BP_HTREV"),   text("BP_HTFOR"),   text("BP_HOVALR1"), text("BP_HOVALR2"),
        text("BP_HOVALL1"), text("BP_HOVALL2"), text("BP_HOVALA"),  text("BP_HMILL"),
    };
    c.append({QStringLiteral("BP_HHAND"), QStringLiteral("lblBP_HHAND"), CardValueKind::Hand});
    c += {
        text("BP_HMFSIZE"), text("BP_HMFLEFT"), text("BP_HMFRIGH"), text("BP_HMFREV"),
        text("BP_HMFFOR"),  text("BP_HRFSIZE"), text("BP_HRFLEFT"), text("BP_HRFRIGH"),
        text("BP_HRFREV"),  text("BP_HRFFOR"),  text("BP_HSPANR"),  text("BP_HSPANL"),
    };
    c.append(
        {QStringLiteral("BP_HGRIPTY"), QStringLiteral("lblBP_HGRIPTY"), CardValueKind::GripType});
    c += {
        text("BP_HNICKN"),  text("BP_HPRO"),    flag("BP_HINDEX"),  text("BP_HINDXSZ"),
        text("BP_HINDXFH"), text("BP_HINDXTH"), flag("BP_HPINKY"),  text("BP_HPNKYSZ"),
        text("BP_HPNKYFH"), text("BP_HPNKYTH"), flag("BP_HNOTHMB"),
    };
    c.append({QStringLiteral("BP_HDATE"), QStringLiteral("txtBP_HDATE"), CardValueKind::Date});
    c += {
        flag("BP_HBEVEL"), text("BP_HNOTE"), flag("BP_HFOVAL"), text("BP_HMFCT"),  text("BP_HMFEM"),
        text("BP_HRFCT"),  text("BP_HRFEM"), flag("BP_HSLUG"),  flag("BP_HFGRIP"),
    };
    return c;
}

// These BPBOWLER columns are copied into CardBowler; any of them that is null is left out of the
// map.
const QStringList kBowlerColumns = {"BP_CHAND",  "BP_CGRIPTY", "BP_CAVERG",
                                    "BP_CROLL",  "BP_CSPEED",  "BP_CWEIGHT",
                                    "BP_CSTYLE", "BP_PLNAME",  "BP_PFNAME"};

// Every query in this file runs on this one Data1 connection, and each setRecordSource call
// replaces the previous source.
DataConnection& data() {
    return DataConnections::instance().Data1;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Built on the first call. The fields are, in order: table, bowler column, number column, highest
// number allowed, the message when no number is left, and the message when the row changed
// elsewhere.
const NumberedRows& cards() {
    // Card numbers are 16-bit in the table.
    static const NumberedRows rows({QStringLiteral("BPHAND"), QStringLiteral("BP_HIDNUM"),
                                    QStringLiteral("BP_HCARD"), 32767,
                                    QStringLiteral("No card number is left for this bowler."),
                                    QStringLiteral("The card was changed at another station.")});
    return rows;
}

// The value written for a column.
QVariant storedValue(const CardColumn& c, const DrillCard& card) {
    const QString v = card.value(c.column);
    switch (c.kind) {
    case CardValueKind::Flag:
        return CardFlagValue(CardFlagSet(v));
    case CardValueKind::Date:
        return CardDateValue(v);
    case CardValueKind::Text:
    case CardValueKind::Hand:
    case CardValueKind::GripType:
        break;
    }
    return v;
}

// Gives one value per CardColumns entry, in that order. The date mark is set only for the Date
// kind, which lets misfits treat text in that column as a date that could not be read.
QList<ColumnValue> rowValues(const DrillCard& card) {
    QList<ColumnValue> values;
    for (const CardColumn& c : CardColumns())
        values.append({c.column, storedValue(c, card), c.kind == CardValueKind::Date});
    return values;
}

const TableDescriptor* handTable() {
    return tableDescriptor(QStringLiteral("BPHAND"));
}

// Worked example: 29 gives 2029, and 30 gives 1930.
int twoDigitYear(int yy) {
    // The same window the desktop has always used for two-digit years.
    return yy < 30 ? 2000 + yy : 1900 + yy;
}
} // namespace

// The list is static, so the pointers that CardColumnFor returns stay valid for the life of the
// program.
const QList<CardColumn>& CardColumns() {
    static const QList<CardColumn> columns = buildColumns();
    return columns;
}

// A linear search that matches either the column name or the control name, and returns the first
// entry that matches.
const CardColumn* CardColumnFor(const QString& columnOrControl) {
    for (const CardColumn& c : CardColumns())
        if (c.column == columnOrControl || c.control == columnOrControl)
            return &c;
    return nullptr;
}

// On Failed the error is set and `bowler` is left as it was; NotFound also leaves it as it was.
// Only on Found are the old values cleared and the current row's non-null columns copied in.
RecordLookup ReadCardBowler(int32_t bowlerId, CardBowler& bowler, QString* error) {
    DataConnection& d = data();
    d.setRecordSource(QStringLiteral("SELECT * FROM BPBOWLER WHERE BP_PIDNUM = ?"), {bowlerId});
    if (!d.refresh()) {
        setError(error, d.lastError());
        return RecordLookup::Failed;
    }
    if (!d.hasRecords())
        return RecordLookup::NotFound;
    bowler.values.clear();
    const QSqlRecord row = d.record(); // one copy of the row, not one per column
    for (const QString& column : kBowlerColumns) {
        const QVariant v = RowValue(row, column);
        if (!v.isNull())
            bowler.values.insert(column, v.toString());
    }
    return RecordLookup::Found;
}

RecordLookup ReadDrillCard(int32_t bowlerId, int cardNumber, DrillCard& card, QString* error) {
    return cards().read(bowlerId, cardNumber, CardColumns(), CardValueKind::Date, card, error);
}

// Runs outside any transaction, so the number is only a preview. Adding a card asks for a number
// again inside its own write, and another station's save in between can move it on.
int NextCardNumber(int32_t bowlerId, QString* error) {
    return cards().next(bowlerId, error);
}

bool CardNumbers(int32_t bowlerId, QList<int>& numbers, QString* error) {
    DataConnection& d = data();
    d.setRecordSource(
        QStringLiteral("SELECT BP_HCARD FROM BPHAND WHERE BP_HIDNUM = ? ORDER BY BP_HCARD"),
        {bowlerId});
    // The list is cleared before the query runs, so a failure leaves it empty rather than stale.
    numbers.clear();
    if (!d.refresh()) {
        setError(error, d.lastError());
        return false;
    }
    for (d.moveFirst(); !d.isEOF(); d.moveNext()) {
        const QVariant v = d.value(QStringLiteral("BP_HCARD"));
        // A null card number is skipped, so the list can be shorter than the row count.
        if (!v.isNull())
            numbers.append(v.toInt());
    }
    return true;
}

QStringList CardColumnsThatDoNotFit(const DrillCard& card) {
    return cards().misfits(rowValues(card));
}

// Only Save asks for a rewrite; SaveNew always adds a new card under a fresh number.
int SaveDrillCard(const DrillCard& card, CardSaveMode mode, QString* error, SaveGuard* guard) {
    return cards().save(card.bowlerId, card.number, mode == CardSaveMode::Save, rowValues(card),
                        error, guard);
}

// The ball query binds the bowler and then the card number, the same order that remove supplies
// them in.
CardDeletion DeleteDrillCard(int32_t bowlerId, int cardNumber, QString* error) {
    // A ball drilled with the card keeps it.
    switch (cards().remove(
        bowlerId, cardNumber,
        QStringLiteral("SELECT * FROM BPBALL WHERE BP_BIDNUM = ? AND BP_BCARDNO = ?"), error)) {
    case NumberedDeletion::Deleted:
        return CardDeletion::Deleted;
    case NumberedDeletion::Kept:
        return CardDeletion::BallsExist;
    case NumberedDeletion::NotFound:
        return CardDeletion::NotFound;
    // Failed falls through to the return after the switch, together with any value the switch does
    // not name.
    case NumberedDeletion::Failed:
        break;
    }
    return CardDeletion::Failed;
}

// "y", "Y " or a blank all leave the box unchecked.
bool CardFlagSet(const QString& stored) {
    return stored == QLatin1String("Y");
}

QString CardFlagValue(bool checked) {
    return checked ? QStringLiteral("Y") : QStringLiteral("N");
}

QDate ReadCardDate(const QString& text) {
    static const QRegularExpression monthFirst(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})(?:\\2(\\d{4}|\\d{2}))?$"));
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})([/.-])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString t = text.trimmed();
    // The year-first form is tried first. A 4-digit leading group can never match month-first,
    // because that form allows at most 2 digits before the first separator.
    if (const auto m = yearFirst.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // The backreference \2 makes every separator equal the first one, so "3/5-07" is not a date
    // but "3-5-07" is.
    const auto m = monthFirst.match(t);
    if (!m.hasMatch())
        return {};
    // With no year group, the year comes from Clock's current date. With two digits it goes
    // through the 1930–2029 window, and with four digits it is taken as written.
    int year = Clock::current().today().year();
    const QString y = m.captured(4);
    if (y.size() == 4)
        year = y.toInt();
    else if (y.size() == 2)
        year = twoDigitYear(y.toInt());
    // An out-of-range month or day, such as 13 or 32, gives an invalid QDate, which callers treat
    // as "no date".
    return QDate(year, m.captured(1).toInt(), m.captured(3).toInt());
}

QString CardDateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("M/d/yyyy")) : QString();
}

// A date or datetime variant converts directly. Anything else is read as ISO text from its first
// 10 characters, so a trailing time part is ignored.
QDate StoredCardDate(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime)
        return stored.toDate();
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

QVariant CardDateValue(const QString& typed) {
    // A typed-null QDate variant, so the column is written with no value rather than with empty
    // text.
    if (typed.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::QDate));
    const QDate d = ReadCardDate(typed);
    return d.isValid() ? QVariant(d) : QVariant(typed);
}

// Without a BPHAND descriptor, or without that column in it, the bowler's grip type is returned
// uncut.
QString CardGripType(const QString& bowlerGripType) {
    const TableDescriptor* table = handTable();
    const ColumnDescriptor* c = table ? table->column(QStringLiteral("BP_HGRIPTY")) : nullptr;
    return c ? bowlerGripType.left(c->size) : bowlerGripType;
}

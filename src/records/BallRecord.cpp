/*
 * Maps a bowler's drilled-ball record to rows of the BPBALL table. BallColumns pairs each column
 * with the control that shows it and the way its value is stored, and storedValue and rowValues
 * turn a DrilledBall into the values that are written. The shared NumberedRows from balls() reads,
 * numbers, saves and deletes rows by bowler id and ball number, and it checks which values do not
 * fit. BallList queries the number, name and date of each ball directly through the Data1
 * connection to build menu entries. The converters at the end fix the stored forms of flags, pin
 * location and the title.
 */
#include "records/BallRecord.h"

#include "data/DataConnections.h"

#include <algorithm>
#include <limits>

namespace {
// Example: text("BP_BNAME") gives column BP_BNAME, shown in control txtBP_BNAME.
BallColumn text(const char* column) {
    return {QString::fromLatin1(column), QStringLiteral("txt") + QLatin1String(column),
            BallValueKind::Text};
}
// Example: flag("BP_BUSED") gives column BP_BUSED, shown in check box chkBP_BUSED.
BallColumn flag(const char* column) {
    return {QString::fromLatin1(column), QStringLiteral("chk") + QLatin1String(column),
            BallValueKind::Flag};
}

// This order is the order of BallColumns, and so the order of the values rowValues writes.
QList<BallColumn> buildColumns() {
    QList<BallColumn> c = {text("BP_BNAME"), text("BP_BWEIGHT"), text("BP_BTOPW")};
    c.append({QStringLiteral("BP_BPINLOC"), QStringLiteral("optBP_BPINLOC"),
              BallValueKind::PinLocation});
    c += {text("BP_BCOLOR"), text("BP_BSURF"), text("BP_BTOP"),    text("BP_BBOTTOM"),
          text("BP_BSIDE"),  text("BP_BNEG"),  text("BP_BFINGER"), text("BP_BTHUMB"),
          text("BP_BCG"),    text("BP_BPIN"),  text("BP_BHOLE"),   text("BP_BDRILL"),
          text("BP_BPRO")};
    c.append({QStringLiteral("BP_BDATE"), QStringLiteral("txtBP_BDATE"), BallValueKind::Date});
    c += {text("BP_BPIND"), text("BP_BPINL"), text("BP_BSERNUM")};
    c.append(
        {QStringLiteral("BP_BCARDNO"), QStringLiteral("lblBP_BCARDNO"), BallValueKind::CardNumber});
    c.append({QStringLiteral("BP_BHAND"), QStringLiteral("lblBP_BHAND"), BallValueKind::Hand});
    c.append(text("BP_BNOTES"));
    c += {flag("BP_BUSED"), flag("BP_BPLTH"), flag("BP_BPLMF"), flag("BP_BPLRF"), flag("BP_BPLWH"),
          flag("BP_BPLIF"), flag("BP_BPLPF"), flag("BP_BPLRS"), flag("BP_BPLDB")};
    return c;
}

// BallList sets the record source of this shared connection, replacing whatever query it held
// before.
DataConnection& data() {
    return DataConnections::instance().Data1;
}

// Callers pass null when they do not want the error text.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Built once on first use and shared by every read, number, save and delete below.
const NumberedRows& balls() {
    // Ball numbers are shown and passed around as int.
    static const NumberedRows rows({QStringLiteral("BPBALL"), QStringLiteral("BP_BIDNUM"),
                                    QStringLiteral("BP_BBALL"), std::numeric_limits<int>::max(),
                                    QStringLiteral("No ball number is left for this bowler."),
                                    QStringLiteral("The ball was changed at another station.")});
    return rows;
}

// The value written for a column.
QVariant storedValue(const BallColumn& c, const DrilledBall& ball) {
    const QString v = ball.value(c.column);
    switch (c.kind) {
    case BallValueKind::Flag:
        return BallFlagValue(BallFlagSet(v));
    case BallValueKind::PinLocation:
        return PinLocationValue(PinLocationIn(v));
    case BallValueKind::Date:
        return CardDateValue(v);
    case BallValueKind::CardNumber:
        // A blank card number is written as a null int, not as empty text; otherwise the trimmed
        // text is written.
        return v.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(v.trimmed());
    case BallValueKind::Text:
    // Text and hand values are written exactly as they are held.
    case BallValueKind::Hand:
        break;
    }
    return v;
}

QList<ColumnValue> rowValues(const DrilledBall& ball) {
    QList<ColumnValue> values;
    for (const BallColumn& c : BallColumns())
        values.append({c.column, storedValue(c, ball), c.kind == BallValueKind::Date});
    return values;
}
} // namespace

const QList<BallColumn>& BallColumns() {
    static const QList<BallColumn> columns = buildColumns();
    return columns;
}

// Matches either name, so "BP_BNAME" and "txtBP_BNAME" give the same entry; the pointer stays
// valid because the list is static.
const BallColumn* BallColumnFor(const QString& columnOrControl) {
    for (const BallColumn& c : BallColumns())
        if (c.column == columnOrControl || c.control == columnOrControl)
            return &c;
    return nullptr;
}

RecordLookup ReadDrilledBall(int32_t bowlerId, int ballNumber, DrilledBall& ball, QString* error) {
    return balls().read(bowlerId, ballNumber, BallColumns(), BallValueKind::Date, ball, error);
}

int NextBallNumber(int32_t bowlerId, QString* error) {
    return balls().next(bowlerId, error);
}

QString BallMenuCaption(const QString& name, const QString& dateText) {
    return name + QStringLiteral(" - ") + dateText;
}

bool BallList(int32_t bowlerId, QList<BallListEntry>& balls, QString* error) {
    DataConnection& d = data();
    d.setRecordSource(QStringLiteral("SELECT BP_BBALL, BP_BNAME, BP_BDATE FROM BPBALL WHERE "
                                     "BP_BIDNUM = ? ORDER BY BP_BBALL"),
                      {bowlerId});
    // Cleared before the query runs, so a failed refresh leaves the list empty.
    balls.clear();
    if (!d.refresh()) {
        setError(error, d.lastError());
        return false;
    }
    for (d.moveFirst(); !d.isEOF(); d.moveNext()) {
        const QVariant number = d.value(QStringLiteral("BP_BBALL"));
        // Rows without a ball number are skipped.
        if (number.isNull())
            continue;
        const QVariant stored = d.value(QStringLiteral("BP_BDATE"));
        const QDate date = StoredCardDate(stored);
        // A stored date that cannot be read is shown as its raw text.
        const QString dateText = date.isValid() ? CardDateText(date) : stored.toString();
        balls.append({number.toInt(),
                      BallMenuCaption(d.value(QStringLiteral("BP_BNAME")).toString(), dateText)});
    }
    return true;
}

QStringList BallColumnsThatDoNotFit(const DrilledBall& ball) {
    return balls().misfits(rowValues(ball));
}

int WriteDrilledBall(const DrilledBall& ball, BallSaveMode mode, QString* error, SaveGuard* guard) {
    // Only BallSaveMode::Save passes true; any other mode passes false.
    return balls().save(ball.bowlerId, ball.number, mode == BallSaveMode::Save, rowValues(ball),
                        error, guard);
}

BallDeletion DeleteDrilledBall(int32_t bowlerId, int ballNumber, QString* error) {
    switch (balls().remove(bowlerId, ballNumber, QString(), error)) {
    case NumberedDeletion::Deleted:
        return BallDeletion::Deleted;
    case NumberedDeletion::NotFound:
        return BallDeletion::NotFound;
    // Kept and Failed both come out as Failed.
    case NumberedDeletion::Kept:
    case NumberedDeletion::Failed:
        break;
    }
    return BallDeletion::Failed;
}

// Only an exact "Y" counts as set; "y", blank or anything else reads as unchecked.
bool BallFlagSet(const QString& stored) {
    return stored == QLatin1String("Y");
}

QString BallFlagValue(bool checked) {
    return checked ? QStringLiteral("Y") : QStringLiteral("N");
}

// Case-insensitive, so "in" and "In" both count; any other value, blank included, is written back
// as OUT.
bool PinLocationIn(const QString& stored) {
    return stored.toUpper() == QLatin1String("IN");
}

QString PinLocationValue(bool in) {
    return in ? QStringLiteral("IN") : QStringLiteral("OUT");
}

// Any hand other than exactly "R", blank included, gives Left Handed.
QString BallTitle(const QString& firstName, const QString& lastName, const QString& hand) {
    return firstName + QLatin1Char(' ') + lastName +
           (hand == QLatin1String("R") ? QStringLiteral(" - Right Handed")
                                       : QStringLiteral(" - Left Handed"));
}

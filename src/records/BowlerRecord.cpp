/*
 * Converts BPBOWLER rows to Bowler's screen text and back, always through the shared Data1
 * connection, whose record source each function replaces. LoadBowler reads one row and turns
 * stored dates into month-first text. SaveBowler first builds per-column values with
 * BowlerColumnValues, each checked against the table descriptor. It then either inserts the row
 * through InsertWithNextId, with a duplicate-name check in the same write lock, or rewrites the
 * stored row between beginWrite and commit after consulting the SaveGuard. DeleteBowler checks for
 * cards, balls and the bowler under one write lock before deleting.
 */
#include "records/BowlerRecord.h"

#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/RecordServices.h"
#include "data/Schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <vector>

namespace {
const QString kTable = QStringLiteral("BPBOWLER");

// A month or day out of range gives an invalid QDate, and an early return gives a default (also
// invalid) QDate, so ReadScreenDate turns both into nullopt.
QDate dateFromParts(int year, int month, int day) {
    // Years before 100 are what a half-typed year looks like, not a date.
    if (year < 100)
        return {};
    return QDate(year, month, day);
}

// A stored value shown on screen: dates month first, anything else as it is.
QString storedDateText(const QVariant& value) {
    if (value.isNull())
        return {};
    const QString text = value.toString();
    // Only the first ten characters are parsed, so a stored value carrying a time after
    // "YYYY-MM-DD" still shows as its date; text that is no date is shown unchanged.
    if (const std::optional<QDate> date = ReadScreenDate(text.left(10)))
        return ScreenDateText(*date);
    return text;
}

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A flag column as other stations may have written it ("y", " Y").
bool isFlag(const QVariant& value, const QString& flag) {
    // Blanks are trimmed and case is ignored, so " y" counts as "Y".
    return trimSpaces(textOf(value)).compare(flag, Qt::CaseInsensitive) == 0;
}

using ColumnCopy = BowlerColumnValue;

ColumnCopy textCopy(const char* column, const char* caption, const QString& value) {
    // The value is kept even when it does not fit; only `fits` stops copyInto from writing it.
    ColumnCopy c{QString::fromLatin1(column), QString::fromLatin1(caption), value, true};
    const ColumnDescriptor* d = tableDescriptor(kTable)->column(c.column);
    c.problem = d ? validateColumnValue(*d, c.value) : QStringLiteral("Unknown column.");
    c.fits = c.problem.isEmpty();
    return c;
}

// A date as typed: nothing typed stores no date at all (the column's default
// is the day the table was made, which would be a false date); text that is
// no date cannot be stored.
ColumnCopy dateCopy(const char* column, const char* caption, const QString& typed) {
    // The value starts as a null QVariant that fits, so an empty field writes no date, clearing a
    // stored one on update.
    ColumnCopy c{QString::fromLatin1(column), QString::fromLatin1(caption), QVariant(), true};
    if (trimSpaces(typed).isEmpty())
        return c;
    const std::optional<QDate> date = ReadScreenDate(typed);
    if (!date) {
        c.fits = false;
        c.problem = QStringLiteral("%1 is not a date.").arg(typed);
        return c;
    }
    c.value = *date;
    return c;
}

} // namespace

// Names are stored through NameKey, the mailing-list flag as "Y"/"N", and any hand other than "R"
// as "L"; the list order is the write order and the order of notStored captions.
std::vector<BowlerColumnValue> BowlerColumnValues(const Bowler& b) {
    return {
        dateCopy("BP_PDATE", "Date Entered", b.dateEntered),
        textCopy("BP_PLNAME", "Last Name", NameKey(b.lastName)),
        textCopy("BP_PFNAME", "First Name", NameKey(b.firstName)),
        textCopy("BP_PADDR1", "Address", b.address1),
        textCopy("BP_PADDR2", "Address (second line)", b.address2),
        textCopy("BP_PCITY", "City", b.city),
        textCopy("BP_PSTATE", "State", b.state),
        textCopy("BP_PZCODE", "Zip", b.zip),
        textCopy("BP_PTNUM1", "Home Phone", b.homePhone),
        textCopy("BP_PTNUM2", "Work Phone", b.workPhone),
        dateCopy("BP_PDOB", "DOB", b.dateOfBirth),
        textCopy("BP_PNOTE", "Note", b.note),
        textCopy("BP_PEMAILNO", "Email Address", b.email),
        textCopy("BP_PMAILLIST", "Include bowler on mailing list",
                 b.mailingList ? QStringLiteral("Y") : QStringLiteral("N")),
        textCopy("BP_CAVERG", "Average", b.average),
        textCopy("BP_CROLL", "Ball Roll", b.roll),
        textCopy("BP_CSTYLE", "Bowler Style", b.style),
        textCopy("BP_CSPEED", "Bowler Speed", b.speed),
        textCopy("BP_CGRIPTY", "Type of Grip", b.gripType),
        textCopy("BP_CWEIGHT", "Ball Weight", b.weight),
        textCopy("BP_CHAND", "Hand",
                 b.hand == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("L")),
    };
}

namespace {

// Puts every value that fits into the pending row. On a new row a value that
// does not fit leaves the column empty rather than at its default.
void copyInto(DataConnection& d, const std::vector<ColumnCopy>& copies, bool newRow) {
    // On an update, a column whose value does not fit is not touched, so its stored value stays.
    for (const ColumnCopy& c : copies) {
        if (c.fits)
            d.setValue(c.column, c.value);
        else if (newRow)
            d.setValue(c.column, QVariant());
    }
}

BowlerSaveResult notSaved(const QString& why) {
    BowlerSaveResult r;
    r.code = bowlersave::NotSaved;
    // An empty reason, possible when neither the check nor the connection reported one, is
    // replaced so the user always sees some text.
    r.error = why.isEmpty() ? QStringLiteral("The database did not take the row.") : why;
    return r;
}
} // namespace

std::optional<QDate> ReadScreenDate(const QString& text) {
    // The separator is captured and must repeat (\2), so "1/2-2003" is rejected; exactly four year
    // digits are required, and a year below 100 such as "0099" is then refused by dateFromParts.
    static const QRegularExpression monthFirst(
        QStringLiteral("^\\s*(\\d{1,2})\\s*([/.-])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{4})\\s*$"));
    static const QRegularExpression stored(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    QDate date;
    if (const auto m = monthFirst.match(text); m.hasMatch())
        date = dateFromParts(m.captured(4).toInt(), m.captured(1).toInt(), m.captured(3).toInt());
    else if (const auto s = stored.match(text); s.hasMatch())
        date = dateFromParts(s.captured(1).toInt(), s.captured(2).toInt(), s.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString ScreenDateText(const QDate& date) {
    // Zero-padded: month 3, day 7 gives "03/07/…", unlike ShortDateText's "3/7/…".
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString ShortDateText(const QDate& date) {
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

// `*bowler` is assigned only on Found; on NotFound or Failed the caller's Bowler is untouched.
BowlerLoad LoadBowler(int32_t id, Bowler* bowler, QString* error) {
    DataConnection& d = DataConnections::instance().Data1;
    d.setRecordSource(QStringLiteral("SELECT * FROM BPBOWLER WHERE BP_PIDNUM = ?"), {id});
    if (!d.refresh()) {
        if (error)
            *error = d.lastError();
        return BowlerLoad::Failed;
    }
    if (!d.hasRecords())
        return BowlerLoad::NotFound;
    auto text = [&d](const char* column) { return textOf(d.value(QString::fromLatin1(column))); };
    Bowler b;
    b.id = id;
    b.dateEntered = storedDateText(d.value(QStringLiteral("BP_PDATE")));
    b.lastName = text("BP_PLNAME");
    b.firstName = text("BP_PFNAME");
    b.address1 = text("BP_PADDR1");
    b.address2 = text("BP_PADDR2");
    b.city = text("BP_PCITY");
    b.state = text("BP_PSTATE");
    b.zip = text("BP_PZCODE");
    b.homePhone = text("BP_PTNUM1");
    b.workPhone = text("BP_PTNUM2");
    b.dateOfBirth = storedDateText(d.value(QStringLiteral("BP_PDOB")));
    b.note = text("BP_PNOTE");
    b.email = text("BP_PEMAILNO");
    b.mailingList = isFlag(d.value(QStringLiteral("BP_PMAILLIST")), QStringLiteral("Y"));
    // A null average leaves the field's default "0".
    if (const QVariant average = d.value(QStringLiteral("BP_CAVERG")); !average.isNull())
        b.average = average.toString();
    b.roll = text("BP_CROLL");
    b.style = text("BP_CSTYLE");
    b.speed = text("BP_CSPEED");
    b.gripType = text("BP_CGRIPTY");
    b.weight = text("BP_CWEIGHT");
    const QVariant hand = d.value(QStringLiteral("BP_CHAND"));
    // A missing hand reads as "R"; any stored value other than "R" (after trimming, any case)
    // reads as "L".
    b.hand = hand.isNull() || isFlag(hand, QStringLiteral("R")) ? QStringLiteral("R")
                                                                : QStringLiteral("L");
    // The raw row is kept so a later save's SaveGuard can tell whether another station changed it.
    b.stored = StoredRow(kTable, d.record());
    *bowler = b;
    return BowlerLoad::Found;
}

QString BlankNameCheck(const QString& lastName, const QString& firstName) {
    // Whitespace-only names count as blank, and the last name is checked first, so both blank
    // gives BlankLast.
    if (TrimmedLength(lastName) == 0)
        return bowlersave::BlankLast;
    if (TrimmedLength(firstName) == 0)
        return bowlersave::BlankFirst;
    return {};
}

BowlerSaveResult SaveBowler(const Bowler& bowler, bool isNew, SaveGuard* guard) {
    BowlerSaveResult result;
    result.code = BlankNameCheck(bowler.lastName, bowler.firstName);
    if (!result.code.isEmpty())
        return result;
    const std::vector<ColumnCopy> copies = BowlerColumnValues(bowler);
    QStringList notStored;
    // Captions are collected before writing but are reported only when the save succeeds.
    for (const ColumnCopy& c : copies)
        if (!c.fits)
            notStored << c.caption;

    if (isNew) {
        bool nameExists = false;
        QString checkFailed;
        QString error;
        // The name is checked under the same write lock as the insert, so two
        // stations cannot both add the same new bowler.
        const int32_t id = InsertWithNextId(
            kTable, QStringLiteral("BP_PIDNUM"),
            [&](DataConnection& d, int32_t) {
                // Runs inside InsertWithNextId's write lock; returning false means the row is not
                // inserted.
                QSqlQuery q(d.database());
                q.setForwardOnly(true);
                if (!q.prepare(QStringLiteral("SELECT BP_PIDNUM FROM BPBOWLER WHERE BP_PLNAME = ? "
                                              "AND BP_PFNAME = ? LIMIT 1"))) {
                    checkFailed = q.lastError().text();
                    return false;
                }
                // Compared with the NameKey form, which is the form saves store.
                q.addBindValue(NameKey(bowler.lastName));
                q.addBindValue(NameKey(bowler.firstName));
                if (!q.exec()) {
                    checkFailed = q.lastError().text();
                    return false;
                }
                nameExists = q.next();
                q.finish();
                if (nameExists)
                    return false;
                copyInto(d, copies, true);
                return true;
            },
            &error);
        // Tested before the identifier so a refused duplicate is reported as NameExists rather
        // than as a failed write.
        if (nameExists) {
            result.code = bowlersave::NameExists;
            return result;
        }
        if (id == 0)
            return notSaved(checkFailed.isEmpty() ? error : checkFailed);
        if (guard)
            guard->written = StoredRow(kTable, DataConnections::instance().Data1.record());
        result.code = bowlersave::Saved;
        result.id = id;
        result.notStored = notStored;
        return result;
    }

    DataConnection& d = DataConnections::instance().Data1;
    if (!d.beginWrite())
        return notSaved(d.lastError());
    // The reason is read before cancelUpdate and rollback, which could otherwise replace it; every
    // failure after beginWrite ends in rollback, releasing the lock.
    auto fail = [&d] {
        const QString why = d.lastError();
        d.cancelUpdate();
        d.rollback();
        return notSaved(why);
    };
    d.setRecordSource(QStringLiteral("SELECT * FROM BPBOWLER WHERE BP_PIDNUM = ?"), {bowler.id});
    if (!d.refresh())
        return fail();
    if (!d.hasRecords()) {
        // The row is gone (deleted elsewhere); rolling back releases the write lock before
        // reporting NoId.
        d.rollback();
        result.code = bowlersave::NoId;
        return result;
    }
    // Compared under the write lock, so nothing can slip in before the write.
    if (guard && guard->stopsAt(d.record())) {
        d.rollback();
        result.code = bowlersave::ChangedElsewhere;
        return result;
    }
    if (!d.edit())
        return fail();
    copyInto(d, copies, false);
    if (!d.update())
        return fail();
    if (guard)
        guard->written = StoredRow(kTable, d.record());
    if (!d.commit())
        return fail();
    result.code = bowlersave::Updated;
    result.id = bowler.id;
    result.notStored = notStored;
    return result;
}

bool ReadBowlerRow(int32_t id, QSqlRecord& row) {
    DataConnection& d = DataConnections::instance().Data1;
    d.setRecordSource(QStringLiteral("SELECT * FROM BPBOWLER WHERE BP_PIDNUM = ?"), {id});
    // Failure to read and a missing row both give false; the caller cannot tell them apart.
    if (!d.refresh() || !d.hasRecords())
        return false;
    row = d.record();
    return true;
}

BowlerDeletion DeleteBowler(int32_t bowlerId) {
    DataConnection& d = DataConnections::instance().Data1;
    // Every early end, refusals included, rolls back so the lock is released; only the success
    // path commits.
    auto ended = [&d](BowlerDeletionOutcome outcome) {
        BowlerDeletion result{outcome, QString()};
        if (outcome == BowlerDeletionOutcome::Failed)
            result.error = d.lastError();
        d.rollback(); // nothing written
        return result;
    };
    // Checked and deleted under one write lock, so no card or ball can be
    // added for the bowler in between by another program.
    if (!d.beginWrite())
        return ended(BowlerDeletionOutcome::Failed);
    struct Check {
        const char* sql;
        bool refusesWhenFound;
        BowlerDeletionOutcome refusal;
    };
    // Cards are checked before balls, and the bowler row last, so when every check passes Data1
    // holds that bowler's row for deleteCurrent.
    static const Check kChecks[] = {
        {"SELECT * FROM BPHAND WHERE BP_HIDNUM = ?", true, BowlerDeletionOutcome::CardsExist},
        {"SELECT * FROM BPBALL WHERE BP_BIDNUM = ?", true, BowlerDeletionOutcome::BallsExist},
        {"SELECT * FROM BPBOWLER WHERE BP_PIDNUM = ?", false, BowlerDeletionOutcome::NotFound},
    };
    for (const Check& c : kChecks) {
        d.setRecordSource(QString::fromLatin1(c.sql), {bowlerId});
        if (!d.refresh())
            return ended(BowlerDeletionOutcome::Failed);
        // The first two checks refuse when rows exist; the last refuses (NotFound) when none does.
        if (d.hasRecords() == c.refusesWhenFound)
            return ended(c.refusal);
    }
    // Positions on the bowler row left by the final check.
    d.moveFirst();
    if (!d.deleteCurrent() || !d.commit())
        return ended(BowlerDeletionOutcome::Failed);
    return {BowlerDeletionOutcome::Deleted, QString()};
}

QString ShortZip(const QString& zip) {
    // "12345-" becomes "12345"; any other code is returned as given, including its surrounding
    // blanks, since only the dash case uses the trimmed text.
    const QString trimmed = trimSpaces(zip);
    if (trimmed.endsWith(QLatin1Char('-')))
        return trimmed.chopped(1);
    return zip;
}

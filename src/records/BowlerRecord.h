#pragma once

#include "records/StoredRow.h"

#include <QSqlRecord>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

// One bowler (a BPBOWLER row) as the bowler screen shows it and the print
// layouts read it: every value as text, dates month-first.

// The identifier text of a bowler not yet stored.
inline constexpr const char* kNewBowlerText = "*New*";

// Result codes of saving a bowler.
namespace bowlersave {
inline const QString BlankLast = QStringLiteral("BLANKLAST");
inline const QString BlankFirst = QStringLiteral("BLANKFIRST");
inline const QString NameExists = QStringLiteral("NAMEEXIST");
inline const QString NoId = QStringLiteral("NOID");
inline const QString Updated = QStringLiteral("BOWLERUPDATED");
inline const QString Saved = QStringLiteral("BOWLERSAVED");
// The row could not be written (the reason is in BowlerSaveResult::error).
inline const QString NotSaved = QStringLiteral("NOTSAVED");
// Another station changed the stored row after it was read; nothing written.
inline const QString ChangedElsewhere = QStringLiteral("CHANGEDELSEWHERE");
} // namespace bowlersave

struct Bowler {
    int32_t id = 0;
    QString dateEntered{}; // "MM/DD/YYYY"; a stored value that is not a date comes as it is
    QString lastName{};
    QString firstName{};
    QString address1{};
    QString address2{};
    QString city{};
    QString state{};
    QString zip{};
    QString homePhone{};
    QString workPhone{};
    QString dateOfBirth{}; // "MM/DD/YYYY", empty when none is stored
    QString note{};
    QString email{};
    bool mailingList = false;
    QString average = QStringLiteral("0");
    QString roll{};
    QString style{};
    QString speed{};
    QString gripType{};
    QString weight{};
    QString hand = QStringLiteral("R"); // "R" or "L"
    StoredRow stored{};                 // the row as read (empty when not read)
};

// Dates on the bowler screen are month first whatever the desktop's regional
// setting: "M/D/YYYY" (also with "-" or "."; blanks around the parts are
// allowed, as a partly filled date mask leaves them) or the stored form
// "YYYY-MM-DD". Anything else, a two- or three-digit year included, is no date.
std::optional<QDate> ReadScreenDate(const QString& text);
// "MM/DD/YYYY".
QString ScreenDateText(const QDate& date);
// "M/D/YYYY", the short form a fresh bowler's Date Entered takes.
QString ShortDateText(const QDate& date);
// A zip code typed through the "#####-####" mask with only five digits is
// printed without its trailing "-"; every other code stays whole.
QString ShortZip(const QString& zip);

enum class BowlerLoad { Found, NotFound, Failed };
// Reads the bowler with that identifier through Data1 (whose query it
// replaces). A column without a value leaves the field at its cleared value.
BowlerLoad LoadBowler(int32_t id, Bowler* bowler, QString* error = nullptr);

// "BLANKLAST", "BLANKFIRST" or empty: the first two checks of a save.
QString BlankNameCheck(const QString& lastName, const QString& firstName);

// One column of a bowler as a save writes it: the value (names through
// NameKey, dates as dates, nothing typed as no value), or why the column
// cannot take it.
struct BowlerColumnValue {
    QString column;
    QString caption; // the field's caption, for the user
    QVariant value;
    bool fits = true;
    QString problem{}; // empty when it fits
};
// Every column a save writes, in the order it writes them.
std::vector<BowlerColumnValue> BowlerColumnValues(const Bowler& bowler);

struct BowlerSaveResult {
    QString code{};
    int32_t id = 0;          // the stored bowler's identifier after a save
    QStringList notStored{}; // captions of the fields whose values the columns could not take
    QString error{};         // why the row was not written (code NotSaved)
};

// Checks and writes the bowler through Data1: blank names, a new bowler's
// duplicate name (bound values, letter case ignored), a stored bowler's row,
// then every column on its own. A value its column cannot take is left out
// and named in notStored; the stored value stays (a new row gets no value).
// Names are stored through NameKey. A new bowler's identifier is allocated
// inside the transaction that inserts the row. With a guard, a stored bowler
// whose row differs from `guard->asLoaded` is not written unless the guard
// says to overwrite (code ChangedElsewhere); the row as written is left in
// `guard->written`.
BowlerSaveResult SaveBowler(const Bowler& bowler, bool isNew, SaveGuard* guard = nullptr);

enum class BowlerDeletionOutcome { Deleted, CardsExist, BallsExist, NotFound, Failed };
struct BowlerDeletion {
    BowlerDeletionOutcome outcome = BowlerDeletionOutcome::Failed;
    QString error{}; // why it failed (Failed)
};
// Deletes the bowler when no card and no ball refers to it any more; cards
// are looked for first. Checks and delete run in one write transaction, and
// the lock is gone when this returns (before the caller tells the user).
BowlerDeletion DeleteBowler(int32_t bowlerId);

// The bowler's stored row, every column as stored (the personal print-out
// formats its own values). False when there is none or it cannot be read.
bool ReadBowlerRow(int32_t id, QSqlRecord& row);

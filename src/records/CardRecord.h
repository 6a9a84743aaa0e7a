#pragma once

#include "records/NumberedRow.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

// A drilling card: one BPHAND row, numbered 1, 2, ... within its bowler. These
// are the rules by which the card screen (and the card print-out) turns a row
// into what is shown and back, without any widget.

// How one column travels between the row and the screen.
enum class CardValueKind {
    Flag,     // "Y" / "N"; a check box
    Text,     // copied as text both ways, measurements included
    Hand,     // "R" / "L"; a hidden label
    GripType, // the bowler's grip type, copied onto the card; a label
    Date,     // stored as a date, shown month first ("M/D/YYYY")
};

struct CardColumn {
    QString column;  // BPHAND column
    QString control; // the card screen's control
    CardValueKind kind;
};

// Every column of a card except the bowler and the card number, in the order
// loading copies them onto the screen.
const QList<CardColumn>& CardColumns();
// The entry for a column or control name; nullptr when it is not one.
const CardColumn* CardColumnFor(const QString& columnOrControl);

// One card as the screen shows it: every value as text, flags as stored
// ("Y", "N", or whatever another program left), the date as "M/D/YYYY".
struct DrillCard : NumberedRecord {};

// The bowler's columns the card screen shows in its header (hand, grip type,
// bowling style, names); a column without a value is absent.
struct CardBowler {
    QHash<QString, QString> values;
    bool has(const QString& column) const { return values.contains(column); }
    QString value(const QString& column) const { return values.value(column); }
};

RecordLookup ReadCardBowler(int32_t bowlerId, CardBowler& bowler, QString* error = nullptr);
RecordLookup ReadDrillCard(int32_t bowlerId, int cardNumber, DrillCard& card,
                           QString* error = nullptr);

// The number a card added now would get: the bowler's highest plus one, 1 for
// a bowler without cards. 0 on failure.
int NextCardNumber(int32_t bowlerId, QString* error = nullptr);
// Every stored card number of the bowler, ascending. False on failure.
bool CardNumbers(int32_t bowlerId, QList<int>& numbers, QString* error = nullptr);

// Columns whose value the row cannot take (too long, not a date), in mapping
// order. Saving writes nothing while this is not empty.
QStringList CardColumnsThatDoNotFit(const DrillCard& card);

enum class CardSaveMode { Save, SaveNew };
// Writes the card. Save rewrites the stored card of that number when there is
// one; otherwise (and always for SaveNew) the card is added under the next
// number, allocated inside the write transaction that inserts it. Returns the
// card's number, or 0 with the reason in `error` (nothing is written then).
// With a guard, a stored card whose row differs from `guard->asLoaded` is not
// rewritten unless the guard says to overwrite (0, `changedElsewhere` set);
// the row as written is left in `guard->written`.
int SaveDrillCard(const DrillCard& card, CardSaveMode mode, QString* error = nullptr,
                  SaveGuard* guard = nullptr);

enum class CardDeletion { Deleted, BallsExist, NotFound, Failed };
// Deletes the card unless a ball of the bowler was drilled with it; the check
// and the delete run in one write transaction.
CardDeletion DeleteDrillCard(int32_t bowlerId, int cardNumber, QString* error = nullptr);

// A stored flag checks its box only when it is "Y" exactly.
bool CardFlagSet(const QString& stored);
QString CardFlagValue(bool checked);

// A typed date, read month first whatever the desktop's setting: M/D/YYYY,
// M/D/YY, M/D (this year), with "/", "-" or "." between, or YYYY-M-D.
// An invalid date when the text is none.
QDate ReadCardDate(const QString& text);
// "M/D/YYYY": month and day without leading zeros, four-digit year.
QString CardDateText(const QDate& date);
// A stored date value (ISO text, possibly with a time) as a date.
QDate StoredCardDate(const QVariant& stored);
// A typed date as written: no value for a blank, the date, or the text
// itself when it is no date (which the column then refuses).
QVariant CardDateValue(const QString& typed);

// The grip type a new card takes from its bowler, cut to what the card's
// column holds.
QString CardGripType(const QString& bowlerGripType);

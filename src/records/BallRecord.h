#pragma once

#include "records/CardRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// A ball drilled for a bowler: one BPBALL row, numbered 1, 2, ... within its
// bowler. These are the rules by which the ball screen (and the ball
// print-outs) turn a row into what is shown and back, without any widget.
// Weights and distances are free text; dates are read and shown month first
// as on the card.

// How one column travels between the row and the screen.
enum class BallValueKind {
    Text,        // copied as text both ways
    PinLocation, // "IN" / "OUT"; two option buttons
    Date,        // stored as a date, shown "M/D/YYYY"
    Hand,        // "R" / "L"; a hidden label
    CardNumber,  // the card the ball was drilled with; a label
    Flag,        // "Y" / "N"; a check box
};

struct BallColumn {
    QString column;  // BPBALL column
    QString control; // the ball screen's control ("optBP_BPINLOC" for the pair)
    BallValueKind kind;
};

// Every column the screen edits except the bowler and the ball number, in
// the order loading copies them onto the screen.
const QList<BallColumn>& BallColumns();
// The entry for a column or control name; nullptr when it is not one.
const BallColumn* BallColumnFor(const QString& columnOrControl);

// One ball as the screen shows it: every value as text, flags as stored
// ("Y", "N", or whatever another program left), the pin location as stored,
// the date as "M/D/YYYY".
struct DrilledBall : NumberedRecord {};

// The bowler's header values (hand, bowling style, names) are read as for
// the card: ReadCardBowler.
RecordLookup ReadDrilledBall(int32_t bowlerId, int ballNumber, DrilledBall& ball,
                             QString* error = nullptr);

// The number a ball added now would get: the bowler's highest plus one, 1 for
// a bowler without balls. 0 on failure.
int NextBallNumber(int32_t bowlerId, QString* error = nullptr);

// A stored ball as the Balls menu lists it: "name - M/D/YYYY".
struct BallListEntry {
    int number = 0;
    QString caption;
};
// Every stored ball of the bowler, by number. False on failure.
bool BallList(int32_t bowlerId, QList<BallListEntry>& balls, QString* error = nullptr);
QString BallMenuCaption(const QString& name, const QString& dateText);

// Columns whose value the row cannot take (too long, not a date, not a
// number), in mapping order. Saving writes nothing while this is not empty.
QStringList BallColumnsThatDoNotFit(const DrilledBall& ball);

enum class BallSaveMode { Save, SaveNew };
// Writes the ball. Save rewrites the stored ball of that number when there is
// one; otherwise (a new ball, a ball whose row has gone, and always for
// SaveNew) the ball is added under the next number, allocated inside the
// write transaction that inserts it. Returns the ball's number, or 0 with the
// reason in `error` (nothing is written then). With a guard, a stored ball
// whose row differs from `guard->asLoaded` is not rewritten unless the guard
// says to overwrite (0, `changedElsewhere` set); the row as written is left
// in `guard->written`.
int WriteDrilledBall(const DrilledBall& ball, BallSaveMode mode, QString* error = nullptr,
                     SaveGuard* guard = nullptr);

enum class BallDeletion { Deleted, NotFound, Failed };
BallDeletion DeleteDrilledBall(int32_t bowlerId, int ballNumber, QString* error = nullptr);

// A stored flag checks its box only when it is "Y" exactly.
bool BallFlagSet(const QString& stored);
QString BallFlagValue(bool checked);
// "In" is chosen when the stored text is "IN" in any case; anything else is "Out".
bool PinLocationIn(const QString& stored);
QString PinLocationValue(bool in);

// The title line: "First Last - Right Handed" ("- Left Handed" unless the
// hand is "R"); the names as given (already title-cased).
QString BallTitle(const QString& firstName, const QString& lastName, const QString& hand);

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class QFont;

// What the card drawing derives from the card's own values: prompts by hand,
// the thumb and grip texts, the drop marks, the offset and CLT arrows and the
// conversion table. Shared by the card screen and the card print-out.

// A prompt with its finger placeholders ("&FINGL", "&FINGR", "&SPANMSGL",
// "&SPANMSGR", "&INDEX", "&PINKY") worded for the hand ("R" or any other).
QString CardPrompt(const QString& prompt, const QString& hand);

// Insert and slug exclude each other; with both set, the insert stays.
struct ThumbWork {
    bool insert = false;
    bool slug = false;
};
ThumbWork ExcludeInsertOrSlug(bool insert, bool slug);
// "Thumb Insert", "Thumb Slug - Beveled", ... or empty text.
QString ThumbText(bool insert, bool slug, bool bevel);
// "Full Grip" or "Cut Grip"; a card without grips reads "Full Grip".
QString GripCaption(bool useGrips, bool fullGrip);

// A span in thousandths of an inch, for comparing spans: a fraction or a whole
// number as the thousandths form gives it, a decimal up to 10 as inches; no
// value for a text that is not a number.
std::optional<double> SpanThousandths(const QString& span);
enum class DropMark { None, Left, Right };
// "Drop" under the shorter span's side: right-handed under the right span when
// the left one is longer, left-handed under the left span when the right one
// is longer; none when a span is blank or not a number.
DropMark DropMarkFor(const QString& hand, const QString& leftSpan, const QString& rightSpan);

// Which arrow picture stands on the offset row and which on the CLT row
// (0: the left-pointing one, 1: the right-pointing one).
struct OffsetArrows {
    int offsetRow = 0;
    int cltRow = 1;
};
OffsetArrows OffsetArrowsFor(const QString& hand);
inline constexpr double kOffsetArrowTop = 3960;
inline constexpr double kCltArrowTop = 4380;

// The field whose value a value typed into `control` replaces (a pitch is kept
// on one side only); empty when the field has no partner.
QString PairPartner(const QString& control);

// One line of the conversion table: a measurement in fraction form and in
// thousandths.
struct ConversionEntry {
    QString fraction;
    QString thousandths;
};
// The card's measurement fields (text and typing limit, in form order): those
// limited to 5 or 7 characters, distinct by fraction, sorted by the fraction
// as text. At most 50 entries.
QList<ConversionEntry> CardConversionEntries(const QList<std::pair<QString, int>>& fields);
// Each entry as a line: fraction padded to 1000 twips, " -   ", thousandths
// padded to 700 twips, in `font`.
QStringList CardConversionLines(const QList<ConversionEntry>& entries, const QFont& font);
// The lines as the card print-out takes them: each followed by "|".
QString CardConversionText(const QStringList& lines);

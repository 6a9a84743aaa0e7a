/*
 * Works out what a drilling card shows from the card's own text values: prompts and arrows worded
 * for the hand, thumb and grip captions, the drop mark and the measurement conversion table. Only
 * "R" counts as right-handed, so "L", a blank or any other hand value gets the left-handed wording
 * and arrows. DropMarkFor compares spans through SpanThousandths. The conversion table is built in
 * three steps, each taking the previous one's result: entries, then padded lines, then one
 * print-out string.
 */
#include "records/CardDisplay.h"

#include "core/TextHelpers.h"
#include "core/ValueHelpers.h"
#include "measure/Measurement.h"

#include <QFont>
#include <QHash>
#include <algorithm>

namespace {
bool rightHanded(const QString& hand) {
    return hand == QLatin1String("R");
}
} // namespace

// Each placeholder goes through ReplaceFirst in turn, and the left and right wordings swap with
// the hand. For "R", "&FINGL" becomes "middle finger" and "&FINGR" becomes "ring finger"; for any
// other hand it is the other way round. No replacement text contains "&", so one step cannot
// produce a placeholder for a later step.
QString CardPrompt(const QString& prompt, const QString& hand) {
    const bool right = rightHanded(hand);
    const QString middle = QStringLiteral("middle finger");
    const QString ring = QStringLiteral("ring finger");
    const QString span = QStringLiteral("Enter span between middle finger and thumb");
    const QString rise = QStringLiteral("Enter rise between ring finger and thumb");
    const QString index = QStringLiteral("index");
    const QString pinky = QStringLiteral("pinky");
    QString p = prompt;
    p = ReplaceFirst(p, QStringLiteral("&FINGL"), right ? middle : ring);
    p = ReplaceFirst(p, QStringLiteral("&FINGR"), right ? ring : middle);
    p = ReplaceFirst(p, QStringLiteral("&SPANMSGL"), right ? span : rise);
    p = ReplaceFirst(p, QStringLiteral("&SPANMSGR"), right ? rise : span);
    p = ReplaceFirst(p, QStringLiteral("&INDEX"), right ? index : pinky);
    p = ReplaceFirst(p, QStringLiteral("&PINKY"), right ? pinky : index);
    return p;
}

// With both set, the first test clears slug, so the second test no longer fires: (true, true)
// gives {true, false}.
ThumbWork ExcludeInsertOrSlug(bool insert, bool slug) {
    if (insert)
        slug = false;
    if (slug)
        insert = false;
    return {insert, slug};
}

// Each later assignment overrides an earlier one, so the most specific caption wins. Bevel alone
// gives "Thumb Beveled". Insert and slug together without bevel give "Thumb Slug", because slug is
// tested after insert. With nothing set the result is empty.
QString ThumbText(bool insert, bool slug, bool bevel) {
    QString t;
    if (insert)
        t = QStringLiteral("Thumb Insert");
    if (slug)
        t = QStringLiteral("Thumb Slug");
    if (bevel)
        t = QStringLiteral("Thumb Beveled");
    if (bevel && insert)
        t = QStringLiteral("Thumb Insert - Beveled");
    if (bevel && slug)
        t = QStringLiteral("Thumb Slug - Beveled");
    return t;
}

QString GripCaption(bool useGrips, bool fullGrip) {
    return useGrips && !fullGrip ? QStringLiteral("Cut Grip") : QStringLiteral("Full Grip");
}

// The text is first converted to its decimal form, allowing 7 characters, and then trimmed.
std::optional<double> SpanThousandths(const QString& span) {
    const QString t = ConvertMeasurement(span, QStringLiteral("DEC"), 7).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // The thousandths form keeps a decimal as typed; read it the way that form
    // reads any value: up to 10 it is inches.
    if (t.contains(QLatin1Char('.')) && v <= 10)
        return v * 1000;
    // Worked example: a converted text "0.875" has a dot and is at most 10, so it gives 875. A
    // text "875" stays 875. A text "12.5" has a dot but is over 10, so it stays 12.5.
    return v;
}

// The blank test runs before any conversion, so an all-space span never reaches
// ConvertMeasurement. Equal spans, or a hand other than "R" or "L", give no mark. Example: hand
// "R", left span 2500, right span 2375 gives DropMark::Right.
DropMark DropMarkFor(const QString& hand, const QString& leftSpan, const QString& rightSpan) {
    if (TrimmedLength(leftSpan) == 0 || TrimmedLength(rightSpan) == 0)
        return DropMark::None;
    const std::optional<double> l = SpanThousandths(leftSpan);
    const std::optional<double> r = SpanThousandths(rightSpan);
    if (!l || !r)
        return DropMark::None;
    if (hand == QLatin1String("R") && *l > *r)
        return DropMark::Right;
    if (hand == QLatin1String("L") && *r > *l)
        return DropMark::Left;
    return DropMark::None;
}

// For "R" the offset row takes picture 0 and the CLT row takes picture 1; every other hand swaps
// them.
OffsetArrows OffsetArrowsFor(const QString& hand) {
    return rightHanded(hand) ? OffsetArrows{0, 1} : OffsetArrows{1, 0};
}

// The table is built on the first call only, as a function-local static.
QString PairPartner(const QString& control) {
    static const QHash<QString, QString> partners = [] {
        const QList<std::pair<const char*, const char*>> pairs = {
            {"txtBP_HMFLEFT", "txtBP_HMFRIGH"}, {"txtBP_HMFREV", "txtBP_HMFFOR"},
            {"txtBP_HRFLEFT", "txtBP_HRFRIGH"}, {"txtBP_HRFREV", "txtBP_HRFFOR"},
            {"txtBP_HTLEFT", "txtBP_HTRIGHT"},  {"txtBP_HTREV", "txtBP_HTFOR"},
            {"txtBP_HPAPUP", "txtBP_HPAPDN"},
        };
        QHash<QString, QString> h;
        // Each pair is inserted in both directions, so a lookup works from either field of the
        // pair.
        for (const auto& [a, b] : pairs) {
            h.insert(QString::fromLatin1(a), QString::fromLatin1(b));
            h.insert(QString::fromLatin1(b), QString::fromLatin1(a));
        }
        return h;
    }();
    // A control that is in no pair gets the default-constructed (empty) QString from value().
    return partners.value(control);
}

// Fields come in form order, so when two fields share a fraction, the first one's thousandths text
// is the one kept.
QList<ConversionEntry> CardConversionEntries(const QList<std::pair<QString, int>>& fields) {
    const int kMostEntries = 50;
    QList<ConversionEntry> entries;
    for (const auto& [text, limit] : fields) {
        // Only fields whose typing limit is 5 or 7 are measurements for the table; every other
        // field is skipped.
        if (limit != 5 && limit != 7)
            continue;
        const QString f = ConvertMeasurement(text, QStringLiteral("FRA"), limit);
        const QString d = ConvertMeasurement(text, QStringLiteral("DEC"), limit);
        // If either conversion comes back blank, the text is not a measurement and adds no entry.
        if (TrimmedLength(f) == 0 || TrimmedLength(d) == 0)
            continue;
        const bool known = std::any_of(entries.cbegin(), entries.cend(),
                                       [&f](const ConversionEntry& e) { return e.fraction == f; });
        if (known)
            continue;
        // The duplicate test runs first, so a repeated fraction never ends the loop. The first new
        // fraction after 50 entries stops it, and every field after that is ignored.
        if (entries.size() == kMostEntries)
            break;
        entries.append({f, d});
    }
    // By character codes, as text: 1-1/4 comes before 1/2.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ConversionEntry& a, const ConversionEntry& b) {
                         return QString::compare(a.fraction, b.fraction, Qt::CaseSensitive) < 0;
                     });
    return entries;
}

QStringList CardConversionLines(const QList<ConversionEntry>& entries, const QFont& font) {
    QStringList lines;
    for (const ConversionEntry& e : entries)
        lines << STRING_PADR(e.fraction, 1000, font) + QStringLiteral(" -   ") +
                     STRING_PADR(e.thousandths, 700, font);
    return lines;
}

// Every line, including the last, is followed by "|". For example, ["a", "b"] gives "a|b|", and an
// empty list gives an empty string.
QString CardConversionText(const QStringList& lines) {
    QString out;
    for (const QString& l : lines)
        out += l + QLatin1Char('|');
    return out;
}

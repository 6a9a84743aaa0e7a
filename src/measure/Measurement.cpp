#include "measure/Measurement.h"

#include "core/ValueHelpers.h"

#include <cstdint>
#include <optional>

namespace {

// The number a text starts with, kept as decimal digits so that the zero test
// and the rounding are exact: value = 0.digits x 10^pointPos, with sign.
struct LeadingNumber {
    bool negative = false;
    QString digits;       // significant digits, no leading zeros; empty for zero
    int64_t pointPos = 0; // decimal exponent of the digits as a fraction 0.ddd

    bool isZero() const { return digits.isEmpty(); }
};

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Blanks anywhere are ignored; then the longest leading sign, digits, decimal
// point and digits, and exponent that form a number. No number means zero.
LeadingNumber numericValue(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char(' '));

    LeadingNumber n;
    qsizetype i = 0;
    const qsizetype len = s.size();
    bool negative = false;
    if (i < len && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    QString mantissa;
    int64_t intDigits = 0;
    while (i < len && isAsciiDigit(s[i])) {
        mantissa += s[i++];
        ++intDigits;
    }
    if (i < len && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < len && isAsciiDigit(s[i]))
            mantissa += s[i++];
    }
    if (mantissa.isEmpty())
        return n;

    // The exponent counts only when at least one digit follows the letter.
    int64_t exponent = 0;
    if (i < len && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < len && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) {
            expNegative = s[j] == QLatin1Char('-');
            ++j;
        }
        if (j < len && isAsciiDigit(s[j])) {
            // Capped far beyond any 16-bit value, so the sum cannot overflow.
            while (j < len && isAsciiDigit(s[j])) {
                if (exponent < 1000000)
                    exponent = exponent * 10 + (s[j].unicode() - '0');
                ++j;
            }
            if (expNegative)
                exponent = -exponent;
        }
    }

    qsizetype firstSignificant = 0;
    while (firstSignificant < mantissa.size() && mantissa[firstSignificant] == QLatin1Char('0'))
        ++firstSignificant;
    if (firstSignificant == mantissa.size())
        return n;
    n.negative = negative;
    n.digits = mantissa.mid(firstSignificant);
    n.pointPos = intDigits - firstSignificant + exponent;
    return n;
}

// Nearest 16-bit integer, exact halves to the even neighbour; nothing when the
// value lies outside -32768..32767.
std::optional<int64_t> rounded16(const LeadingNumber& n) {
    if (n.isZero())
        return 0;
    // The leading digit is not zero, so pointPos above 5 means at least 100000.
    if (n.pointPos > 5)
        return std::nullopt;
    int64_t whole = 0;
    for (int64_t k = 0; k < n.pointPos; ++k) {
        whole *= 10;
        if (k < n.digits.size())
            whole += n.digits[k].unicode() - '0';
    }
    // Compare the fraction with one half.
    int cmpHalf = -1;
    if (n.pointPos >= 0 && n.pointPos < n.digits.size()) {
        const int first = n.digits[n.pointPos].unicode() - '0';
        if (first > 5) {
            cmpHalf = 1;
        } else if (first == 5) {
            cmpHalf = 0;
            for (qsizetype k = n.pointPos + 1; k < n.digits.size(); ++k)
                if (n.digits[k] != QLatin1Char('0'))
                    cmpHalf = 1;
        }
    }
    if (cmpHalf > 0 || (cmpHalf == 0 && whole % 2 != 0))
        ++whole;
    if (n.negative)
        whole = -whole;
    if (whole < -32768 || whole > 32767)
        return std::nullopt;
    return whole;
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

QString ConvertMeasurement(const QString& text, const QString& mode, int width) {
    const QString t = trimSpaces(text);
    if (t.isEmpty())
        return QString(text.size(), QLatin1Char(' '));
    if (t == QLatin1String("0"))
        return QStringLiteral("0");
    const qsizetype cut = width > 0 ? width : 0;
    if (t.contains(QLatin1Char('.')) && !numericValue(t).isZero())
        return t.left(cut);

    int64_t whole = 0;
    int64_t num = 0;
    int64_t den = 0;
    const qsizetype p = t.indexOf(QLatin1Char('/')) + 1; // 1-based, 0 when absent
    if (p == 0) {
        const auto w = rounded16(numericValue(t));
        if (!w || *w == 0)
            return {};
        whole = *w;
    } else {
        qsizetype s = t.indexOf(QLatin1Char('-')) + 1;
        if (s == 0)
            s = t.indexOf(QLatin1Char(' ')) + 1;
        QString tail = t;
        if (s > 0) {
            const auto w = rounded16(numericValue(t.left(s - 1)));
            if (!w)
                return {};
            whole = *w;
            tail = t.mid(s);
        }
        const auto n = rounded16(numericValue(tail.left(p - 1)));
        const auto d = rounded16(numericValue(tail.right(t.size() - p)));
        if (!n || !d)
            return {};
        num = *n;
        den = *d;
    }

    QString result;
    if (mode.left(3) == QLatin1String("DEC")) {
        // The value as an exact fraction top/bottom, bottom above 0.
        int64_t top = whole;
        int64_t bottom = 1;
        if (den != 0) {
            top = num + whole * den;
            bottom = den;
            if (bottom < 0) {
                top = -top;
                bottom = -bottom;
            }
        }
        // Up to 10 it is inches; above, it is thousandths already.
        if (top <= 10 * bottom)
            top *= 1000;
        result = QString::number(floorDiv(top, bottom));
    } else {
        const bool hasFraction = num != 0 && den != 0;
        if (hasFraction) {
            whole += floorDiv(num, den);
            num %= den;
            // The carried whole part is a 16-bit number as well.
            if (whole < -32768 || whole > 32767)
                return {};
        }
        if (whole != 0)
            result = QString::number(whole);
        if (hasFraction && num != 0) {
            if (whole > 0)
                result += QLatin1Char('-');
            result += QString::number(num) + QLatin1Char('/') + QString::number(den);
        }
    }
    return result.left(cut);
}

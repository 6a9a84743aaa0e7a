/*
 * Checks ConvertMeasurement, which reads typed text (whole inches, a fraction, a decimal or any
 * mix) and returns it either as a fraction or as whole thousandths, cut to a width. convert_data
 * lists typed cases that convert checks one row at a time. outOfRange probes the limits of the
 * signed 16-bit range in both modes. drillChartRoundTrip builds every binary fraction up to
 * sixty-fourths over whole inches 0-9 and checks that all three typings agree. fuzz feeds random
 * bytes and checks only shape rules, using trimSpaces to tell blank text from the rest.
 */
#include "core/ValueHelpers.h"
#include "measure/Measurement.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

class tst_Measurement : public QObject {
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void outOfRange_data();
    void outOfRange();
    void drillChartRoundTrip();
    void fuzz();
};

// Each row holds the typed text, the mode, the width and the exact string expected back.
void tst_Measurement::convert_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    // Each worked input carries its expected result in both modes at width 7; an empty expectation
    // means the routine returned no value.
    struct Worked {
        const char* input;
        const char* fraction;
        const char* thousandths;
    };
    const Worked worked[] = {
        {"1 3/16", "1-3/16", "1187"},
        {"1-3/16", "1-3/16", "1187"},
        {"19/16", "1-3/16", "1187"},
        {"3/16", "3/16", "187"},
        {"4", "4", "4000"},
        {"375", "375", "375"},
        {"1.5", "1.5", "1.5"},
        {"0", "0", "0"},
        {"3/0", "", "0"},
        {"abc", "", ""},
        // Blanks: kept as the same number of spaces, whatever the width.
        {"   ", "   ", "   "},
        {"", "", ""},
        {"  0 ", "0", "0"},
        // Only the space is blank; a tab is text without a value.
        {"\t", "", ""},
    };
    // Each worked input becomes two rows, named by mode and input, e.g. "FRA '19/16'" expecting
    // "1-3/16" and "DEC '19/16'" expecting "1187".
    for (const Worked& w : worked) {
        QTest::addRow("FRA '%s'", w.input) << w.input << "FRA" << 7 << w.fraction;
        QTest::addRow("DEC '%s'", w.input) << w.input << "DEC" << 7 << w.thousandths;
    }
    // Nine spaces at width 5 still come back as nine spaces, so blank text is never cut to the
    // width.
    QTest::newRow("blank wider than width") << "         "
                                            << "FRA" << 5 << "         ";

    // Fraction form: carries whole inches, never reduces.
    QTest::newRow("16/16 carries") << "1-16/16"
                                   << "FRA" << 7 << "2";
    // A zero whole part is dropped instead of being written as "0-3/16".
    QTest::newRow("zero whole dropped") << "0-3/16"
                                        << "FRA" << 7 << "3/16";
    QTest::newRow("not reduced") << "2/4"
                                 << "FRA" << 7 << "2/4";
    // 6/4 carries one whole and keeps the remainder over the same denominator: 1-2/4.
    QTest::newRow("improper not reduced") << "6/4"
                                          << "FRA" << 7 << "1-2/4";
    // A slash with no denominator gives no value at all.
    QTest::newRow("half-typed fraction") << "3/"
                                         << "FRA" << 7 << "";
    // A zero numerator leaves only the whole part, so no "/16" is written.
    QTest::newRow("zero numerator") << "2 0/16"
                                    << "FRA" << 7 << "2";
    QTest::newRow("two spaces") << "1  3/16"
                                << "FRA" << 7 << "1-3/16";
    QTest::newRow("spaces around") << "  5/8  "
                                   << "FRA" << 7 << "5/8";

    // Thousandths: up to 10 is inches, above is thousandths already; floor, not round.
    QTest::newRow("11 is thousandths") << "11"
                                       << "DEC" << 7 << "11";
    // 10 is the last value taken as inches, so it becomes 10 * 1000 = 10000.
    QTest::newRow("10 is inches") << "10"
                                  << "DEC" << 7 << "10000";
    // 11 1/2 is 11.5, above 10, so it counts as thousandths already and is floored to 11.
    QTest::newRow("11 1/2 cut to whole") << "11 1/2"
                                         << "DEC" << 7 << "11";
    // (9 * 64 + 63) * 1000 / 64 = 9984.375, floored to 9984.
    QTest::newRow("9 63/64") << "9 63/64"
                             << "DEC" << 7 << "9984";
    QTest::newRow("10 exactly as fraction") << "9 16/16"
                                            << "DEC" << 7 << "10000";
    // 2000 / 3 = 666.67, floored and not rounded, so 666.
    QTest::newRow("2/3 floors") << "2/3"
                                << "DEC" << 7 << "666";
    QTest::newRow("7/10 exact") << "7/10"
                                << "DEC" << 7 << "700";
    // 1000 / 64 = 15.625, floored to 15.
    QTest::newRow("1/64") << "1/64"
                          << "DEC" << 7 << "15";
    QTest::newRow("5/64") << "5/64"
                          << "DEC" << 7 << "78";
    // The sign carries through the scaling: -4 inches is -4000 thousandths.
    QTest::newRow("negative inches") << "-4"
                                     << "DEC" << 7 << "-4000";
    QTest::newRow("negative fraction form") << "-4"
                                            << "FRA" << 7 << "-4";
    // The largest whole number not above the value, also below zero.
    QTest::newRow("negative numerator floors") << "1--3/16"
                                               << "FRA" << 7 << "-3/16";
    // Whole 0 with numerator -1 over 3 is -333.33, and flooring toward minus infinity gives -334,
    // not -333.
    QTest::newRow("negative thousandths floor") << "0--1/3"
                                                << "DEC" << 7 << "-334";
    QTest::newRow("decimal kept") << "1.5"
                                  << "DEC" << 7 << "1.5";
    QTest::newRow("decimal kept, leading point") << ".375"
                                                 << "DEC" << 7 << ".375";
    // "0.0" gives no value in DEC mode, while ".0/4" below gives "0".
    QTest::newRow("decimal zero is no value") << "0.0"
                                              << "DEC" << 7 << "";
    QTest::newRow("decimal zero with fraction") << ".0/4"
                                                << "DEC" << 7 << "0";

    // Numeric-value rule: blanks ignored, longest leading number, exponent included,
    // rounded to the nearest integer with halves to even.
    QTest::newRow("blank inside number") << "1 5"
                                         << "FRA" << 7 << "15";
    // The blank inside "1 5" is dropped, giving 15; being above 10, it stays 15 thousandths.
    QTest::newRow("blank inside number, DEC") << "1 5"
                                              << "DEC" << 7 << "15";
    QTest::newRow("trailing letters") << "4abc"
                                      << "FRA" << 7 << "4";
    QTest::newRow("plus sign") << "+4"
                               << "FRA" << 7 << "4";
    // 1e3 is 1000, above 10, so it is already thousandths.
    QTest::newRow("exponent") << "1e3"
                              << "DEC" << 7 << "1000";
    QTest::newRow("exponent with blanks") << "1 E 1"
                                          << "FRA" << 7 << "10";
    QTest::newRow("letter without exponent digits") << "2e"
                                                    << "FRA" << 7 << "2";
    // 25e-1 is 2.5, which rounds half to even, giving 2.
    QTest::newRow("2.5 rounds to even 2") << "25e-1"
                                          << "FRA" << 7 << "2";
    QTest::newRow("3.5 rounds to even 4") << "35e-1"
                                          << "FRA" << 7 << "4";
    QTest::newRow("6.51 rounds up") << "651e-2"
                                    << "FRA" << 7 << "7";
    // 0.4 rounds to 0, and this case expects no value instead of "0".
    QTest::newRow("0.4 rounds to nothing") << "4e-1"
                                           << "FRA" << 7 << "";
    // The numerator 2.5 rounds to 2, so 0-2/2 carries one whole and prints as "1".
    QTest::newRow("half-even in numerator") << "0-2.5/2"
                                            << "FRA" << 7 << "1";

    // Width cuts every result except blanks.
    QTest::newRow("fraction cut at width") << "10 13/16"
                                           << "FRA" << 7 << "10-13/1";
    // 10 13/16 is 10.8125, above 10, so it counts as thousandths and floors to 10.
    QTest::newRow("above 10 is cut, not scaled") << "10 13/16"
                                                 << "DEC" << 7 << "10";
    // A decimal is kept as typed and only cut to the width: "1.234567" becomes "1.234".
    QTest::newRow("decimal cut at width") << "1.234567"
                                          << "FRA" << 5 << "1.234";
    // 9 1/2 is 9500 thousandths, cut to the first three characters, "950".
    QTest::newRow("thousandths cut at width") << "9 1/2"
                                              << "DEC" << 3 << "950";
    // A zero or negative width leaves nothing of a non-blank result.
    QTest::newRow("width 0") << "4"
                             << "FRA" << 0 << "";
    QTest::newRow("negative width") << "4"
                                    << "DEC" << -1 << "";

    // Mode: only the first three characters count, and only "DEC" is thousandths.
    QTest::newRow("DEC prefix") << "4"
                                << "DECIMAL" << 7 << "4000";
    // An empty mode falls back to the fraction form.
    QTest::newRow("empty mode") << "19/16"
                                << "" << 7 << "1-3/16";
    QTest::newRow("other mode") << "4"
                                << "XYZ" << 7 << "4";
    // The mode check is case-sensitive, so "dec" is not thousandths.
    QTest::newRow("lower-case dec") << "4"
                                    << "dec" << 7 << "4";
}

// Runs one row of convert_data through the routine and compares the exact string.
void tst_Measurement::convert() {
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(ConvertMeasurement(text, mode, width), expected);
}

// Each row gives the text and its expected result in each mode; the accepted range is -32768 to
// 32767.
void tst_Measurement::outOfRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("thousandths");

    QTest::newRow("largest") << "32767"
                             << "32767"
                             << "32767";
    QTest::newRow("smallest") << "-32768"
                              << "-32768"
                              << "-327680"; // -32768000 cut to 7
    // One past the top gives no value in either mode instead of clamping.
    QTest::newRow("one above") << "32768"
                               << ""
                               << "";
    QTest::newRow("one below") << "-32769"
                               << ""
                               << "";
    QTest::newRow("five nines") << "99999"
                                << ""
                                << "";
    // Would read as 1 if the value wrapped around.
    QTest::newRow("65537") << "65537"
                           << ""
                           << "";
    // An exponent far beyond any integer must still come back as no value.
    QTest::newRow("huge exponent") << "1e999999999999"
                                   << ""
                                   << "";
    // 32767.5 rounds half to even to 32768, which is past the top, while 32767.4 below rounds to
    // 32767 and fits.
    QTest::newRow("rounds past the top") << "327675e-1"
                                         << ""
                                         << "";
    QTest::newRow("rounds to the top") << "327674e-1"
                                       << "32767"
                                       << "32767";
    // Each part is range-checked on its own, so an out-of-range whole, numerator or denominator
    // gives no value.
    QTest::newRow("whole part") << "40000 1/2"
                                << ""
                                << "";
    QTest::newRow("numerator") << "40000/3"
                               << ""
                               << "";
    QTest::newRow("denominator") << "3/40000"
                                 << ""
                                 << "";
    // Parts at the top of the range still divide normally: 32767/32767 is 1, or 1000 thousandths.
    QTest::newRow("largest parts") << "32767/32767"
                                   << "1"
                                   << "1000";
    // The carried whole inch no longer fits either.
    QTest::newRow("carry past the top") << "32767 16/16"
                                        << ""
                                        << "32768";
}

// Every row is checked in both modes at the width of 7 that callers use.
void tst_Measurement::outOfRange() {
    QFETCH(QString, text);
    QFETCH(QString, fraction);
    QFETCH(QString, thousandths);
    QCOMPARE(ConvertMeasurement(text, "FRA", 7), fraction);
    QCOMPARE(ConvertMeasurement(text, "DEC", 7), thousandths);
}

// Every sixty-fourth, thirty-second, ... half over whole parts 0-9, typed three
// ways: the fraction form is the normal one, reads back to the same thousandths,
// and the thousandths are the whole thousandths below the exact value.
void tst_Measurement::drillChartRoundTrip() {
    // Widths stay under 7, so nothing is cut: the longest fraction, "9-63/64", is exactly 7
    // characters and the largest thousandths, "10000", is 5.
    for (int whole = 0; whole <= 9; ++whole) {
        for (int den : {2, 4, 8, 16, 32, 64}) {
            for (int num = 1; num <= den; ++num) {
                // A numerator equal to its denominator carries one whole, e.g. whole 3 with 16/16
                // gives carriedWhole 4 and rest 0, so the expected text is "4".
                const int carriedWhole = whole + num / den;
                const int rest = num % den;
                // With no whole part the fraction stands alone, e.g. whole 0 with 3/16 expects
                // "3/16", not "0-3/16".
                QString fraction = carriedWhole > 0 ? QString::number(carriedWhole) : QString();
                if (rest != 0)
                    fraction += QString(carriedWhole > 0 ? "-" : "") +
                                QStringLiteral("%1/%2").arg(rest).arg(den);
                // For whole 1 with 3/16 this is (16 + 3) * 1000 / 16 = 19000 / 16 = 1187.
                const QString thousandths =
                    QString::number((whole * den + num) * 1000 / den); // exact floor, all >= 0

                // The same value is typed with a space, with a dash, and as an improper fraction,
                // e.g. "1 3/16", "1-3/16" and "19/16".
                const QStringList typed = {
                    QStringLiteral("%1 %2/%3").arg(whole).arg(num).arg(den),
                    QStringLiteral("%1-%2/%3").arg(whole).arg(num).arg(den),
                    QStringLiteral("%1/%2").arg(whole * den + num).arg(den),
                };
                for (const QString& t : typed) {
                    const QByteArray where = t.toUtf8();
                    QVERIFY2(ConvertMeasurement(t, "FRA", 7) == fraction, where);
                    QVERIFY2(ConvertMeasurement(t, "DEC", 7) == thousandths, where);
                }
                // The normal fraction form must read back to the same thousandths and to itself,
                // so conversion is stable.
                QVERIFY2(ConvertMeasurement(fraction, "DEC", 7) == thousandths, fraction.toUtf8());
                QVERIFY2(ConvertMeasurement(fraction, "FRA", 7) == fraction, fraction.toUtf8());
            }
        }
    }
}

// Arbitrary bytes never crash the routine, and every result fits the width,
// blank texts aside. Thousandths results are numbers unless the text was kept.
void tst_Measurement::fuzz() {
    // A fixed seed makes every run draw the same inputs, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    // Seven bytes in ten come from the characters a measurement uses; the rest are any byte.
    const QByteArray likely = " 0123456789-/.eE+";
    const QStringList modes = {"FRA", "DEC", "DECX", "", "DE", "xyz"};
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]*$"));
    for (int round = 0; round < 300000; ++round) {
        QByteArray bytes;
        // bounded(16) gives lengths 0 to 15, so empty text is included.
        const int length = rng.bounded(16);
        for (int i = 0; i < length; ++i)
            bytes += rng.bounded(10) < 7 ? likely.at(rng.bounded(int(likely.size())))
                                         : static_cast<char>(rng.bounded(256));
        // Odd rounds decode as Latin-1 and even rounds as UTF-8, so both decodings of the same
        // kind of bytes are tried.
        const QString text = round % 2 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
        const QString mode = modes.at(rng.bounded(int(modes.size())));
        // The upper bound is exclusive, so widths run from 1 to 9.
        const int width = rng.bounded(1, 10); // callers pass 5 or 7

        const QString result = ConvertMeasurement(text, mode, width);
        const QString trimmed = trimSpaces(text);
        // The failure message shows the bytes in hex, because the decoded text may not print.
        const QByteArray where = "text '" + bytes.toHex(' ') + "' mode '" + mode.toUtf8() +
                                 "' width " + QByteArray::number(width) + " -> '" +
                                 result.toUtf8() + "'";
        // Blank text must come back as exactly as many spaces as the text holds, whatever the
        // width.
        if (trimmed.isEmpty()) {
            if (result != QString(text.size(), ' '))
                QFAIL(where.constData());
            continue;
        }
        // Every other result fits within the width.
        if (result.size() > width)
            QFAIL(where.constData());
        // A result counts as kept when it equals the trimmed text cut to the width, as a typed
        // decimal such as "1.5" does.
        const bool kept = result == trimmed.left(width);
        // Any mode beginning with "DEC", "DECX" included, must otherwise give an optional minus
        // and digits only; the empty no-value result also matches.
        if (mode.startsWith("DEC") && !kept && !integer.match(result).hasMatch())
            QFAIL(where.constData());
    }
}

// No QApplication is created, because these tests use no widgets.
QTEST_APPLESS_MAIN(tst_Measurement)
#include "tst_Measurement.moc"

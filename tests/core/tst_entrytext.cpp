/*
 * Data-driven tests for three text helpers. ReplaceFirst swaps only the first case-sensitive
 * occurrence of a search string. STRING_PADR pads text with trailing spaces until it measures a
 * given width in twips in a given font. SelectAllOnFocus selects a line edit's whole text. Each
 * *_data slot fills a table, and QtTest feeds its rows one at a time to the slot of the same name,
 * which fetches the columns by name and checks the helper's output.
 */
#include "core/TextHelpers.h"
#include "core/Twips.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QtTest>

class TestEntryText : public QObject {
    Q_OBJECT
private slots:
    void replaceFirst_data();
    void replaceFirst();
    void stringPadr_data();
    void stringPadr();
    void selectAllOnFocus();
};

void TestEntryText::replaceFirst_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("only the first ampersand") << "A&B&C"
                                              << "&"
                                              << "&&"
                                              << "A&&B&C";
    // With no hit the text comes back as it was, spaces included; only a result where a
    // replacement was made is trimmed, as the next row shows.
    QTest::newRow("no hit keeps the spaces") << "  A B  "
                                             << "&"
                                             << "&&"
                                             << "  A B  ";
    // Leading and trailing spaces go once a replacement is made, so "  A&B  " ends as "A&&B".
    QTest::newRow("hit is trimmed") << "  A&B  "
                                    << "&"
                                    << "&&"
                                    << "A&&B";
    // The search is case-sensitive: ".MDB" does not match ".mdb", so nothing changes.
    QTest::newRow("case counts") << "bpdata.mdb"
                                 << ".MDB"
                                 << ".ZIP"
                                 << "bpdata.mdb";
    QTest::newRow("archive name") << "DATA/BPDATA.MDB"
                                  << ".MDB"
                                  << ".ZIP"
                                  << "DATA/BPDATA.ZIP";
    QTest::newRow("placeholder") << "Enter &FINGR pitch"
                                 << "&FINGR"
                                 << "ring finger"
                                 << "Enter ring finger pitch";
    // The occurrence is as long as the search text without its own spaces.
    QTest::newRow("search with spaces") << "AB C D"
                                        << " C "
                                        << "X"
                                        << "ABXC D";
    // An empty search matches at index 0 and covers nothing there, so the replacement is simply
    // put in front and "ABC" becomes "XABC".
    QTest::newRow("empty search is found at the start") << "ABC"
                                                        << ""
                                                        << "X"
                                                        << "XABC";
}

void TestEntryText::replaceFirst() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(ReplaceFirst(text, search, replacement), result);
}

void TestEntryText::stringPadr_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::newRow("short text") << "1/4" << 1000.0;
    QTest::newRow("empty text") << "" << 700.0;
    // Whether this row takes the unchanged branch below depends on the font's real metrics; the
    // checks hold for either outcome.
    QTest::newRow("already wide enough") << "3 15/16 Forward Pitch" << 700.0;
}

void TestEntryText::stringPadr() {
    QFETCH(QString, text);
    QFETCH(double, width);
    // One font is used both for padding and for measuring, so the width checks compare like with
    // like.
    QFont font(mapFontFace(QStringLiteral("MS Sans Serif")));
    font.setPointSizeF(8.25);
    const QFontMetricsF metrics(font);
    auto twipsWide = [&](const QString& t) {
        // horizontalAdvance is in pixels; multiplying by twips per pixel (1440 over the screen's
        // logical dpi, so 15 at 96 dpi) gives twips, the unit of width.
        return metrics.horizontalAdvance(t) * twips::perPixelX();
    };
    const QString padded = STRING_PADR(text, width, font);
    // Padding only appends: the input is a prefix and both trim to the same string. For empty text
    // the result is spaces only.
    QVERIFY(padded.startsWith(text));
    QCOMPARE(padded.trimmed(), text.trimmed());
    // Text already at least as wide as the target comes back untouched.
    if (twipsWide(text) >= width) {
        QCOMPARE(padded, text);
    } else {
        // Otherwise the result reaches the target and removing its last space drops it below, so
        // it holds the fewest spaces that reach the width.
        QVERIFY(twipsWide(padded) >= width);
        QVERIFY(twipsWide(padded.chopped(1)) < width); // no space more than needed
    }
}

void TestEntryText::selectAllOnFocus() {
    QLineEdit edit(QStringLiteral("SMITH,  JOHN"));
    // The cursor is parked mid-text first, so the checks prove the call turns a plain cursor into
    // a selection of the whole text, double space included, starting at 0.
    edit.setCursorPosition(3);
    SelectAllOnFocus(&edit);
    QCOMPARE(edit.selectedText(), QStringLiteral("SMITH,  JOHN"));
    QCOMPARE(edit.selectionStart(), 0);
}

QTEST_MAIN(TestEntryText)
#include "tst_entrytext.moc"

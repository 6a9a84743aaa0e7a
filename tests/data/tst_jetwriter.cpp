// The tests' Jet writer, proven with mdbtools' own programs: what it writes
// must list, describe and export as written before any importer test may
// trust a fixture made with it.
#include "support/JetWriter.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// QStandardPaths::findExecutable searches PATH and returns an empty string when the tool is
// missing. initTestCase relies on that to skip the tests.
QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Waits up to 60 seconds. On a timeout it returns a marker text and leaves *exitCode untouched, so
// a caller's -1 stays. Only standard output is read, decoded as UTF-8.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<did not finish>");
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// mdb-export's CSV: fields quoted with doubled quotes, rows by newlines
// outside quotes.
QList<QStringList> parseCsv(const QString& text) {
    // A state machine over the characters. Inside quotes, a doubled quote becomes one quote
    // character, while commas and newlines are kept as text, so a memo such as "two\nlines" stays
    // one field. Outside quotes, a quote only opens quoting, a comma ends the field and a newline
    // ends the row. Carriage returns are kept as text.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    Q_UNUSED(wasQuoted);
    // Adds a last row that has no newline after it. Text that ends in a newline adds no empty row.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// Passed to mdb-export with -0 as its text for NULL, and expected by sameValue for NULL and for
// empty text.
const QString kNull = QStringLiteral("<NULL>");

// A table of every type the writer knows, over many pages: NULLs, accents,
// CJK, quotes and line breaks, memos inline, on one long-value page and on a
// chain of them, dates from 1900 to 2099.
jet::Table everyType(int rows) {
    using jet::Type;
    // One column for each of the ten types the writer knows.
    jet::Table t{QStringLiteral("KINDS"),
                 {{QStringLiteral("ID"), Type::Long},
                  {QStringLiteral("NAME"), Type::Text, 40},
                  {QStringLiteral("NOTE"), Type::Memo},
                  {QStringLiteral("SMALL"), Type::Integer},
                  {QStringLiteral("FLAG"), Type::YesNo},
                  {QStringLiteral("AMOUNT"), Type::Double},
                  {QStringLiteral("WHEN"), Type::DateTime},
                  {QStringLiteral("TINY"), Type::Byte},
                  {QStringLiteral("RATIO"), Type::Single},
                  {QStringLiteral("PRICE"), Type::Currency}},
                 {}};
    const QStringList names{QStringLiteral("Zoë Ångström"), QStringLiteral("日本語のテキスト"),
                            QStringLiteral("O'Brien, \"Pat\""), QStringLiteral("plain"),
                            QStringLiteral("")};
    // The NULL rules use different divisors, so the NULLs fall in different rows for each column;
    // row 0 is divisible by all of them, so every column that can be NULL is NULL there. Rows 7, 8
    // and 9 are checked before i % 11, so their long memos are never made NULL.
    for (int i = 0; i < rows; ++i) {
        QVariant note = QStringLiteral("memo %1 ü").arg(i);
        if (i == 7)
            note = QString(3000, QLatin1Char('m')); // one long-value page
        else if (i == 8)
            note = QString(9000, QChar(0x6F22)); // a chain of them, UCS-2
        else if (i == 9)
            note = QStringLiteral("two\nlines");
        else if (i % 11 == 0)
            note = QVariant();
        // Dates step 24 days at a time from 1 January 1900, with the hour taken from i % 24. FLAG
        // is true for every third row and never NULL; TINY cycles through 0 to 255.
        t.rows << QVariantList{i,
                               i % 13 == 0 ? QVariant() : QVariant(names[i % names.size()]),
                               note,
                               i % 17 == 0 ? QVariant() : QVariant(i - 1500),
                               i % 3 == 0,
                               i % 19 == 0 ? QVariant() : QVariant(i * 0.25 - 3.5),
                               i % 23 == 0 ? QVariant()
                                           : QVariant(QDateTime(QDate(1900, 1, 1).addDays(i * 24),
                                                                QTime(i % 24, 30, 15))),
                               i % 256,
                               i % 29 == 0 ? QVariant() : QVariant(i / 8.0),
                               i % 31 == 0 ? QVariant() : QVariant(i * 1.2345)};
    }
    // The last date of 2099.
    t.rows.last()[6] = QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59));
    return t;
}

// How mdb-export shows a value, for comparing; numbers compared as numbers.
bool sameValue(jet::Type type, const QVariant& written, const QString& exported) {
    // mdb-export shows yes/no as 1 or 0. This check comes before the NULL check because a null
    // QVariant's toBool() is false, so a NULL flag must show "0".
    if (type == jet::Type::YesNo)
        return exported == (written.toBool() ? QLatin1String("1") : QLatin1String("0"));
    if (written.isNull())
        return exported == kNull;
    // mdb-export shows empty text as it shows NULL; the importer's own tests
    // tell the two apart.
    if (written.userType() == QMetaType::QString && written.toString().isEmpty())
        return exported == kNull;
    switch (type) {
    case jet::Type::Text:
    case jet::Type::Memo:
        return exported == written.toString();
    case jet::Type::DateTime:
        return exported == written.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case jet::Type::Single:
        // Compared at float precision, because a Single column holds only that much; comparing as
        // double would fail for values such as i / 8.0 only if their double and float forms
        // differed.
        return exported.toFloat() == float(written.toDouble());
    case jet::Type::Currency:
        // Both sides are scaled to ten-thousandths and rounded before comparing; 12.3456 becomes
        // 123456 on each side, so small errors in the exported text are ignored.
        return qRound64(exported.toDouble() * 10000) == qRound64(written.toDouble() * 10000);
    default:
        // Long, Integer, Byte and Double values are all compared as doubles.
        return exported.toDouble() == written.toDouble();
    }
}

} // namespace

class TestJetWriter : public QObject {
    Q_OBJECT
private slots:
    // Only mdb-export is looked up here; the other tools are assumed to be installed with it.
    void initTestCase() {
        if (tool("mdb-export").isEmpty())
            QSKIP("mdbtools (mdb-tables, mdb-schema, mdb-export) is not installed");
    }

    void everyTableAndValueReadsBack() {
        TempWorkingFolder folder;
        const jet::Table kinds = everyType(3000);
        const jet::Table empty{QStringLiteral("EMPTY"), {{"A", jet::Type::Text, 5}}, {}};
        const jet::Table other{QStringLiteral("Ünïcode tablé"),
                               {{QStringLiteral("N"), jet::Type::Long}},
                               {{1}, {2}, {QVariant()}}};
        const QString file = folder.file("kinds.mdb");
        QString error;
        QVERIFY2(jet::writeJet4File(file, {kinds, empty, other}, {}, &error), qPrintable(error));
        // Over 50 pages of 4096 bytes, so the rows and memos span many data and long-value pages.
        QVERIFY(QFileInfo(file).size() > 50 * 4096); // many pages

        QCOMPARE(run(tool("mdb-ver"), {file}).trimmed(), QStringLiteral("JET4"));
        // -1 lists one table per line, in the order the tables were written.
        QCOMPARE(run(tool("mdb-tables"), {"-1", file}).split('\n', Qt::SkipEmptyParts),
                 QStringList({"KINDS", "EMPTY", "Ünïcode tablé"}));

        const QString schema = run(tool("mdb-schema"), {file, "-T", "KINDS"});
        for (const char* column :
             {"[ID]\t\t\tLong Integer", "[NAME]\t\t\tText (40)", "[NOTE]\t\t\tMemo/Hyperlink",
              "[SMALL]\t\t\tInteger", "[FLAG]\t\t\tBoolean", "[AMOUNT]\t\t\tDouble",
              "[WHEN]\t\t\tDateTime", "[TINY]\t\t\tByte", "[RATIO]\t\t\tSingle",
              "[PRICE]\t\t\tCurrency"})
            QVERIFY2(schema.contains(QLatin1String(column)), column);

        // The -T format matches the one sameValue uses for DateTime, and -0 makes NULL show as
        // kNull.
        int exitCode = -1;
        const QList<QStringList> rows =
            parseCsv(run(tool("mdb-export"),
                         {"-T", "%Y-%m-%d %H:%M:%S", "-0", kNull, file, "KINDS"}, &exitCode));
        QCOMPARE(exitCode, 0);
        // One line more than the rows written, for the header of column names.
        QCOMPARE(rows.size(), kinds.rows.size() + 1);
        QCOMPARE(rows.first(), QStringList({"ID", "NAME", "NOTE", "SMALL", "FLAG", "AMOUNT", "WHEN",
                                            "TINY", "RATIO", "PRICE"}));
        for (qsizetype r = 0; r < kinds.rows.size(); ++r) {
            const QStringList& got = rows[r + 1];
            QCOMPARE(got.size(), kinds.columns.size());
            for (qsizetype c = 0; c < kinds.columns.size(); ++c)
                QVERIFY2(sameValue(kinds.columns[c].type, kinds.rows[r][c], got[c]),
                         qPrintable(QStringLiteral("row %1 column %2: %3")
                                        .arg(r)
                                        .arg(kinds.columns[c].name, got[c].left(60))));
        }
        // An empty table exports only its header line.
        QCOMPARE(run(tool("mdb-export"), {"-0", kNull, file, "EMPTY"}), QStringLiteral("A\n"));
        QCOMPARE(run(tool("mdb-export"), {"-0", kNull, file, "Ünïcode tablé"}),
                 QStringLiteral("N\n1\n2\n<NULL>\n"));
    }
};

QTEST_GUILESS_MAIN(TestJetWriter)
#include "tst_jetwriter.moc"

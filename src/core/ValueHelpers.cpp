/*
 * Small free helpers for text (trimming, title case, accent folding, upper-case keys), paths and
 * folders, a clock-driven pause and an age in years. The pause and the age read the time through
 * Clock::current(). findEntryNoCase is the shared lookup: resolvePathNoCase uses it with
 * FileNamePart to split a path, and EnsureFolder uses it to test for an entry before making one.
 */
#include "core/ValueHelpers.h"

#include "core/Clock.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

QVariant NullToEmpty(const QVariant& value) {
    if (value.isNull())
        return QString();
    return value;
}

QString trimSpaces(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only ' ' is skipped from either end; for "  ab " start stops at 2 and end at 4, giving "ab",
    // and an all-space text leaves start equal to end, giving "".
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString NameKey(const QString& text) {
    return text.toUpper();
}

QString FoldedText(const QString& text) {
    // Compatibility decomposition splits an accented letter into its base letter and combining
    // marks, which the loop below drops ("É" becomes "E" plus a combining acute, leaving "E").
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining &&
            cat != QChar::Mark_Enclosing)
            bare += c;
    }
    return bare.toUpper();
}

int32_t TrimmedLength(const QString& text) {
    return static_cast<int32_t>(trimSpaces(text).size());
}

QString ToTitleCase(const QString& text) {
    QString result = text.toLower();
    bool startOfWord = true;
    for (QChar& c : result) {
        if (startOfWord)
            c = c.toUpper();
        // Only a space starts a new word, so "mary-ann o'neil" becomes "Mary-ann O'neil" and a tab
        // does not capitalise the letter after it.
        startOfWord = c == QLatin1Char(' ');
    }
    return result;
}

QString findEntryNoCase(const QString& folder, const QString& name) {
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (name.isEmpty())
        return {};
    // An exact match is tried first, so the folder is listed only when the name's case differs.
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    // Hidden and system entries are listed too; among several entries that differ only in case,
    // the first one listed is returned.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

QString resolvePathNoCase(const QString& path) {
    const QString name = FileNamePart(path);
    // The folder keeps its trailing separator, so "data/balls.db" splits into "data/" and
    // "balls.db", and folder + found is again a full path.
    const QString folder = path.left(path.size() - name.size());
    const QString found = findEntryNoCase(folder, name);
    return found.isEmpty() ? path : folder + found;
}

void EnsureFolder(const QString& name) {
    // A file with this name, in any case, also stops the folder from being made.
    if (findEntryNoCase(QString(), name).isEmpty())
        QDir().mkdir(name);
}

void PauseSeconds(int16_t seconds) {
    auto secondsSinceMidnight = [] {
        const QTime t = Clock::current().now().time();
        return t.msecsSinceStartOfDay() / 1000.0;
    };
    // end can pass the day's last second (86395 + 10 = 86405), which the clock never reaches; the
    // "now < 10.0" test ends the pause once the clock has wrapped past midnight.
    const double end = secondsSinceMidnight() + seconds;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const double now = secondsSinceMidnight();
        if (now >= end || now < 10.0)
            loop.quit();
    });
    // Tested before the loop runs, so zero or negative seconds, or a start inside the first ten
    // seconds of the day, return at once.
    const double now = secondsSinceMidnight();
    if (now >= end || now < 10.0)
        return;
    tick.start();
    loop.exec();
}

QString FileNamePart(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString FolderPath(const QString& text) {
    QString folder = trimSpaces(text);
    // Backslashes are turned into "/" only when the text ends in one: "C:\x\" becomes "C:/x/",
    // while "a\b" keeps its backslash and becomes "a\b/".
    if (folder.endsWith(QLatin1Char('\\')))
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

int16_t AgeInYears(const QDate& date) {
    const QDate today = Clock::current().today();
    int years = today.year() - date.year();
    // A person born on the 15th of month 6 is one year younger on the 14th of month 6 than on the
    // 15th; a birth on the 29th of month 2 is counted from the 1st of month 3 in other years.
    if (today.month() < date.month() || (today.month() == date.month() && today.day() < date.day()))
        --years;
    return static_cast<int16_t>(years);
}

/*
 * Builds one line from the clock, the failure and the program's name, and appends it to the error
 * log. The file name is first looked up with findEntryNoCase; when that finds nothing, the plain
 * name is opened.
 */
#include "core/ErrorLog.h"

#include "core/Clock.h"
#include "core/ValueHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {
// Gives the executable's file name without its last suffix. With no application object the path is
// empty, so the name is empty too.
QString programName() {
    const QString path =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return QFileInfo(path).completeBaseName();
}

// One failure is one line: line breaks inside a description would start what
// looks like another entry.
QString oneLine(QString text) {
    // The "\r\n" pair must be replaced before the single characters, or one pair would become two
    // spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

bool LogError(const QString& tag, const Failure& failure) {
    const QDateTime now = Clock::current().now();
    // The C locale keeps AM/PM in English whatever the user's locale. For example, 15:05 gives
    // TIME=03:05 PM.
    const QLocale c = QLocale::c();
    const QString line = QStringLiteral("DATE=%1, TIME=%2, %3, %4, %5, %6, %7\r\n")
                             .arg(c.toString(now.date(), QStringLiteral("MM/dd/yyyy")),
                                  c.toString(now.time(), QStringLiteral("hh:mm AP")),
                                  QString::number(failure.number), oneLine(failure.description),
                                  oneLine(tag), oneLine(failure.source), programName());
    const QString name = QString::fromLatin1(kErrorLogFile);
    const QString found = findEntryNoCase(QString(), name);
    QFile log(found.isEmpty() ? name : found);
    // Append mode creates a missing file. If the file cannot be opened, the function returns false
    // and tells no one.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toUtf8();
    // Success needs every byte written and a successful flush. A short write returns false.
    return log.write(bytes) == bytes.size() && log.flush();
}

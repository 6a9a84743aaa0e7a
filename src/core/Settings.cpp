#include "core/Settings.h"

#include "core/Prompter.h"
#include "core/ValueHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QByteArray kCrLf("\r\n");

QByteArray trimSpaceBytes(const QByteArray& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == ' ')
        ++start;
    while (end > start && text.at(end - 1) == ' ')
        --end;
    return text.mid(start, end - start);
}

// Splits at CR LF, and also at a lone CR or LF so hand-edited files read the same.
QList<QByteArray> splitLines(const QByteArray& data) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(data.mid(start, i - start));
            if (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < data.size())
        lines.append(data.mid(start));
    return lines;
}

bool isHeader(const QByteArray& line) {
    return line.startsWith('[');
}

// Key of a key line (text before the first "=", trimmed); null when no "=".
QByteArray keyOf(const QByteArray& line) {
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : trimSpaceBytes(line.left(eq));
}

QString existingFile(const QString& file) {
    const QString found = findEntryNoCase(QString(), file);
    return found.isEmpty() || !QFileInfo(found).isFile() ? QString() : found;
}

void reportWriteFailure(const QString& file, const QString& reason) {
    showMessage(QStringLiteral("The settings file %1 could not be written: %2").arg(file, reason),
                QStringLiteral("Error"), PromptIcon::Critical);
}
} // namespace

QString ReadSetting(const QString& file, const QString& section, const QString& key) {
    const QString path = existingFile(trimSpaces(file));
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = "[" + trimSpaces(section).toUtf8() + "]";
    const QByteArray wanted = trimSpaces(key).toUtf8();
    bool inTarget = false;
    for (const QByteArray& line : splitLines(f.readAll())) {
        if (isHeader(line)) {
            inTarget = line == header;
            continue;
        }
        if (!inTarget || !line.contains('='))
            continue;
        if (keyOf(line) == wanted)
            return QString::fromUtf8(trimSpaceBytes(line.mid(line.indexOf('=') + 1)));
    }
    return {};
}

bool WriteSetting(const QString& file, const QString& section, const QString& key,
                  const QString& value) {
    const QString name = trimSpaces(file);
    const QByteArray header = "[" + trimSpaces(section).toUtf8() + "]";
    const QByteArray wanted = trimSpaces(key).toUtf8();
    const QByteArray keyLine = wanted + "=" + trimSpaces(value).toUtf8();

    QString path = existingFile(name);
    QByteArray out;
    if (path.isEmpty()) {
        path = name;
        out = header + kCrLf + keyLine + kCrLf + kCrLf;
    } else {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            // Never rebuild a file we could not read: its other keys would be lost.
            reportWriteFailure(path, in.errorString());
            return false;
        }
        const QList<QByteArray> lines = splitLines(in.readAll());
        in.close();

        bool inTarget = false;
        bool found = false;
        bool written = false;
        for (const QByteArray& line : lines) {
            if (line.isEmpty())
                continue;
            if (isHeader(line)) {
                if (inTarget && !written) {
                    out += keyLine + kCrLf;
                    written = true;
                }
                out += kCrLf + line + kCrLf;
                inTarget = line == header;
                found = found || inTarget;
            } else if (inTarget && line.contains('=') && keyOf(line) == wanted) {
                out += keyLine + kCrLf + kCrLf;
                written = true;
            } else {
                out += line + kCrLf;
            }
        }
        if (inTarget && !written)
            out += keyLine + kCrLf;
        if (!found)
            out += kCrLf + header + kCrLf + keyLine + kCrLf;
        if (out.startsWith(kCrLf))
            out.remove(0, 2);
        if (out.endsWith(kCrLf))
            out.chop(2);
        out += kCrLf;

        // A file marked read-only stays as it is, even for a user whose
        // rights would allow replacing it.
        const auto writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!QFileInfo(path).isWritable() || !(QFile::permissions(path) & writeBits)) {
            reportWriteFailure(path, QStringLiteral("the file is read-only"));
            return false;
        }
    }

    // Written to a new file that then replaces the old one, so a failed write
    // never leaves a half-written settings file behind.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit()) {
        reportWriteFailure(path, save.errorString());
        return false;
    }
    return true;
}

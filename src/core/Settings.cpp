#include "core/Settings.h"

#include "core/FileAccess.h"
#include "core/Prompter.h"
#include "core/ValueHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <filesystem>
#include <optional>
#include <system_error>

#if defined(Q_OS_WIN)
#include <io.h>
#elif defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {
const QByteArray kCrLf("\r\n");

// Windows-1252 for 0x80-0x9F; the rest of the 8-bit range is Latin-1. The
// five unassigned bytes keep their own code points, as Windows maps them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

// Text of one line. Files written by other programs on the shop's machines may
// hold paths in the 8-bit Windows code page; a line that is not valid UTF-8 is
// read that way instead of turning its letters into replacement characters.
QString decodeLine(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    return utf8.hasError() ? fromWindows1252(bytes) : text;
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

bool isHeader(const QString& line) {
    return line.startsWith(QLatin1Char('['));
}

// Key of a key line (text before the first "=", trimmed); null when no "=".
QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : trimSpaces(line.left(eq));
}

bool isKeyLine(const QString& line, const QString& key) {
    return line.contains(QLatin1Char('=')) && keyOf(line) == key;
}

QString existingFile(const QString& file) {
    const QString found = findEntryNoCase(QString(), file);
    return found.isEmpty() || !QFileInfo(found).isFile() ? QString() : found;
}

void reportWriteFailure(const QString& file, const QString& reason) {
    showMessage(QStringLiteral("The settings file %1 could not be written: %2").arg(file, reason),
                QStringLiteral("Error"), PromptIcon::Critical);
}

// New contents are written to "<name>.<8 hex digits>.orbtmp" beside the file
// and then renamed over it. The name is this program's own, so a copy left by
// an interrupted write can be told apart from anything a user keeps there.
const QString kTempSuffix = QStringLiteral(".orbtmp");

QRegularExpression tempNamePattern(const QString& name) {
    return QRegularExpression(
        QStringLiteral("^%1\\.[0-9a-f]{8}%2$")
            .arg(QRegularExpression::escape(name), QRegularExpression::escape(kTempSuffix)),
        QRegularExpression::CaseInsensitiveOption);
}

void removeLeftoverTempFiles(const QDir& folder, const QString& name) {
    const QRegularExpression pattern = tempNamePattern(name);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (pattern.match(entry).hasMatch())
            QFile::remove(folder.filePath(entry));
}

std::filesystem::path nativePath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool syncToDisk(QFile& file) {
    if (!file.flush())
        return false;
#if defined(Q_OS_WIN)
    return _commit(file.handle()) == 0;
#elif defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

// Replaces the file's contents so that it holds either the old or the new
// bytes, never part of them. False with the reason otherwise.
bool replaceContents(const QString& path, const QByteArray& data, QString* error) {
    QFileInfo info(path);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        info = QFileInfo(info.canonicalFilePath()); // replace the file the link points to
    const QDir folder = info.absoluteDir();
    const QString name = info.fileName();
    removeLeftoverTempFiles(folder, name);

    QFile temp;
    for (int attempt = 0; attempt < 8 && !temp.isOpen(); ++attempt) {
        const QString tag = QString::number(QRandomGenerator::global()->generate(), 16)
                                .rightJustified(8, QLatin1Char('0'));
        temp.setFileName(folder.filePath(name + QLatin1Char('.') + tag + kTempSuffix));
        // Another name is tried only when this one is taken.
        if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !temp.exists())
            break;
    }
    if (!temp.isOpen()) {
        *error = temp.errorString();
        return false;
    }
    bool ok = temp.write(data) == data.size() && syncToDisk(temp);
    if (ok && info.exists())
        ok = temp.setPermissions(info.permissions());
    if (!ok)
        *error = temp.errorString();
    temp.close();
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(nativePath(temp.fileName()), nativePath(info.absoluteFilePath()),
                                ec);
        if (ec) {
            *error = QString::fromStdString(ec.message());
            ok = false;
        }
    }
    if (!ok)
        temp.remove();
    return ok;
}

QString headerOf(const QString& section) {
    return QLatin1Char('[') + trimSpaces(section) + QLatin1Char(']');
}
} // namespace

QString ReadSetting(const QString& file, const QString& section, const QString& key) {
    const QString path = existingFile(trimSpaces(file));
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString header = headerOf(section);
    const QString wanted = trimSpaces(key);
    bool inTarget = false;
    for (const QByteArray& bytes : splitLines(f.readAll())) {
        const QString line = decodeLine(bytes);
        if (isHeader(line))
            inTarget = line == header;
        else if (inTarget && isKeyLine(line, wanted))
            return trimSpaces(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    }
    return {};
}

namespace {
// The file's new contents after storing one key, from its current contents
// (null when there is no file yet).
QByteArray rewritten(const QByteArray* current, const QString& section, const QString& key,
                     const QString& value) {
    const QString header = headerOf(section);
    const QString wanted = trimSpaces(key);
    const QByteArray keyLine = (wanted + QLatin1Char('=') + trimSpaces(value)).toUtf8();
    if (!current)
        return header.toUtf8() + kCrLf + keyLine + kCrLf + kCrLf;

    QByteArray out;
    bool inTarget = false;
    bool found = false;
    bool written = false;
    for (const QByteArray& bytes : splitLines(*current)) {
        if (bytes.isEmpty())
            continue;
        const QString line = decodeLine(bytes);
        if (isHeader(line)) {
            const bool target = line == header;
            // A second header of the same name continues the section: the
            // key may still be further down.
            if (inTarget && !target && !written) {
                out += keyLine + kCrLf;
                written = true;
            }
            out += kCrLf + bytes + kCrLf;
            inTarget = target;
            found = found || target;
        } else if (inTarget && isKeyLine(line, wanted)) {
            out += keyLine + kCrLf + kCrLf;
            written = true;
        } else {
            out += bytes + kCrLf;
        }
    }
    // A key added at the end of the file gets the empty line after it that
    // a replaced key line has.
    if (inTarget && !written)
        out += keyLine + kCrLf + kCrLf;
    if (!found)
        out += kCrLf + header.toUtf8() + kCrLf + keyLine + kCrLf;
    if (out.startsWith(kCrLf))
        out.remove(0, 2);
    if (out.endsWith(kCrLf))
        out.chop(2);
    out += kCrLf;
    return out;
}

// Stores the keys in order with one replacement of the file; false with the
// reason otherwise (the file is then untouched).
bool storeKeys(const QString& file, const QString& section, const SettingValues& values,
               QString* path, QString* error) {
    const QString name = trimSpaces(file);
    *path = existingFile(name);
    std::optional<QByteArray> contents;
    if (path->isEmpty()) {
        *path = name;
    } else {
        QFile in(*path);
        if (!in.open(QIODevice::ReadOnly)) {
            // Never rebuild a file we could not read: its other keys would be lost.
            *error = in.errorString();
            return false;
        }
        contents = in.readAll();
        in.close();
        if (MarkedReadOnly(*path)) {
            *error = QStringLiteral("the file is read-only");
            return false;
        }
    }
    for (const auto& [key, value] : values)
        contents = rewritten(contents ? &*contents : nullptr, section, key, value);
    return !contents || replaceContents(*path, *contents, error);
}
} // namespace

bool WriteSetting(const QString& file, const QString& section, const QString& key,
                  const QString& value) {
    QString path;
    QString error;
    if (!storeKeys(file, section, {{key, value}}, &path, &error)) {
        reportWriteFailure(path, error);
        return false;
    }
    return true;
}

bool WriteSettings(const QString& file, const QString& section, const SettingValues& values,
                   QString* error) {
    QString path;
    QString reason;
    if (storeKeys(file, section, values, &path, &reason))
        return true;
    if (error)
        *error = QStringLiteral("The settings file %1 could not be written: %2").arg(path, reason);
    return false;
}

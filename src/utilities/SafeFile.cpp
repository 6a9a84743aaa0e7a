/*
 * File helpers for archiving on POSIX systems: copying into a new file that is flushed to disk,
 * renaming over an existing file, making unused temporary names, and sweeping up their leftovers.
 * Failures go into an optional Failure out-parameter holding a code and a description, with errno
 * mapped onto a small set of codes. Helpers return false after filling it, so callers chain them
 * with && and ||. Paths are encoded with QFile::encodeName before they reach the POSIX and
 * std::filesystem calls.
 */
#include "utilities/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <system_error>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace archive {

namespace files {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(native(path).toStdString());
}

// Fills *failure only when one was passed and always returns false, so "return ok || fail(...)"
// yields the result.
bool fail(Failure* failure, int number, const QString& description, const QString& source) {
    if (failure)
        *failure = Failure{number, description, source};
    return false;
}

// A failure of the operating system, by its error number.
bool failErrno(Failure* failure, int error, const QString& what) {
    // For example, ENOSPC becomes kDiskFull and EIO becomes kDiskNotReady. Any errno not listed
    // falls to kAccessError.
    const int number = error == ENOSPC                                        ? kDiskFull
                       : error == ENOENT                                      ? kFileNotFound
                       : error == EBUSY || error == ETXTBSY                   ? kInUse
                       : error == ENOMEDIUM || error == EIO || error == ENXIO ? kDiskNotReady
                                                                              : kAccessError;
    return fail(failure, number,
                QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error))));
}

bool failFile(Failure* failure, const QFile& file, const QString& what) {
    // errno is captured at once, before the QFileInfo calls below can change it.
    const int error = errno;
    int number = kAccessError;
    // Finer codes apply only to open failures, and read or write failures stay kAccessError. A
    // missing file whose folder exists gives kFileNotFound, and otherwise kPathNotFound.
    if (file.error() == QFileDevice::OpenError) {
        if (error == EACCES || error == EPERM || error == EROFS)
            number = kPermissionDenied;
        else if (error == ENOSPC)
            number = kDiskFull;
        else if (!QFileInfo::exists(file.fileName()))
            number = QFileInfo(QFileInfo(file.fileName()).absolutePath()).isDir() ? kFileNotFound
                                                                                  : kPathNotFound;
    }
    return fail(failure, number,
                QStringLiteral("%1 %2: %3").arg(what, file.fileName(), file.errorString()));
}

// Flushes a file's contents to the disk (a removable medium can then be pulled).
bool syncFile(const QString& path, Failure* failure) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failErrno(failure, errno, QStringLiteral("Could not open ") + path);
    const bool ok = ::fsync(fd) == 0;
    // Captured before close(), which can set errno itself.
    const int error = errno;
    ::close(fd);
    return ok || failErrno(failure, error, QStringLiteral("Could not write ") + path);
}

// Flushes a folder's entries, so a rename in it is on the disk too. File
// systems that cannot flush a folder (EINVAL) write their entries at once.
bool syncFolder(const QString& folder, Failure* failure) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failErrno(failure, errno, QStringLiteral("Could not open the folder ") + folder);
    // EINVAL and ENOTSUP count as success, because such file systems cannot flush a folder.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int error = errno;
    ::close(fd);
    return ok || failErrno(failure, error, QStringLiteral("Could not write the folder ") + folder);
}

bool renameOver(const QString& from, const QString& to, Failure* failure) {
    std::error_code ec;
    // std::filesystem::rename replaces an existing target. On POSIX, ec.value() is the system
    // errno that failErrno maps.
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    return !ec || failErrno(failure, ec.value(), QStringLiteral("Could not replace ") + to);
}

// True, after saying why, when no file can be made in the folder of `path`:
// it is missing, or marked read-only (which is honoured even for a user whose
// rights would allow writing there).
bool folderMissing(const QString& path, Failure* failure) {
    const QString folder = QFileInfo(path).absolutePath();
    const QFileInfo info(folder);
    if (!info.isDir()) {
        fail(failure, kPathNotFound, QStringLiteral("The folder %1 does not exist.").arg(folder));
        return true;
    }
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Only the permission bits are tested, not whether this user could actually write.
    if (!(info.permissions() & writeBits)) {
        fail(failure, kPermissionDenied,
             QStringLiteral("Permission denied: the folder %1 is read-only.").arg(folder));
        return true;
    }
    return false;
}

// True, after saying so, when `path` is a file marked read-only: it is kept
// as it is, as the settings file is, whatever the user's rights.
bool markedReadOnly(const QString& path, Failure* failure) {
    const QFileInfo info(path);
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // A missing path or anything other than a regular file is never reported as read-only.
    if (!info.isFile() || (info.permissions() & writeBits))
        return false;
    fail(failure, kPermissionDenied,
         QStringLiteral("Permission denied: %1 is read-only.").arg(path));
    return true;
}

void bump(WorkProgress* progress) {
    if (progress)
        progress->fetch_add(1, std::memory_order_relaxed);
}

// Copies bytes into a new file (never over an existing one), flushed to disk.
bool copyInto(const QString& from, const QString& to, WorkProgress* progress, Failure* failure) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return failFile(failure, in, QStringLiteral("Could not read"));
    QFile out(to);
    // NewOnly makes the open fail when the target exists, so an existing file is never
    // overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failFile(failure, out, QStringLiteral("Could not create"));
    // Copies in kChunk pieces and bumps progress once per piece written, so a file of 2.5 chunks
    // bumps it 3 times.
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            out.close();
            // Each failure after creation removes the partial copy, leaving the target either
            // whole or absent.
            QFile::remove(to);
            return failFile(failure, in, QStringLiteral("Could not read"));
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            const int error = errno;
            out.close();
            QFile::remove(to);
            // A full disk seen in errno gives kDiskFull. Other write failures go through failFile,
            // which gives kAccessError because they are not open errors.
            return error == ENOSPC
                       ? failErrno(failure, error, QStringLiteral("Could not write ") + to)
                       : failFile(failure, out, QStringLiteral("Could not write"));
        }
        bump(progress);
    }
    if (!out.flush()) {
        out.close();
        QFile::remove(to);
        return failFile(failure, out, QStringLiteral("Could not write"));
    }
    out.close();
    // fsync runs on a fresh descriptor after Qt has flushed and closed the file, and if it fails
    // the copy is removed.
    if (!syncFile(to, failure)) {
        QFile::remove(to);
        return false;
    }
    return true;
}

} // namespace files

using namespace files;

QString NotAFile(const QString& path) {
    std::error_code ec;
    // status follows links. An error, including a missing path, gives empty text, and so does a
    // regular file.
    const std::filesystem::file_status st = std::filesystem::status(fsPath(path), ec);
    if (ec)
        return {};
    switch (st.type()) {
    case std::filesystem::file_type::directory:
        return QStringLiteral("a folder");
    case std::filesystem::file_type::fifo:
        return QStringLiteral("a pipe");
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return QStringLiteral("a device");
    case std::filesystem::file_type::socket:
        return QStringLiteral("a socket");
    default:
        return {};
    }
}

QString LinkedFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // canonicalFilePath is empty for a broken link, and the link's own path is then returned.
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

QString TemporaryPath(const QString& folder, const QString& name) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (;;) {
        // Makes an 8-digit hex tag padded with zeros, so 0x3fa gives "name.000003fa.orbtmp". A new
        // tag is drawn until no file has that name.
        const QString tag = QString::number(QRandomGenerator::global()->generate(), 16)
                                .rightJustified(8, QLatin1Char('0'));
        const QString path =
            dir.filePath(name + QLatin1Char('.') + tag + QStringLiteral(".orbtmp"));
        if (!QFileInfo::exists(path))
            return path;
    }
}

void RemoveLeftovers(const QString& folder, const QStringList& names, const QDateTime& startedAt) {
    if (names.isEmpty())
        return;
    QStringList escaped;
    for (const QString& name : names)
        escaped << QRegularExpression::escape(name);
    // Matches the names TemporaryPath makes for the given names, plus their -journal, -wal and
    // -shm side files. Names are regex-escaped and matched regardless of case.
    const QRegularExpression pattern(
        QStringLiteral("^(%1)\\.[0-9a-f]{8}\\.orbtmp(-journal|-wal|-shm)?$")
            .arg(escaped.join(QLatin1Char('|'))),
        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    // Only regular files last changed before startedAt are removed, which spares temporaries made
    // after that moment.
    for (const QFileInfo& entry : entries)
        if (pattern.match(entry.fileName()).hasMatch() && entry.isFile() && !entry.isSymLink() &&
            entry.lastModified() < startedAt)
            QFile::remove(entry.filePath());
}

bool CopyToNewFile(const QString& from, const QString& target, WorkProgress* progress,
                   Failure* failure) {
    // The folder is checked first, so a missing or read-only folder is reported as such rather
    // than as a failed create.
    return !folderMissing(target, failure) && copyInto(from, target, progress, failure);
}

bool MoveOver(const QString& from, const QString& to, Failure* failure) {
    return renameOver(from, to, failure);
}

} // namespace archive

/*
 * Writes a document through a QIODevice into a randomly named file beside the target, and replaces
 * the target by renaming only after every write, the flush to disk and the close succeed. start
 * creates that file with O_EXCL and opens the device. writeData writes at the device position and
 * keeps the first error. commit checks that error, syncs, closes, renames, then flushes the
 * folder. discard, which fail and the destructor also run, removes any temporary file that was not
 * committed. A process-wide hook can make any step fail with an error number instead of touching
 * the disk.
 */
#include "print/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A function-local static, so the hook exists before any DocumentFile and is shared by all of
// them.
DocumentFile::Fault& fault() {
    static DocumentFile::Fault f;
    return f;
}

// With no hook installed this returns 0 and every step goes ahead.
int faultAt(DocumentFile::Step step, qint64 written) {
    return fault() ? fault()(step, written) : 0;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// "<name>.<8 hex digits>.orbtmp" beside the target, as every file this
// program writes in steps is named while it is written.
QString temporaryBeside(const QString& target) {
    const QFileInfo info(target);
    // The 32-bit random number in hex is padded to 8 digits, e.g. 0x3f becomes "0000003f".
    const QString tag = QString::number(QRandomGenerator::global()->generate(), 16)
                            .rightJustified(8, QLatin1Char('0'));
    return info.dir().filePath(info.fileName() + QLatin1Char('.') + tag +
                               QStringLiteral(".orbtmp"));
}
} // namespace

DocumentFile::DocumentFile(const QString& target) : m_target(target) {}

DocumentFile::~DocumentFile() {
    discard();
}

void DocumentFile::setFault(Fault f) {
    fault() = std::move(f);
}

QString DocumentFile::reasonFor(int error) {
    // Full-disk and quota errors share one message; any number not listed gets strerror's text
    // with a period added.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("The disk is full.");
    case EROFS:
        return QStringLiteral("The disk is read-only.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("The folder does not exist.");
    case EISDIR:
        return QStringLiteral("A folder of that name is in the way.");
    default:
        return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
    }
}

// Always false, so callers can write `return fail(...)`; the temporary file is removed as part of
// failing.
bool DocumentFile::fail(int error, QString* reason) {
    if (reason)
        *reason = reasonFor(error);
    discard();
    return false;
}

void DocumentFile::closeHandle() {
    if (m_handle >= 0)
        ::close(m_handle);
    // Set to -1 even when nothing was open, so a second call closes nothing.
    m_handle = -1;
}

bool DocumentFile::start(QString* reason) {
    // A repeated start first drops any earlier temporary file and handle.
    discard();
    m_writeError = 0;
    m_end = 0;
    if (const int error = faultAt(Step::Create, 0))
        return fail(error, reason);
    // A name nobody else uses: created new, never opened through a link.
    for (int attempt = 0; attempt < 100 && m_handle < 0; ++attempt) {
        m_temporary = temporaryBeside(m_target);
        m_handle = ::open(native(m_temporary).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Only EEXIST tries another random name, up to 100 names; any other error stops at once,
        // and errno still holds it below.
        if (m_handle < 0 && errno != EEXIST)
            break;
    }
    if (m_handle < 0) {
        // errno is saved before further calls can change it.
        const int error = errno;
        m_temporary.clear();
        return fail(error, reason);
    }
    // Unbuffered passes each write straight to writeData, so a failed write is recorded at that
    // write.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

qint64 DocumentFile::readData(char*, qint64) {
    return -1;
}

qint64 DocumentFile::writeData(const char* data, qint64 size) {
    if (m_handle < 0 || m_writeError)
        return -1;
    // Writes land at the position QIODevice keeps, so a seek before writing is honoured.
    qint64 at = pos();
    if (const int error = faultAt(Step::Write, at)) {
        m_writeError = error;
        return -1;
    }
    // A short write is followed by another for the rest; the disk filling
    // up then says so.
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_handle, data + done, size_t(size - done), off_t(at + done));
        // An interrupted call retries the same chunk.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no bytes of a non-empty rest counts as a full disk.
            m_writeError = n < 0 ? errno : ENOSPC;
            return -1;
        }
        done += n;
    }
    // m_end is the furthest byte written and is what size() returns; overwriting earlier bytes
    // does not shrink it.
    m_end = std::max(m_end, at + done);
    return done;
}

bool DocumentFile::commit(QString* reason) {
    // EBADF when start did not succeed or the file was already committed or discarded.
    if (m_handle < 0)
        return fail(EBADF, reason);
    if (m_writeError)
        return fail(m_writeError, reason);
    int error = faultAt(Step::Sync, m_end);
    if (!error && ::fsync(m_handle) != 0)
        error = errno;
    if (error)
        return fail(error, reason);
    QIODevice::close();
    error = faultAt(Step::Close, m_end);
    // The handle is cleared whatever close returns, so discard, run through fail, does not close
    // it again.
    const int closed = ::close(m_handle);
    m_handle = -1;
    if (!error && closed != 0)
        error = errno;
    if (error)
        return fail(error, reason);
    error = faultAt(Step::Rename, m_end);
    // std::rename replaces an existing target in one step, so the target is either the old file or
    // the new one.
    if (!error && std::rename(native(m_temporary).constData(), native(m_target).constData()) != 0)
        error = errno;
    if (error)
        return fail(error, reason);
    // Cleared so the destructor's discard does not unlink a name that was renamed away.
    m_temporary.clear();
    // The new name on the disk too; a folder that cannot be flushed has its
    // entries written at once.
    const QString folder = QFileInfo(m_target).absolutePath();
    const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The folder flush is best effort; its errors do not undo a rename that has already succeeded.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void DocumentFile::discard() {
    if (isOpen())
        QIODevice::close();
    closeHandle();
    // A committed file leaves m_temporary empty, so the target itself is never removed here.
    if (!m_temporary.isEmpty())
        ::unlink(native(m_temporary).constData());
    m_temporary.clear();
}

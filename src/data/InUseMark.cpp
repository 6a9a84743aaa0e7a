#include "data/InUseMark.h"

#include <QFile>
#include <QHash>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One byte beyond SQLite's lock bytes (0x40000000 to 0x400001FF), so the mark
// never meets a database lock.
constexpr off_t kMarkByte = 0x40000400;

struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileKey&) const = default;
};
size_t qHash(const FileKey& key, size_t seed = 0) {
    return ::qHash(quint64(key.device), seed) ^ ::qHash(quint64(key.inode), seed);
}

// Handles are kept open for the whole run, one per file: closing any handle
// of a file drops every lock SQLite holds on it in this process.
struct Handle {
    int fd = -1;
    bool writable = false;
};
QHash<FileKey, Handle>& handles() {
    static QHash<FileKey, Handle> h;
    return h;
}
int g_marked = -1;

Handle handleFor(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const FileKey key{st.st_dev, st.st_ino};
    auto it = handles().constFind(key);
    if (it != handles().constEnd())
        return *it;
    Handle h;
    h.fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    h.writable = h.fd >= 0;
    if (h.fd < 0)
        h.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (h.fd < 0)
        return {};
    struct stat opened {};
    if (::fstat(h.fd, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
        ::close(h.fd); // replaced in between: never used by SQLite here
        return {};
    }
    handles().insert(key, h);
    return h;
}

// 0 when set, otherwise errno (EAGAIN or EACCES while another copy holds a
// conflicting mark).
int setMark(int fd, short type, off_t byte = kMarkByte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    lock.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// The byte of one long write: just past the in-use mark.
off_t activityByte(int activity) {
    return kMarkByte + activity;
}

bool validActivity(int activity) {
    return activity >= 1 && activity <= kFileActivities;
}

bool conflict(int error) {
    return error == EAGAIN || error == EACCES;
}
} // namespace

void MarkDatabaseInUse(const QString& path) {
    UnmarkDatabaseInUse();
    const Handle h = handleFor(path);
    if (h.fd < 0)
        return;
    // A restore in another copy holds the file alone for a moment only.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int error = setMark(h.fd, F_RDLCK);
        if (error == 0) {
            g_marked = h.fd;
            return;
        }
        if (!conflict(error))
            return;
        QThread::msleep(50);
    }
}

void UnmarkDatabaseInUse() {
    if (g_marked >= 0)
        setMark(g_marked, F_UNLCK);
    g_marked = -1;
}

DatabaseAlone::DatabaseAlone(const QString& path) {
    const Handle h = handleFor(path);
    if (h.fd < 0 || !h.writable)
        return;
    const int error = setMark(h.fd, F_WRLCK);
    if (error == 0)
        m_handle = h.fd;
    else
        m_refused = conflict(error);
}

DatabaseAlone::~DatabaseAlone() {
    if (m_handle < 0)
        return;
    // This copy's own mark, if it was on the same file, is taken up again.
    setMark(m_handle, m_handle == g_marked ? F_RDLCK : F_UNLCK);
}

bool MarkFileActivity(const QString& path, int activity, bool on) {
    if (!validActivity(activity))
        return false;
    const Handle h = handleFor(path);
    return h.fd >= 0 && setMark(h.fd, on ? F_RDLCK : F_UNLCK, activityByte(activity)) == 0;
}

bool FileActivityElsewhere(const QString& path, int activity) {
    if (!validActivity(activity))
        return false;
    const Handle h = handleFor(path);
    if (h.fd < 0)
        return false;
    // Asked as for a lock of its own: only another copy's mark stands in the way.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = activityByte(activity);
    lock.l_len = 1;
    lock.l_pid = 0;
    return ::fcntl(h.fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

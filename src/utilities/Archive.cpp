#include "utilities/Archive.h"

#include "core/ValueHelpers.h"
#include "data/DataConnection.h"
#include "data/DatabaseMaintenance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <filesystem>
#include <system_error>
#include <thread>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace archive {

namespace {
const QString kSource = QStringLiteral("Archive");
const QString kZipSource = QStringLiteral("libzip");
constexpr qint64 kChunk = 1 << 20;
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(native(path).toStdString());
}

bool fail(Failure* failure, int number, const QString& description,
          const QString& source = kSource) {
    if (failure)
        *failure = Failure{number, description, source};
    return false;
}

// A failure of the operating system, by its error number.
bool failErrno(Failure* failure, int error, const QString& what) {
    const int number = error == ENOSPC                                        ? kDiskFull
                       : error == ENOENT                                      ? kFileNotFound
                       : error == EBUSY || error == ETXTBSY                   ? kInUse
                       : error == ENOMEDIUM || error == EIO || error == ENXIO ? kDiskNotReady
                                                                              : kAccessError;
    return fail(failure, number,
                QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error))));
}

bool failFile(Failure* failure, const QFile& file, const QString& what) {
    const int error = errno;
    int number = kAccessError;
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

bool failZip(Failure* failure, zip_error_t* error, const QString& what) {
    const int code = zip_error_code_zip(error);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(error));
    return fail(failure, code == ZIP_ER_OK ? int(kAccessError) : code,
                QStringLiteral("%1: %2").arg(what, text), kZipSource);
}

bool failZipCode(Failure* failure, int code, const QString& what) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    failZip(failure, &error, what);
    zip_error_fini(&error);
    return false;
}

struct ZipHandle {
    zip_t* za = nullptr;
    ~ZipHandle() {
        if (za)
            zip_discard(za);
    }
};

// Flushes a file's contents to the disk (a removable medium can then be pulled).
bool syncFile(const QString& path, Failure* failure) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failErrno(failure, errno, QStringLiteral("Could not open ") + path);
    const bool ok = ::fsync(fd) == 0;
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
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int error = errno;
    ::close(fd);
    return ok || failErrno(failure, error, QStringLiteral("Could not write the folder ") + folder);
}

bool renameOver(const QString& from, const QString& to, Failure* failure) {
    std::error_code ec;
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
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failFile(failure, out, QStringLiteral("Could not create"));
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            out.close();
            QFile::remove(to);
            return failFile(failure, in, QStringLiteral("Could not read"));
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            const int error = errno;
            out.close();
            QFile::remove(to);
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
    if (!syncFile(to, failure)) {
        QFile::remove(to);
        return false;
    }
    return true;
}

// A file deflated at level 6, as one raw deflate stream.
struct Deflated {
    QByteArray data;
    quint32 crc = 0;
    qint64 size = 0;
};

// Deflates the file in blocks on every core at hand: each block is primed with
// the 32 KB before it (so the stream packs as tightly as one made in a single
// pass) and ends on a byte boundary, so the blocks joined in order are one
// valid stream that any unzip program reads.
bool deflateFile(const QString& file, Deflated* out, WorkProgress* progress, Failure* failure) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return failFile(failure, in, QStringLiteral("Could not read"));
    const qint64 size = in.size();
    QByteArray whole;
    const uchar* base = size > 0 ? in.map(0, size) : nullptr;
    if (size > 0 && !base) {
        whole = in.readAll();
        if (whole.size() != size)
            return failFile(failure, in, QStringLiteral("Could not read"));
        base = reinterpret_cast<const uchar*>(whole.constData());
    }
    static const uchar kNothing = 0;
    if (!base)
        base = &kNothing;

    constexpr qint64 kBlock = 4 << 20;
    constexpr qint64 kWindow = 32 << 10;
    const int blocks = int(std::max<qint64>(1, (size + kBlock - 1) / kBlock));
    const auto count = static_cast<size_t>(blocks);
    std::vector<QByteArray> parts(count);
    std::vector<uLong> crcs(count);
    std::atomic<int> next{0};
    std::atomic<bool> broken{false};
    auto work = [&] {
        z_stream z{};
        if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            broken = true;
            return;
        }
        for (int b = next++; b < blocks && !broken; b = next++) {
            const qint64 begin = b * kBlock;
            const qint64 length = std::min(kBlock, size - begin);
            const bool last = b == blocks - 1;
            deflateReset(&z);
            if (begin > 0) {
                const qint64 window = std::min(kWindow, begin);
                deflateSetDictionary(&z, base + begin - window, uInt(window));
            }
            QByteArray& part = parts[size_t(b)];
            part.resize(qsizetype(deflateBound(&z, uLong(length)) + 64));
            z.next_in = const_cast<Bytef*>(base + begin);
            z.avail_in = uInt(length);
            z.next_out = reinterpret_cast<Bytef*>(part.data());
            z.avail_out = uInt(part.size());
            const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            if (rc != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) {
                broken = true;
                break;
            }
            part.resize(part.size() - qsizetype(z.avail_out));
            crcs[size_t(b)] = crc32(crc32(0, nullptr, 0), base + begin, uInt(length));
            bump(progress);
        }
        deflateEnd(&z);
    };
    const int helpers = std::clamp(int(std::thread::hardware_concurrency()), 1, 4) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < std::min(helpers, blocks - 1); ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    if (broken)
        return fail(failure, kAccessError, QStringLiteral("Could not pack %1.").arg(file),
                    QStringLiteral("zlib"));

    qsizetype total = 0;
    for (const QByteArray& part : parts)
        total += part.size();
    out->data.clear();
    out->data.reserve(total);
    uLong crc = crc32(0, nullptr, 0);
    for (int b = 0; b < blocks; ++b) {
        out->data += parts[size_t(b)];
        parts[size_t(b)] = QByteArray();
        const qint64 length = std::min(kBlock, size - b * kBlock);
        crc = b == 0 ? crcs[0] : crc32_combine(crc, crcs[size_t(b)], z_off_t(length));
    }
    out->crc = quint32(crc);
    out->size = size;
    return true;
}

// Hands already deflated data to the zip library, which then stores it as it is.
struct Precompressed {
    const Deflated* deflated = nullptr;
    time_t modified = 0;
    qint64 position = 0;
    zip_error_t error{};
};

zip_int64_t precompressedSource(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
    auto* p = static_cast<Precompressed*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        p->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 left = p->deflated->data.size() - p->position;
        const qint64 n = std::min<qint64>(left, qint64(length));
        memcpy(data, p->deflated->data.constData() + p->position, size_t(n));
        p->position += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &p->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                    ZIP_STAT_MTIME;
        st->size = zip_uint64_t(p->deflated->size);
        st->comp_size = zip_uint64_t(p->deflated->data.size());
        st->crc = p->deflated->crc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->mtime = p->modified;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&p->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&p->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

bool openZip(const QString& zipPath, ZipHandle& zip, Failure* failure);

// Adds every entry of `older` but `entryName` to `zip` as it is stored there
// (no unpacking and packing again), in its order and with its time, and
// names them in `kept`. `older` must stay open until `zip` is written.
bool copyOtherEntries(zip_t* zip, zip_t* older, const QString& olderPath, const QString& entryName,
                      QStringList* kept, Failure* failure) {
    const zip_int64_t count = zip_get_num_entries(older, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(older, index, ZIP_FL_ENC_GUESS, &stat) != 0 || !stat.name)
            return failZip(failure, zip_get_error(older),
                           QStringLiteral("Could not read ") + olderPath);
        const QString name = QString::fromUtf8(stat.name);
        if (name.compare(entryName, Qt::CaseInsensitive) == 0)
            continue;
        zip_source_t* source = zip_source_zip(zip, older, index, ZIP_FL_COMPRESSED, 0, -1);
        if (!source)
            return failZip(failure, zip_get_error(zip), QStringLiteral("Could not copy ") + name);
        const zip_int64_t added = zip_file_add(zip, stat.name, source, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            zip_source_free(source);
            return failZip(failure, zip_get_error(zip), QStringLiteral("Could not copy ") + name);
        }
        if (stat.valid & ZIP_STAT_MTIME)
            zip_file_set_mtime(zip, static_cast<zip_uint64_t>(added), stat.mtime, 0);
        *kept << name;
    }
    return true;
}

// Writes the new zip `zipPath` holding `file` as `entryName`; with `keepFrom`,
// the other entries of that older zip come first, so packing one database
// into a zip several databases share leaves the others' entries in it.
bool writeZip(const QString& file, const QString& entryName, const QString& zipPath,
              WorkProgress* progress, Failure* failure, const QString& keepFrom = {},
              QStringList* kept = nullptr) {
    Deflated deflated;
    if (!deflateFile(file, &deflated, progress, failure))
        return false;
    int code = 0;
    ZipHandle zip{zip_open(native(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &code)};
    if (!zip.za)
        return failZipCode(failure, code, QStringLiteral("Could not create ") + zipPath);
    ZipHandle older;
    if (!keepFrom.isEmpty() && QFileInfo(keepFrom).isFile()) {
        Failure openFailure;
        if (openZip(keepFrom, older, &openFailure)) {
            if (!copyOtherEntries(zip.za, older.za, keepFrom, entryName, kept, failure))
                return false;
        } else if (openFailure.number != kInvalidFormat) {
            // Entries that cannot be read now are not dropped.
            if (failure)
                *failure = openFailure;
            return false;
        }
        // A file that is no zip at all holds nothing to keep.
    }
    Precompressed state;
    state.deflated = &deflated;
    state.modified = time_t(QFileInfo(file).lastModified().toSecsSinceEpoch());
    zip_error_init(&state.error);
    zip_source_t* source = zip_source_function(zip.za, precompressedSource, &state);
    if (!source)
        return failZip(failure, zip_get_error(zip.za), QStringLiteral("Could not pack ") + file);
    const zip_int64_t index =
        zip_file_add(zip.za, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        zip_error_fini(&state.error);
        return failZip(failure, zip_get_error(zip.za), QStringLiteral("Could not pack ") + file);
    }
    const bool closed = zip_close(zip.za) == 0;
    if (!closed)
        failZip(failure, zip_get_error(zip.za), QStringLiteral("Could not write ") + zipPath);
    else
        zip.za = nullptr;
    zip_error_fini(&state.error);
    return closed;
}

bool openZip(const QString& zipPath, ZipHandle& zip, Failure* failure) {
    if (!QFileInfo(zipPath).isFile()) {
        const QString kind = NotAFile(zipPath);
        if (!kind.isEmpty())
            return fail(failure, kAccessError,
                        QStringLiteral("%1 is %2, not a zip file.").arg(zipPath, kind));
        return fail(failure, kFileNotFound,
                    QStringLiteral("The backup file %1 was not found.").arg(zipPath));
    }
    int code = 0;
    zip.za = zip_open(native(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (zip.za)
        return true;
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_CRC)
        return fail(failure, kInvalidFormat,
                    QStringLiteral("%1 is not a readable zip file.").arg(zipPath));
    return failZipCode(failure, code, QStringLiteral("Could not read ") + zipPath);
}

// Reads the entry to its end (the library checks its checksum there), handing
// each piece to `sink`; returns the bytes read, or -1 after a failure.
qint64 readEntry(zip_t* za, zip_uint64_t index, const QString& what,
                 const std::function<bool(const char*, qint64)>& sink, WorkProgress* progress,
                 Failure* failure) {
    zip_file_t* entry = zip_fopen_index(za, index, 0);
    if (!entry) {
        failZip(failure, zip_get_error(za), QStringLiteral("Could not unpack ") + what);
        return -1;
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), static_cast<zip_uint64_t>(kChunk));
        if (n < 0) {
            failZip(failure, zip_file_get_error(entry), QStringLiteral("Could not unpack ") + what);
            zip_fclose(entry);
            return -1;
        }
        if (n == 0)
            break;
        if (sink && !sink(buffer.constData(), n)) {
            zip_fclose(entry);
            return -1;
        }
        total += n;
        bump(progress);
    }
    const int closed = zip_fclose(entry);
    if (closed != 0) {
        failZipCode(failure, closed, QStringLiteral("Could not unpack ") + what);
        return -1;
    }
    return total;
}

} // namespace

QString NotAFile(const QString& path) {
    std::error_code ec;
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

QString BackupZipName(const QString& databasePath) {
    const QString name = FileNamePart(databasePath);
    QString zip;
    if (!name.contains(QLatin1Char('.'))) {
        zip = QStringLiteral("BPDATA.ZIP");
    } else {
        zip = name;
        const qsizetype at = zip.indexOf(QLatin1String(".MDB"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            zip.replace(at, 4, QStringLiteral(".ZIP"));
    }
    // Letter case aside, as on the removable media and the old platform.
    return zip.compare(name, Qt::CaseInsensitive) == 0 ? QString() : zip;
}

QString LinkedFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

QString TemporaryPath(const QString& folder, const QString& name) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (;;) {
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
    const QRegularExpression pattern(
        QStringLiteral("^(%1)\\.[0-9a-f]{8}\\.orbtmp$").arg(escaped.join(QLatin1Char('|'))),
        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        if (pattern.match(entry.fileName()).hasMatch() && entry.isFile() && !entry.isSymLink() &&
            entry.lastModified() < startedAt)
            QFile::remove(entry.filePath());
}

namespace {
// A zip written under the temporary name `temp`: flushed, read back and
// checked, then renamed over `zipPath`. The temporary file is gone either way.
bool replaceWithChecked(const QString& temp, const QString& entryName, qint64 size,
                        const QString& zipPath, Failure* failure,
                        const QStringList& otherEntries = {}) {
    // The disk writes while the zip is read back from memory.
    Failure syncFailure;
    bool synced = false;
    std::thread syncer([&] { synced = syncFile(temp, &syncFailure); });
    bool ok = VerifyZip(temp, entryName, size, failure);
    for (const QString& other : otherEntries)
        ok = ok && VerifyZip(temp, other, -1, failure);
    syncer.join();
    if (ok && !synced) {
        if (failure)
            *failure = syncFailure;
        ok = false;
    }
    ok = ok && renameOver(temp, zipPath, failure);
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    return syncFolder(QFileInfo(zipPath).absolutePath(), failure);
}
} // namespace

bool SnapshotDatabase(const QString& database, const QString& snapshot, WorkProgress* progress,
                      Failure* failure) {
    DatabaseMaintenance& engine = databaseMaintenance();
    if (!engine.snapshot(database, snapshot, progress, failure))
        return false;
    if (engine.quickCheck(snapshot, database, failure))
        return true;
    QFile::remove(snapshot);
    return false;
}

bool VerifyZip(const QString& zipPath, const QString& entryName, qint64 expectedSize,
               Failure* failure) {
    ZipHandle zip;
    if (!openZip(zipPath, zip, failure))
        return false;
    const zip_int64_t index =
        zip_name_locate(zip.za, entryName.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return fail(failure, kInvalidFormat,
                    QStringLiteral("%1 holds no %2.").arg(zipPath, entryName));
    const qint64 size =
        readEntry(zip.za, static_cast<zip_uint64_t>(index), zipPath, {}, nullptr, failure);
    if (size < 0)
        return false;
    if (expectedSize >= 0 && size != expectedSize)
        return fail(failure, kInvalidFormat,
                    QStringLiteral("%1 holds %2 bytes of %3 instead of %4.")
                        .arg(zipPath)
                        .arg(size)
                        .arg(entryName)
                        .arg(expectedSize));
    return true;
}

bool PackFile(const QString& file, const QString& entryName, const QString& zipPath,
              WorkProgress* progress, Failure* failure) {
    if (folderMissing(zipPath, failure) || markedReadOnly(zipPath, failure))
        return false;
    const QFileInfo target(zipPath);
    const QString temp = TemporaryPath(target.absolutePath(), target.fileName());
    if (!writeZip(file, entryName, temp, progress, failure)) {
        QFile::remove(temp);
        return false;
    }
    return replaceWithChecked(temp, entryName, QFileInfo(file).size(), zipPath, failure);
}

bool PackDatabase(const QString& database, const QString& entryName, const QString& zipPath,
                  WorkProgress* progress, Failure* failure, OtherEntries others) {
    if (folderMissing(zipPath, failure) || markedReadOnly(zipPath, failure))
        return false;
    const QFileInfo target(zipPath);
    const QString snapshot = TemporaryPath(target.absolutePath(), entryName);
    DatabaseMaintenance& engine = databaseMaintenance();
    if (!engine.snapshot(database, snapshot, progress, failure))
        return false;
    {
        // The entry carries the database's own time, not the copy's.
        QFile copy(snapshot);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(QFileInfo(database).lastModified(), QFileDevice::FileModificationTime);
    }
    // The copy is checked while it is packed; the zip replaces the older one
    // only when both went well.
    Failure checkFailure;
    bool checked = false;
    std::thread checker([&] { checked = engine.quickCheck(snapshot, database, &checkFailure); });
    const QString temp = TemporaryPath(target.absolutePath(), target.fileName());
    QStringList kept;
    bool ok = writeZip(snapshot, entryName, temp, progress, failure,
                       others == OtherEntries::Keep ? zipPath : QString(), &kept);
    checker.join();
    if (ok && !checked) {
        if (failure)
            *failure = checkFailure;
        ok = false;
    }
    if (ok)
        ok =
            replaceWithChecked(temp, entryName, QFileInfo(snapshot).size(), zipPath, failure, kept);
    else
        QFile::remove(temp);
    QFile::remove(snapshot);
    return ok;
}

bool PlaceZip(const QString& zipPath, const QString& entryName, const QString& target,
              WorkProgress* progress, Failure* failure) {
    if (folderMissing(target, failure) || markedReadOnly(target, failure))
        return false;
    const QFileInfo info(target);
    const QString temp = TemporaryPath(info.absolutePath(), info.fileName());
    const bool ok = copyInto(zipPath, temp, progress, failure) &&
                    VerifyZip(temp, entryName, -1, failure) && renameOver(temp, target, failure);
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    return syncFolder(info.absolutePath(), failure);
}

bool CopyToNewFile(const QString& from, const QString& target, WorkProgress* progress,
                   Failure* failure) {
    return !folderMissing(target, failure) && copyInto(from, target, progress, failure);
}

bool MoveOver(const QString& from, const QString& to, Failure* failure) {
    return renameOver(from, to, failure);
}

bool UnpackEntry(const QString& zipPath, const QString& entryName, const QString& target,
                 WorkProgress* progress, Failure* failure) {
    ZipHandle zip;
    if (!openZip(zipPath, zip, failure))
        return false;
    const zip_int64_t count = zip_get_num_entries(zip.za, 0);
    zip_int64_t found = -1;
    QString elsewhere;
    for (zip_int64_t i = 0; i < count && found < 0; ++i) {
        const char* raw = zip_get_name(zip.za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (name.compare(entryName, Qt::CaseInsensitive) == 0)
            found = i;
        else if (FileNamePart(name).compare(entryName, Qt::CaseInsensitive) == 0)
            elsewhere = name;
    }
    if (found < 0 && !elsewhere.isEmpty())
        return fail(failure, kInvalidFormat,
                    QStringLiteral("%1 holds %2 only as \"%3\", under a path of its own, so it "
                                   "was not used.")
                        .arg(zipPath, entryName, elsewhere));
    if (found < 0)
        return fail(failure, kInvalidFormat,
                    QStringLiteral("%1 holds no %2.").arg(zipPath, entryName));
    const auto index = static_cast<zip_uint64_t>(found);

    if (folderMissing(target, failure))
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip.za, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        const QStorageInfo volume(QFileInfo(target).absolutePath());
        if (volume.isValid() && volume.bytesAvailable() >= 0 &&
            static_cast<quint64>(volume.bytesAvailable()) < stat.size)
            return fail(failure, kDiskFull,
                        QStringLiteral("There is not enough room in %1 to unpack %2.")
                            .arg(QFileInfo(target).absolutePath(), entryName));
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failFile(failure, out, QStringLiteral("Could not create"));
    Failure writeFailure;
    const qint64 size = readEntry(
        zip.za, index, zipPath,
        [&](const char* data, qint64 n) {
            if (out.write(data, n) == n)
                return true;
            const int error = errno;
            if (error == ENOSPC)
                failErrno(&writeFailure, error, QStringLiteral("Could not write ") + target);
            else
                failFile(&writeFailure, out, QStringLiteral("Could not write"));
            return false;
        },
        progress, failure);
    const bool flushed = size >= 0 && out.flush();
    out.close();
    if (size < 0 || !flushed || !syncFile(target, failure)) {
        if (writeFailure && failure)
            *failure = writeFailure;
        else if (size >= 0 && !flushed)
            failFile(failure, out, QStringLiteral("Could not write"));
        QFile::remove(target);
        return false;
    }
    return true;
}

bool CheckShopDatabase(const QString& path, Failure* failure) {
    return databaseMaintenance().checkRestorable(path, failure);
}

bool ReplaceDatabase(const QString& databasePath, const QString& fresh, const QDateTime& when,
                     QString* safetyCopy, Failure* failure) {
    const QString database = LinkedFile(databasePath);
    const QFileInfo current(database);
    const QString folder = current.absolutePath();
    QString kept;
    const bool replaced = databaseMaintenance().replaceExclusively(
        database,
        [&](Failure* failed) {
            if (current.exists()) {
                const QString base = current.absoluteFilePath() +
                                     QStringLiteral(".before-restore-") +
                                     when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
                for (int n = 1; kept.isEmpty(); ++n) {
                    const QString candidate =
                        n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
                    if (QFileInfo::exists(candidate))
                        continue;
                    // A second name for the same file costs nothing; where the file
                    // system has no such names, a copy. Neither replaces a file.
                    std::error_code ec;
                    std::filesystem::create_hard_link(fsPath(database), fsPath(candidate), ec);
                    if (ec && QFileInfo::exists(candidate))
                        continue;
                    if (ec && !std::filesystem::copy_file(fsPath(database), fsPath(candidate), ec))
                        return failErrno(failed, ec.value(),
                                         QStringLiteral("Could not keep the current database as ") +
                                             candidate);
                    if (!syncFile(candidate, failed)) {
                        QFile::remove(candidate);
                        return false;
                    }
                    kept = candidate;
                }
            }
            if (!renameOver(fresh, current.absoluteFilePath(), failed)) {
                if (!kept.isEmpty())
                    QFile::remove(kept);
                kept.clear();
                return false;
            }
            return true;
        },
        failure);
    if (!replaced)
        return false;
    if (safetyCopy)
        *safetyCopy = kept;
    return syncFolder(folder, failure);
}

bool RestoreFromZip(const QString& zipPath, const QString& databasePath, const QDateTime& when,
                    QString* safetyCopy, WorkProgress* progress, Failure* failure) {
    // The entry has the name the program uses; the new file is made beside
    // the file a link points to, so it can take that file's place.
    const QString entry = QFileInfo(databasePath).fileName();
    const QString database = LinkedFile(databasePath);
    const QFileInfo info(database);
    const QString fresh = TemporaryPath(info.absolutePath(), info.fileName());
    const bool ok = UnpackEntry(zipPath, entry, fresh, progress, failure) &&
                    CheckShopDatabase(fresh, failure) &&
                    ReplaceDatabase(database, fresh, when, safetyCopy, failure);
    if (!ok)
        QFile::remove(fresh);
    return ok;
}

namespace {
QMutex g_locatorMutex;
std::function<QString()> g_locator;

bool flagged(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
}

// The kernel's removable flag belongs to the disk; a partition's folder sits
// inside its disk's folder.
bool removableDevice(const QString& device) {
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString real = QFileInfo(device).canonicalFilePath();
    const QString block = QFileInfo(QStringLiteral("/sys/class/block/") +
                                    FileNamePart(real.isEmpty() ? device : real))
                              .canonicalFilePath();
    if (block.isEmpty())
        return false;
    return flagged(block + QStringLiteral("/removable")) ||
           flagged(QFileInfo(block).absolutePath() + QStringLiteral("/removable"));
}
} // namespace

QString FirstRemovableVolume() {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        const bool mountedAsMedium = root.startsWith(QLatin1String("/media/")) ||
                                     root.startsWith(QLatin1String("/run/media/"));
        if (mountedAsMedium || removableDevice(QString::fromLocal8Bit(volume.device())))
            return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    }
    return {};
}

void setRemovableMediumLocator(std::function<QString()> locator) {
    QMutexLocker lock(&g_locatorMutex);
    g_locator = std::move(locator);
}

QString RemovableMediumRoot() {
    std::function<QString()> locator;
    {
        QMutexLocker lock(&g_locatorMutex);
        locator = g_locator;
    }
    return FolderPath(locator ? locator() : FirstRemovableVolume());
}

} // namespace archive

/*
 * Packs one file into a zip and reads entries back out, with the deflate done in memory before the
 * zip library sees the data. deflateFile produces one raw deflate stream and its checksum.
 * writeZip hands that stream to the library through precompressedSource, after copying across the
 * other entries of an older zip untouched. Every zip is written under a temporary name, checked by
 * VerifyZip and only then renamed over its final name, through replaceWithChecked, PackFile and
 * PlaceZip. UnpackEntry streams one entry into a new file and deletes that file again on any
 * failure.
 */
#include "utilities/ZipArchive.h"

#include "core/ValueHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <thread>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstring>

namespace archive {

using namespace files;

namespace {
// Source name given to every failure the zip library reports.
const QString kZipSource = QStringLiteral("libzip");

// Turns a library error into a Failure with the library's own text. An error carrying ZIP_ER_OK,
// which has no number of its own, is reported as kAccessError. Returns whatever fail returns.
bool failZip(Failure* failure, zip_error_t* error, const QString& what) {
    const int code = zip_error_code_zip(error);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(error));
    return fail(failure, code == ZIP_ER_OK ? int(kAccessError) : code,
                QStringLiteral("%1: %2").arg(what, text), kZipSource);
}

// For calls that give back only an error code, such as a failed zip_open or zip_fclose: builds a
// temporary zip_error_t from the code so failZip can take its text, then releases it. Always
// returns false.
bool failZipCode(Failure* failure, int code, const QString& what) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    failZip(failure, &error, what);
    zip_error_fini(&error);
    return false;
}

// Owns an open zip. Any zip still held when it goes out of scope is discarded unwritten, so only
// an explicit zip_close ever writes one; whoever closes it must set za to null.
struct ZipHandle {
    zip_t* za = nullptr;
    ~ZipHandle() {
        if (za)
            zip_discard(za);
    }
};

// A file deflated at level 6, as one raw deflate stream.
struct Deflated {
    // The raw deflate stream, with no zlib or gzip header.
    QByteArray data;
    // CRC-32 of the unpacked bytes, as the zip entry needs it.
    quint32 crc = 0;
    // Unpacked length in bytes.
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
    // The file is mapped when possible and read whole into memory otherwise. Either way, every
    // block can reach the 32 KB before it without seeking.
    const uchar* base = size > 0 ? in.map(0, size) : nullptr;
    if (size > 0 && !base) {
        whole = in.readAll();
        if (whole.size() != size)
            return failFile(failure, in, QStringLiteral("Could not read"));
        base = reinterpret_cast<const uchar*>(whole.constData());
    }
    // An empty file maps to nothing, so base points at a dummy byte and zlib never gets a null
    // input pointer.
    static const uchar kNothing = 0;
    if (!base)
        base = &kNothing;

    constexpr qint64 kBlock = 4 << 20;
    constexpr qint64 kWindow = 32 << 10;
    // Rounds up, and an empty file still makes one block. Example: 10 MB gives (10 + 4 − 1) / 4 =
    // 3 blocks of 4, 4 and 2 MB.
    const int blocks = int(std::max<qint64>(1, (size + kBlock - 1) / kBlock));
    const auto count = static_cast<size_t>(blocks);
    std::vector<QByteArray> parts(count);
    std::vector<uLong> crcs(count);
    // Each thread takes the next free block number from here until none are left, so blocks are
    // shared out with no fixed assignment.
    std::atomic<int> next{0};
    // Set by any thread whose deflate fails; all threads then stop at their next block.
    std::atomic<bool> broken{false};
    auto work = [&] {
        z_stream z{};
        // A negative window size means raw deflate. Level 6 and memory level 8 match the Deflated
        // description.
        if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            broken = true;
            return;
        }
        for (int b = next++; b < blocks && !broken; b = next++) {
            const qint64 begin = b * kBlock;
            const qint64 length = std::min(kBlock, size - begin);
            const bool last = b == blocks - 1;
            // Reset rather than re-initialised, so one z_stream serves all the blocks a thread
            // takes.
            deflateReset(&z);
            if (begin > 0) {
                const qint64 window = std::min(kWindow, begin);
                // Uses the up to 32 KB just before the block as the dictionary, so matches can
                // reach back across the block boundary. Example: block 1 begins at 4 MB and is
                // primed with bytes 4 MB − 32 KB up to 4 MB.
                deflateSetDictionary(&z, base + begin - window, uInt(window));
            }
            QByteArray& part = parts[size_t(b)];
            // Sized to deflateBound plus spare room for the bytes a sync flush adds, so a single
            // deflate call can always take the whole block.
            part.resize(qsizetype(deflateBound(&z, uLong(length)) + 64));
            z.next_in = const_cast<Bytef*>(base + begin);
            z.avail_in = uInt(length);
            z.next_out = reinterpret_cast<Bytef*>(part.data());
            z.avail_out = uInt(part.size());
            // Every block but the last ends with a sync flush, which closes it on a byte boundary
            // with no final-block marker. Only the last block finishes the stream.
            const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            // Any output left unconsumed or a wrong return code marks the whole pack as failed;
            // nothing is retried.
            if (rc != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) {
                broken = true;
                break;
            }
            part.resize(part.size() - qsizetype(z.avail_out));
            // Each block gets its own checksum, so threads never wait on one another; the
            // checksums are joined in order afterwards.
            crcs[size_t(b)] = crc32(crc32(0, nullptr, 0), base + begin, uInt(length));
            bump(progress);
        }
        deflateEnd(&z);
    };
    // At most three helper threads next to the calling thread, and never more helpers than blocks
    // beyond the first. A single-block file is deflated on the calling thread alone.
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
        // Each part is freed as soon as it has been appended, so the whole stream is not held
        // twice.
        parts[size_t(b)] = QByteArray();
        const qint64 length = std::min(kBlock, size - b * kBlock);
        // crc32_combine needs the length of the part being appended. Example: for 10 MB, block 1
        // is combined with length 4 MB and block 2 with length 2 MB.
        crc = b == 0 ? crcs[0] : crc32_combine(crc, crcs[size_t(b)], z_off_t(length));
    }
    out->crc = quint32(crc);
    out->size = size;
    return true;
}

// Hands already deflated data to the zip library, which then stores it as it is.
struct Precompressed {
    // Must stay alive until zip_close, because the library reads the source only while it writes
    // the zip.
    const Deflated* deflated = nullptr;
    time_t modified = 0;
    // Read offset into deflated->data, set back to 0 on each open.
    qint64 position = 0;
    zip_error_t error{};
};

// Callback behind zip_source_function. It serves the stored deflate bytes and reports them as
// deflate data with known sizes and checksum, which lets the library store them as they are.
zip_int64_t precompressedSource(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
    auto* p = static_cast<Precompressed*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        p->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Returns 0 once the data is used up, which is how the library sees the end.
        const qint64 left = p->deflated->data.size() - p->position;
        const qint64 n = std::min<qint64>(left, qint64(length));
        memcpy(data, p->deflated->data.constData() + p->position, size_t(n));
        p->position += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
    // Nothing to release here: the state belongs to writeZip's stack frame.
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &p->error);
        if (!st)
            return -1;
        // Reports both sizes, the CRC and the method. These values mark the data as already
        // compressed.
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
        // Hands the last error set in p->error back to the library.
        return zip_error_to_data(&p->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        // Lists only the commands handled above. Any other command falls to the default branch and
        // fails with ZIP_ER_OPNOTSUPP.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&p->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Declared here because writeZip uses it and its definition follows below.
bool openZip(const QString& zipPath, ZipHandle& zip, Failure* failure);

// Adds every entry of `older` but `entryName` to `zip` as it is stored there
// (no unpacking and packing again), in its order and with its time, and
// names them in `kept`. `older` must stay open until `zip` is written.
bool copyOtherEntries(zip_t* zip, zip_t* older, const QString& olderPath, const QString& entryName,
                      QStringList* kept, Failure* failure) {
    // Entries are visited in index order, so the new zip keeps the older zip's order.
    const zip_int64_t count = zip_get_num_entries(older, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(older, index, ZIP_FL_ENC_GUESS, &stat) != 0 || !stat.name)
            return failZip(failure, zip_get_error(older),
                           QStringLiteral("Could not read ") + olderPath);
        const QString name = QString::fromUtf8(stat.name);
        // The entry being replaced is left out, whatever its letter case, so the new copy does not
        // sit beside the old one.
        if (name.compare(entryName, Qt::CaseInsensitive) == 0)
            continue;
        // ZIP_FL_COMPRESSED copies the stored bytes raw, which is why `older` must stay open until
        // `zip` is closed.
        zip_source_t* source = zip_source_zip(zip, older, index, ZIP_FL_COMPRESSED, 0, -1);
        if (!source)
            return failZip(failure, zip_get_error(zip), QStringLiteral("Could not copy ") + name);
        const zip_int64_t added = zip_file_add(zip, stat.name, source, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            // A source that was not added still belongs to the caller and is freed here.
            zip_source_free(source);
            return failZip(failure, zip_get_error(zip), QStringLiteral("Could not copy ") + name);
        }
        // Keeps the older entry's time only when the older zip recorded one.
        if (stat.valid & ZIP_STAT_MTIME)
            zip_file_set_mtime(zip, static_cast<zip_uint64_t>(added), stat.mtime, 0);
        *kept << name;
    }
    return true;
}
} // namespace

namespace zipfiles {
// Writes the new zip `zipPath` holding `file` as `entryName`; with `keepFrom`,
// the other entries of that older zip come first, so packing one database
// into a zip several databases share leaves the others' entries in it.
bool writeZip(const QString& file, const QString& entryName, const QString& zipPath,
              WorkProgress* progress, Failure* failure, const QString& keepFrom,
              QStringList* kept) {
    // The deflate runs before the zip is created, so a file that cannot be read or packed leaves
    // no zip behind.
    Deflated deflated;
    if (!deflateFile(file, &deflated, progress, failure))
        return false;
    int code = 0;
    // ZIP_EXCL makes this fail when zipPath already exists, so writeZip only ever makes a new
    // file.
    ZipHandle zip{zip_open(native(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &code)};
    if (!zip.za)
        return failZipCode(failure, code, QStringLiteral("Could not create ") + zipPath);
    // Declared after `zip` so it is destroyed first, yet it lives through zip_close below while
    // copied entries are read from it.
    ZipHandle older;
    if (!keepFrom.isEmpty() && QFileInfo(keepFrom).isFile()) {
        Failure openFailure;
        // The open failure is collected apart, because one kind of failure is allowed.
        if (openZip(keepFrom, older, &openFailure)) {
            if (!copyOtherEntries(zip.za, older.za, keepFrom, entryName, kept, failure))
                return false;
        } else if (openFailure.number != kInvalidFormat) {
            // Entries that cannot be read now are not dropped.
            if (failure)
                *failure = openFailure;
            // Any other open failure, such as a read error, stops the write, so the older zip's
            // other entries are never silently dropped.
            return false;
        }
        // A file that is no zip at all holds nothing to keep.
    }
    // Declared after `zip`, and still alive at zip_close, when the library reads the deflated data
    // through it.
    Precompressed state;
    state.deflated = &deflated;
    // The entry takes the file's last-modified time, in whole seconds.
    state.modified = time_t(QFileInfo(file).lastModified().toSecsSinceEpoch());
    zip_error_init(&state.error);
    zip_source_t* source = zip_source_function(zip.za, precompressedSource, &state);
    if (!source)
        return failZip(failure, zip_get_error(zip.za), QStringLiteral("Could not pack ") + file);
    const zip_int64_t index =
        zip_file_add(zip.za, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        // Releases the state's error before reporting; the ZipHandle then discards the unwritten
        // zip.
        zip_error_fini(&state.error);
        return failZip(failure, zip_get_error(zip.za), QStringLiteral("Could not pack ") + file);
    }
    // The zip file is written only here. On failure za stays set, so ZipHandle discards it. On
    // success the library has already freed it, so za is cleared.
    const bool closed = zip_close(zip.za) == 0;
    if (!closed)
        failZip(failure, zip_get_error(zip.za), QStringLiteral("Could not write ") + zipPath);
    else
        zip.za = nullptr;
    zip_error_fini(&state.error);
    return closed;
}
} // namespace zipfiles

using namespace zipfiles;

namespace {
// Opens a zip read-only with consistency checks. Failures are split into three kinds: the path is
// something other than a file, the file is missing, or the file is not a zip. Other open errors
// keep the library's code.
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
    // These three codes mean the file is not a usable zip. writeZip treats exactly this
    // kInvalidFormat as "nothing to keep".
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
    // Opened unpacking, so `sink` receives the original bytes.
    zip_file_t* entry = zip_fopen_index(za, index, 0);
    if (!entry) {
        failZip(failure, zip_get_error(za), QStringLiteral("Could not unpack ") + what);
        return -1;
    }
    // One 1 MiB buffer is reused for every read.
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
        // A null sink only reads and throws the bytes away, which is how VerifyZip checks an
        // entry. A sink returning false stops the read and leaves any failure report to the sink.
        if (sink && !sink(buffer.constData(), n)) {
            zip_fclose(entry);
            return -1;
        }
        total += n;
        bump(progress);
    }
    // A checksum mismatch can surface only at this close, so the count is returned only after it.
    const int closed = zip_fclose(entry);
    if (closed != 0) {
        failZipCode(failure, closed, QStringLiteral("Could not unpack ") + what);
        return -1;
    }
    return total;
}

} // namespace

namespace zipfiles {
// A zip written under the temporary name `temp`: flushed, read back and
// checked, then renamed over `zipPath`. The temporary file is gone either way.
bool replaceWithChecked(const QString& temp, const QString& entryName, qint64 size,
                        const QString& zipPath, Failure* failure, const QStringList& otherEntries) {
    // The disk writes while the zip is read back from memory.
    Failure syncFailure;
    bool synced = false;
    // The flush runs on its own thread while the checks read the zip back. Its failure is kept
    // apart so a check failure reported in `failure` is not overwritten.
    std::thread syncer([&] { synced = syncFile(temp, &syncFailure); });
    bool ok = VerifyZip(temp, entryName, size, failure);
    // The other entries are checked for intact unpacking only, with no size check. The && stops at
    // the first failure and keeps its description.
    for (const QString& other : otherEntries)
        ok = ok && VerifyZip(temp, other, -1, failure);
    syncer.join();
    // A flush failure is reported only when every check passed.
    if (ok && !synced) {
        if (failure)
            *failure = syncFailure;
        ok = false;
    }
    ok = ok && renameOver(temp, zipPath, failure);
    if (!ok) {
        // On any failure before or during the rename, the temporary file is deleted and the older
        // zip at zipPath is untouched.
        QFile::remove(temp);
        return false;
    }
    // By this point the zip already stands at zipPath. A false return here means only that the
    // folder entry could not be flushed.
    return syncFolder(QFileInfo(zipPath).absolutePath(), failure);
}
} // namespace zipfiles

bool VerifyZip(const QString& zipPath, const QString& entryName, qint64 expectedSize,
               Failure* failure) {
    ZipHandle zip;
    if (!openZip(zipPath, zip, failure))
        return false;
    // Looked up ignoring letter case.
    const zip_int64_t index =
        zip_name_locate(zip.za, entryName.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return fail(failure, kInvalidFormat,
                    QStringLiteral("%1 holds no %2.").arg(zipPath, entryName));
    // Unpacks the whole entry with no sink, just to have its checksum and length checked.
    const qint64 size =
        readEntry(zip.za, static_cast<zip_uint64_t>(index), zipPath, {}, nullptr, failure);
    if (size < 0)
        return false;
    // A negative expectedSize skips the size check.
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
    // Both conditions are checked before anything is written, and each one reports its own reason.
    if (folderMissing(zipPath, failure) || markedReadOnly(zipPath, failure))
        return false;
    const QFileInfo target(zipPath);
    const QString temp = TemporaryPath(target.absolutePath(), target.fileName());
    // With no keepFrom, the new zip holds this single entry.
    if (!writeZip(file, entryName, temp, progress, failure)) {
        QFile::remove(temp);
        return false;
    }
    // The size checked against is the source file's size on disk, read after packing.
    return replaceWithChecked(temp, entryName, QFileInfo(file).size(), zipPath, failure);
}

bool PlaceZip(const QString& zipPath, const QString& entryName, const QString& target,
              WorkProgress* progress, Failure* failure) {
    if (folderMissing(target, failure) || markedReadOnly(target, failure))
        return false;
    const QFileInfo info(target);
    const QString temp = TemporaryPath(info.absolutePath(), info.fileName());
    // The copy is checked for the entry before it can replace target, so a damaged source zip
    // never replaces a good one.
    const bool ok = copyInto(zipPath, temp, progress, failure) &&
                    VerifyZip(temp, entryName, -1, failure) && renameOver(temp, target, failure);
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    return syncFolder(info.absolutePath(), failure);
}

bool UnpackEntry(const QString& zipPath, const QString& entryName, const QString& target,
                 WorkProgress* progress, Failure* failure) {
    ZipHandle zip;
    if (!openZip(zipPath, zip, failure))
        return false;
    const zip_int64_t count = zip_get_num_entries(zip.za, 0);
    zip_int64_t found = -1;
    QString elsewhere;
    // Stops at the first entry whose whole name matches, ignoring case. Entries matching only by
    // file name are remembered, and the last such name is kept.
    for (zip_int64_t i = 0; i < count && found < 0; ++i) {
        const char* raw = zip_get_name(zip.za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (name.compare(entryName, Qt::CaseInsensitive) == 0)
            found = i;
        else if (FileNamePart(name).compare(entryName, Qt::CaseInsensitive) == 0)
            elsewhere = name;
    }
    // An entry stored under a folder inside the zip is refused by name, so the message can say
    // where the entry is.
    if (found < 0 && !elsewhere.isEmpty())
        return fail(failure, kInvalidFormat,
                    QStringLiteral("%1 holds %2 only as \"%3\", under a path of its own, so it "
                                   "was not used.")
                        .arg(zipPath, entryName, elsewhere));
    if (found < 0)
        return fail(failure, kInvalidFormat,
                    QStringLiteral("%1 holds no %2.").arg(zipPath, entryName));
    const auto index = static_cast<zip_uint64_t>(found);

    // Checked only once the entry is known to exist.
    if (folderMissing(target, failure))
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The free-space check runs only when the entry's size is known and the volume reports its
    // free space. Otherwise the write goes ahead and any shortage shows as a write failure.
    if (zip_stat_index(zip.za, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        const QStorageInfo volume(QFileInfo(target).absolutePath());
        if (volume.isValid() && volume.bytesAvailable() >= 0 &&
            static_cast<quint64>(volume.bytesAvailable()) < stat.size)
            return fail(failure, kDiskFull,
                        QStringLiteral("There is not enough room in %1 to unpack %2.")
                            .arg(QFileInfo(target).absolutePath(), entryName));
    }
    QFile out(target);
    // NewOnly makes this fail when target already exists, so an existing file is never
    // overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failFile(failure, out, QStringLiteral("Could not create"));
    Failure writeFailure;
    const qint64 size = readEntry(
        zip.za, index, zipPath,
        [&](const char* data, qint64 n) {
            if (out.write(data, n) == n)
                return true;
            // errno is read at once, before other calls can change it. Disk full is then reported
            // by its system error, and any other error by the file's own message.
            const int error = errno;
            if (error == ENOSPC)
                failErrno(&writeFailure, error, QStringLiteral("Could not write ") + target);
            else
                failFile(&writeFailure, out, QStringLiteral("Could not write"));
            return false;
        },
        progress, failure);
    // The flush runs only when the whole entry was read and written.
    const bool flushed = size >= 0 && out.flush();
    out.close();
    if (size < 0 || !flushed || !syncFile(target, failure)) {
        // A write failure takes precedence: the readEntry call itself sets no failure when the
        // sink stops it.
        if (writeFailure && failure)
            *failure = writeFailure;
        else if (size >= 0 && !flushed)
            failFile(failure, out, QStringLiteral("Could not write"));
        // The half-written file is deleted on every failure path, including a failed flush to
        // disk.
        QFile::remove(target);
        return false;
    }
    return true;
}

} // namespace archive

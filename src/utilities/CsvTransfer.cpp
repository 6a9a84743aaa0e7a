#include "utilities/CsvTransfer.h"

#include "core/Clock.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/LongWrite.h"
#include "data/RecordServices.h"
#include "data/Schema.h"
#include "data/SqlDialect.h"
#include "records/BowlerRecord.h"
#include "utilities/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// How often a long run tells its progress (and can be cancelled).
constexpr qint64 kProgressStep = 256;

DataConnection& data() {
    return DataConnections::instance().Data1;
}

bool tell(const CsvProgress& progress, qint64 done, qint64 total) {
    if (!progress || (done % kProgressStep != 0 && done != total))
        return true;
    return progress(done, total);
}

CsvOutcome failed(const QString& why) {
    CsvOutcome o;
    o.problems << why;
    return o;
}

CsvOutcome cancelled() {
    CsvOutcome o;
    o.cancelled = true;
    return o;
}

// ---- Words for the user ------------------------------------------------

// Card and ball columns in plain words (the card screen's own captions change
// with the hand); the ball screen's captions where it has them.
struct ColumnWords {
    const char* column;
    const char* words;
};
constexpr ColumnWords kColumnWords[] = {
    {"BP_PIDNUM", "Bowler Id#"},
    {"BP_PINUSE", "In use"},
    {"BP_HIDNUM", "Bowler Id#"},
    {"BP_HCARD", "Card number"},
    {"BP_HGRIP", "Use Grips"},
    {"BP_HGRIPN", "Grips"},
    {"BP_HINSERT", "Insert"},
    {"BP_HBRIDGE", "Bridge"},
    {"BP_HOFFSET", "Thumb offset"},
    {"BP_HCLT", "Center line transposition"},
    {"BP_HPAP", "Positive axis point, left/right"},
    {"BP_HPAPUP", "Positive axis point, up"},
    {"BP_HPAPDN", "Positive axis point, down"},
    {"BP_HTSIZE", "Thumb size"},
    {"BP_HTRIGHT", "Thumb right lateral pitch"},
    {"BP_HTLEFT", "Thumb left lateral pitch"},
    {"BP_HTREV", "Thumb reverse pitch"},
    {"BP_HTFOR", "Thumb forward pitch"},
    {"BP_HOVALR1", "Thumb ovalness, top right"},
    {"BP_HOVALR2", "Thumb ovalness, bottom right"},
    {"BP_HOVALL1", "Thumb ovalness, top left"},
    {"BP_HOVALL2", "Thumb ovalness, bottom left"},
    {"BP_HOVALA", "Oval angle"},
    {"BP_HMILL", "Thumb end mill"},
    {"BP_HMFSIZE", "Left finger hole size"},
    {"BP_HMFLEFT", "Left finger left lateral pitch"},
    {"BP_HMFRIGH", "Left finger right lateral pitch"},
    {"BP_HMFREV", "Left finger reverse pitch"},
    {"BP_HMFFOR", "Left finger forward pitch"},
    {"BP_HRFSIZE", "Right finger hole size"},
    {"BP_HRFLEFT", "Right finger left lateral pitch"},
    {"BP_HRFRIGH", "Right finger right lateral pitch"},
    {"BP_HRFREV", "Right finger reverse pitch"},
    {"BP_HRFFOR", "Right finger forward pitch"},
    {"BP_HSPANR", "Span to the right finger"},
    {"BP_HSPANL", "Span to the left finger"},
    {"BP_HHAND", "Hand"},
    {"BP_HGRIPTY", "Grip type"},
    {"BP_HNICKN", "Name to be put on the ball"},
    {"BP_HPRO", "Measured By"},
    {"BP_HINDEX", "Index"},
    {"BP_HINDXSZ", "Index hole size"},
    {"BP_HINDXFH", "Index hole from the finger hole"},
    {"BP_HINDXTH", "Index hole from the thumb hole"},
    {"BP_HPINKY", "Pinky"},
    {"BP_HPNKYSZ", "Pinky hole size"},
    {"BP_HPNKYFH", "Pinky hole from the finger hole"},
    {"BP_HPNKYTH", "Pinky hole from the thumb hole"},
    {"BP_HNOTHMB", "Doesn't use thumb"},
    {"BP_HDATE", "Date"},
    {"BP_HBEVEL", "Bevel"},
    {"BP_HNOTE", "Note"},
    {"BP_HFOVAL", "Finger Oval"},
    {"BP_HMFCT", "Left finger cut"},
    {"BP_HMFEM", "Left finger end mill"},
    {"BP_HRFCT", "Right finger cut"},
    {"BP_HRFEM", "Right finger end mill"},
    {"BP_HSLUG", "Slug"},
    {"BP_HFGRIP", "Full grip"},
    {"BP_BIDNUM", "Bowler Id#"},
    {"BP_BNAME", "Ball Name"},
    {"BP_BWEIGHT", "Weight"},
    {"BP_BTOPW", "Initial Top Wt."},
    {"BP_BPINLOC", "Initial Pin Location"},
    {"BP_BCOLOR", "Ball Color"},
    {"BP_BSURF", "Surface"},
    {"BP_BTOP", "Top Wt."},
    {"BP_BBOTTOM", "Bot Wt."},
    {"BP_BSIDE", "Side Wt."},
    {"BP_BNEG", "Neg Wt."},
    {"BP_BFINGER", "Finger Wt."},
    {"BP_BTHUMB", "Thumb Wt."},
    {"BP_BCG", "CG from PAP"},
    {"BP_BPIN", "Pin from PAP"},
    {"BP_BHOLE", "Wt. Hole - CG"},
    {"BP_BDRILL", "Drilling"},
    {"BP_BBALL", "Ball number"},
    {"BP_BPRO", "Drilled By"},
    {"BP_BDATE", "Date"},
    {"BP_BPIND", "Pin Distance from CG"},
    {"BP_BPINL", "Over Label Pin"},
    {"BP_BSERNUM", "Serial #"},
    {"BP_BHAND", "Hand"},
    {"BP_BCARDNO", "Card # Drilled with"},
    {"BP_BNOTES", "Note"},
    {"BP_BUSED", "Used/Plugged Ball"},
    {"BP_BPLTH", "Thumb plugged"},
    {"BP_BPLMF", "Middle Finger plugged"},
    {"BP_BPLRF", "Ring Finger plugged"},
    {"BP_BPLWH", "Weight Hole plugged"},
    {"BP_BPLIF", "Index Finger plugged"},
    {"BP_BPLPF", "Pinky Finger plugged"},
    {"BP_BPLRS", "Resurface"},
    {"BP_BPLDB", "Repair Ball"},
    {"BP_BMANUF", "Ball maker"},
};

// How a message names a column: the caption of its field on the bowler
// screen, or the words above; never the column's own name.
QString captionOf(const QString& column) {
    static const QHash<QString, QString> captions = [] {
        QHash<QString, QString> out;
        for (const BowlerColumnValue& v : BowlerColumnValues(Bowler{}))
            out.insert(v.column, v.caption);
        for (const ColumnWords& w : kColumnWords)
            out.insert(QString::fromLatin1(w.column), QString::fromLatin1(w.words));
        return out;
    }();
    return captions.value(column.toUpper(), column);
}

// A value as a message quotes it: a long one is cut.
QString quoted(const QString& text) {
    constexpr qsizetype kShown = 40;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("...");
}

QString tooLong(const QString& caption, const QString& text, int size) {
    return QStringLiteral("%1: %2 has %3 characters; the field takes at most %4.")
        .arg(caption, quoted(text))
        .arg(text.size())
        .arg(size);
}

QString notADate(const QString& caption, const QString& text) {
    return QStringLiteral("%1: %2 is not a date (dates are read as %3).")
        .arg(caption, quoted(text), csv::dateForms());
}

QString readAs(const QString& file, const QString& encoding) {
    return QStringLiteral("%1 was read as %2.").arg(file, encoding);
}

qint64 g_fileLimit = 0;

qint64 fileLimit() {
    return g_fileLimit > 0 ? g_fileLimit : kCsvFileLimit;
}

QString tooLarge(const QString& name) {
    const qint64 limit = fileLimit();
    const QString size = limit % (1 << 20) == 0 ? QStringLiteral("%1 MB").arg(limit >> 20)
                                                : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("%1 is larger than %2, the most a CSV import reads.").arg(name, size);
}

enum class Read { Whole, Failed, Cancelled };

// The whole of a plain file, or why not (in `error`, naming it `name`). A
// pipe or a device is never opened for reading: it may never end or never
// answer. `progress` hears the bytes read of the file's size.
Read readWhole(const QString& path, const QString& name, QByteArray* bytes, QString* error,
               const CsvProgress& progress) {
    if (const QString what = archive::NotAFile(path); !what.isEmpty()) {
        *error = QStringLiteral("%1 is %2, not a file.").arg(name, what);
        return Read::Failed;
    }
    // Opened without waiting, and checked again on the handle: what is at the
    // path may have changed since.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int why = errno;
        if (fd >= 0)
            ::close(fd);
        *error = QStringLiteral("%1 cannot be read: %2")
                     .arg(name, QString::fromLocal8Bit(std::strerror(why)));
        return Read::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("%1 is not a file.").arg(name);
        return Read::Failed;
    }
    const qint64 limit = fileLimit();
    if (st.st_size > limit) {
        ::close(fd);
        *error = tooLarge(name);
        return Read::Failed;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString());
        return Read::Failed;
    }
    const qint64 size = st.st_size;
    bytes->clear();
    bytes->reserve(size);
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        // A file that grows while it is read stops at the limit all the same.
        const QByteArray chunk = file.read(std::min(kChunk, limit + 1 - bytes->size()));
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                *error = QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString());
                return Read::Failed;
            }
            return Read::Whole;
        }
        bytes->append(chunk);
        if (bytes->size() > limit) {
            bytes->clear();
            *error = tooLarge(name);
            return Read::Failed;
        }
        if (progress && !progress(std::min<qint64>(bytes->size(), size), std::max(size, qint64(1))))
            return Read::Cancelled;
    }
}

// ---- Export ------------------------------------------------------------

struct ExportTable {
    const char* table;
    const char* file;
};
constexpr ExportTable kExports[] = {
    {"BPBOWLER", kBowlersCsv}, {"BPHAND", kCardsCsv}, {"BPBALL", kBallsCsv}};

CsvExportFault g_exportFault;

// The error number a test makes a step fail with; 0 lets it run.
int injectedError(CsvExportStep step, const QString& file, qint64 written) {
    return g_exportFault ? g_exportFault(step, file, written) : 0;
}

// A date column's value as the file carries it: YYYY-MM-DD for a date (a
// time of midnight is no part of it), any other stored text as it is.
QVariant exportedDate(const QVariant& value) {
    if (value.isNull())
        return value;
    const QString text = value.toString();
    if (text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid())
        return text;
    if (text.size() == 19 && text.endsWith(QLatin1String(" 00:00:00")) &&
        QDate::fromString(text.left(10), Qt::ISODate).isValid())
        return text.left(10);
    if (const std::optional<QDate> date = ReadScreenDate(text))
        return date->toString(Qt::ISODate);
    return text;
}

// Five digits the zip mask stored with its hyphen ("00501-") leave as the
// five digits: a spreadsheet reads a trailing hyphen as a minus sign.
QVariant exportedZip(const QVariant& value) {
    static const QRegularExpression masked(QStringLiteral("^\\d{5}-$"));
    const QString text = value.toString();
    return masked.match(text).hasMatch() ? QVariant(text.left(5)) : value;
}

QString columnList(const TableDescriptor& t) {
    QStringList names;
    for (const ColumnDescriptor& c : t.columns)
        names << c.name;
    return names.join(QStringLiteral(", "));
}

qint64 rowCount(const QString& table, QString* error) {
    QSqlQuery q(data().database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

QString systemError(int error) {
    QString why = QString::fromLocal8Bit(std::strerror(error));
    if (error == ENOSPC || error == EDQUOT)
        why += QStringLiteral(" (the disk is full)");
    return why;
}

// Whether a name is taken in the folder: by a file, a folder or a link,
// even one that leads nowhere.
bool entryExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// One file of an export, written under a temporary name beside the name it
// gets once every file of the export is whole. Until then a failure or a
// cancel leaves nothing of it behind.
class ExportFile {
public:
    ExportFile(const QDir& dir, const char* name)
        : m_name(QString::fromLatin1(name)), m_target(dir.filePath(m_name)),
          m_temp(archive::TemporaryPath(dir.path(), m_name)) {}
    ~ExportFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_created && !m_placed)
            QFile::remove(m_temp);
        if (!m_kept.isEmpty())
            QFile::remove(m_kept);
    }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    const QString& problem() const { return m_problem; }

    // A new file of its own: never an existing one, never through a link.
    bool create() {
        if (const int injected = injectedError(CsvExportStep::Create, m_name, 0))
            return failed(injected);
        m_fd = ::open(archive::files::native(m_temp).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return failed(errno);
        m_created = true;
        return true;
    }

    // Every byte or a failure: a short write is tried on, and what stops it
    // is the reason.
    bool write(const QByteArray& bytes) {
        if (const int injected = injectedError(CsvExportStep::Write, m_name, m_written))
            return failed(injected);
        const char* at = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, at, static_cast<size_t>(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return failed(errno);
            }
            at += n;
            left -= n;
            m_written += n;
        }
        return true;
    }

    // On the disk, closed, and as long as what was written.
    bool finish() {
        int error = injectedError(CsvExportStep::Sync, m_name, m_written);
        if (!error && ::fsync(m_fd) != 0)
            error = errno;
        struct stat st {};
        if (!error && ::fstat(m_fd, &st) != 0)
            error = errno;
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && !error)
            error = errno;
        if (error)
            return failed(error);
        if (st.st_size != m_written) {
            m_problem = QStringLiteral("%1 could not be written: it holds %2 bytes of %3.")
                            .arg(m_name)
                            .arg(static_cast<qint64>(st.st_size))
                            .arg(m_written);
            return false;
        }
        return true;
    }

    // Keeps a file already under the final name under a second name, so it
    // can come back; a file system without second names keeps none.
    void keepEarlier() {
        m_hadEarlier = entryExists(m_target);
        if (!m_hadEarlier)
            return;
        const QString kept = archive::TemporaryPath(QFileInfo(m_target).path(), m_name);
        if (::linkat(AT_FDCWD, archive::files::native(m_target).constData(), AT_FDCWD,
                     archive::files::native(kept).constData(), 0) == 0)
            m_kept = kept;
    }

    // Renames the finished file over the final name in one step; a link of
    // that name is itself replaced, never written through.
    bool place() {
        int error = injectedError(CsvExportStep::Place, m_name, m_written);
        if (!error && ::rename(archive::files::native(m_temp).constData(),
                               archive::files::native(m_target).constData()) != 0)
            error = errno;
        if (error)
            return failed(error, QStringLiteral("could not be put in place"));
        m_placed = true;
        return true;
    }

    // Takes a placed file back: the earlier one returns, or a name that was
    // free is free again. False, with the reason, when that cannot be.
    bool undo(QString* problem) {
        if (!m_placed)
            return true;
        const QByteArray target = archive::files::native(m_target);
        bool ok = false;
        if (!m_hadEarlier)
            ok = ::unlink(target.constData()) == 0;
        else if (!m_kept.isEmpty())
            ok = ::rename(archive::files::native(m_kept).constData(), target.constData()) == 0;
        if (ok) {
            m_kept.clear();
            m_placed = false;
            return true;
        }
        *problem = m_kept.isEmpty() ? QStringLiteral("The new %1 stays in the folder.").arg(m_name)
                                    : QStringLiteral("The earlier %1 is kept as %2.")
                                          .arg(m_name, QFileInfo(m_kept).fileName());
        m_kept.clear(); // left for the user to find
        return false;
    }

private:
    bool failed(int error, const QString& what = QStringLiteral("could not be written")) {
        m_problem = QStringLiteral("%1 %2: %3.").arg(m_name, what, systemError(error));
        return false;
    }

    QString m_name;
    QString m_target;
    QString m_temp;
    QString m_kept;
    QString m_problem;
    int m_fd = -1;
    qint64 m_written = 0;
    bool m_created = false;
    bool m_hadEarlier = false;
    bool m_placed = false;
};

constexpr QLatin1StringView kUnchanged("  Nothing in the folder was changed.");

// Replaces the earlier files with the three new ones, all or none: when one
// cannot be put in place, those already placed are taken back.
bool placeAll(const std::vector<std::unique_ptr<ExportFile>>& files, QString* problem) {
    for (const auto& file : files)
        file->keepEarlier();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i]->place())
            continue;
        *problem = files[i]->problem();
        bool restored = true;
        for (std::size_t j = i; j-- > 0;) {
            QString why;
            if (!files[j]->undo(&why)) {
                *problem += QStringLiteral("  ") + why;
                restored = false;
            }
        }
        if (restored)
            *problem += kUnchanged;
        return false;
    }
    return true;
}

// ---- Bowler import -----------------------------------------------------

// How a header is compared: letter case, spaces and a closing colon aside.
QString headerKey(const QString& header) {
    QString key = header.simplified().toUpper();
    if (key.endsWith(QLatin1Char(':')))
        key.chop(1);
    return key.trimmed();
}

// Common words for a column besides its name and its field's caption.
struct HeaderAlias {
    const char* column;
    const char* words;
};
constexpr HeaderAlias kAliases[] = {
    {"BP_PLNAME", "Last|Surname|Family Name|Lastname"},
    {"BP_PFNAME", "First|Given Name|Firstname"},
    {"BP_PADDR1", "Address 1|Address1|Address Line 1|Street"},
    {"BP_PADDR2", "Address 2|Address2|Address Line 2"},
    {"BP_PZCODE", "Zip Code|Zipcode|Postal Code|Postcode"},
    {"BP_PTNUM1", "Phone|Telephone|Phone 1|Home"},
    {"BP_PTNUM2", "Phone 2|Work|Business Phone"},
    {"BP_PDOB", "Date of Birth|Birth Date|Birthday"},
    {"BP_PNOTE", "Notes|Comment|Comments"},
    {"BP_PEMAILNO", "Email|E-mail|E-mail Address"},
    {"BP_PMAILLIST", "Mailing List"},
    {"BP_CHAND", "Handed"},
};

struct ImportColumn {
    QString column;
    QStringList names;
};

const QList<ImportColumn>& importColumns() {
    static const QList<ImportColumn> columns = [] {
        QList<ImportColumn> out;
        for (const BowlerColumnValue& v : BowlerColumnValues(Bowler{})) {
            ImportColumn c{v.column, {v.column, v.caption}};
            for (const HeaderAlias& a : kAliases)
                if (v.column == QLatin1String(a.column))
                    c.names += QString::fromLatin1(a.words).split(QLatin1Char('|'));
            out << c;
        }
        return out;
    }();
    return columns;
}

const QHash<QString, QString>& headerTable() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        for (const ImportColumn& c : importColumns())
            for (const QString& name : c.names)
                out.insert(headerKey(name), c.column);
        return out;
    }();
    return table;
}

QString digitsOf(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

// A telephone number as the masked field "(###) ###-####" stores it.
std::optional<QString> maskedPhone(const QString& text) {
    static const QRegularExpression asMasked(
        QStringLiteral("^\\([0-9 ]{3}\\) [0-9 ]{3}-[0-9 ]{0,4}$"));
    static const QRegularExpression separators(QStringLiteral("^[0-9 ()./+-]*$"));
    if (text.isEmpty() || asMasked.match(text).hasMatch())
        return text;
    if (!separators.match(text).hasMatch())
        return std::nullopt;
    QString d = digitsOf(text);
    if (d.size() == 11 && d.startsWith(QLatin1Char('1')))
        d = d.mid(1);
    if (d.size() == 10)
        return QStringLiteral("(%1) %2-%3").arg(d.left(3), d.mid(3, 3), d.mid(6));
    if (d.size() == 7)
        return QStringLiteral("(   ) %1-%2").arg(d.left(3), d.mid(3));
    return std::nullopt;
}

// A zip code as the masked field "#####-####" stores it (five digits alone
// keep the mask's hyphen, as on the bowler screen).
std::optional<QString> maskedZip(const QString& text) {
    static const QRegularExpression zip(QStringLiteral("^(\\d{5})(?:[- ]?(\\d{4})|-)?$"));
    if (text.isEmpty())
        return text;
    const QRegularExpressionMatch m = zip.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1) + QLatin1Char('-') + m.captured(2);
}

std::optional<bool> yesNo(const QString& text) {
    const QString t = text.toUpper();
    if (t.isEmpty() || t == QLatin1String("N") || t == QLatin1String("NO"))
        return false;
    if (t == QLatin1String("Y") || t == QLatin1String("YES"))
        return true;
    return std::nullopt;
}

std::optional<QString> handOf(const QString& text) {
    const QString t = text.toUpper();
    if (t.isEmpty() || t == QLatin1String("R") || t == QLatin1String("RIGHT"))
        return QStringLiteral("R");
    if (t == QLatin1String("L") || t == QLatin1String("LEFT"))
        return QStringLiteral("L");
    return std::nullopt;
}

QString nameKeyOf(const QString& last, const QString& first) {
    return NameKey(last) + QChar(0x1F) + NameKey(first);
}

// One row of a bowler file as a bowler, with what keeps it from being stored.
struct ImportedRow {
    Bowler bowler;
    QStringList problems;
};

ImportedRow bowlerFromRow(const BowlerImportFile& file, const csv::Record& row, bool zipAsTyped,
                          const QString& today) {
    ImportedRow out;
    Bowler& b = out.bowler;
    b.dateEntered = today;
    QHash<QString, QString> value;
    for (qsizetype i = 0; i < row.fields.size(); ++i) {
        // A field that is there is text, empty or not, as the screen stores it.
        QString text = trimSpaces(csv::unguardFormula(row.fields[i].text));
        if (text.isNull())
            text = QStringLiteral("");
        if (i >= file.columns.size()) {
            if (!text.isEmpty())
                out.problems << QStringLiteral("more fields than the header row names.");
            break;
        }
        if (!file.columns[i].isEmpty())
            value.insert(file.columns[i], text);
    }
    auto take = [&value](const char* column, QString* target) {
        const auto it = value.constFind(QString::fromLatin1(column));
        if (it != value.cend())
            *target = *it;
    };
    take("BP_PLNAME", &b.lastName);
    take("BP_PFNAME", &b.firstName);
    take("BP_PADDR1", &b.address1);
    take("BP_PADDR2", &b.address2);
    take("BP_PCITY", &b.city);
    take("BP_PSTATE", &b.state);
    take("BP_PZCODE", &b.zip);
    take("BP_PTNUM1", &b.homePhone);
    take("BP_PTNUM2", &b.workPhone);
    take("BP_PDOB", &b.dateOfBirth);
    take("BP_PNOTE", &b.note);
    take("BP_PEMAILNO", &b.email);
    take("BP_CAVERG", &b.average);
    take("BP_CROLL", &b.roll);
    take("BP_CSTYLE", &b.style);
    take("BP_CSPEED", &b.speed);
    take("BP_CGRIPTY", &b.gripType);
    take("BP_CWEIGHT", &b.weight);
    take("BP_PDATE", &b.dateEntered);
    if (b.dateEntered.isEmpty())
        b.dateEntered = today;

    const QString blank = BlankNameCheck(b.lastName, b.firstName);
    if (blank == bowlersave::BlankLast)
        out.problems << QStringLiteral("Last name field cannot be blank!");
    else if (blank == bowlersave::BlankFirst)
        out.problems << QStringLiteral("First name field cannot be blank!");

    auto fit = [&out](const char* caption, const char* mask, QString* text,
                      std::optional<QString> masked) {
        if (masked)
            *text = *masked;
        else
            out.problems << QStringLiteral("%1: %2 does not fit %3.")
                                .arg(QLatin1String(caption), *text, QLatin1String(mask));
    };
    fit("Home Phone", "(###) ###-####", &b.homePhone, maskedPhone(b.homePhone));
    fit("Work Phone", "(###) ###-####", &b.workPhone, maskedPhone(b.workPhone));
    if (!zipAsTyped)
        fit("Zip", "#####-####", &b.zip, maskedZip(b.zip));
    if (const auto it = value.constFind(QStringLiteral("BP_PMAILLIST")); it != value.cend()) {
        if (const std::optional<bool> on = yesNo(*it))
            b.mailingList = *on;
        else
            out.problems
                << QStringLiteral("Include bowler on mailing list: %1 is not Y or N.").arg(*it);
    }
    if (const auto it = value.constFind(QStringLiteral("BP_CHAND")); it != value.cend()) {
        if (const std::optional<QString> hand = handOf(*it))
            b.hand = *hand;
        else
            out.problems << QStringLiteral("Hand: %1 is not R or L.").arg(*it);
    }
    // A date is taken only in a form that says which part is the day; a
    // date of birth not given stays none.
    auto date = [&out](const char* column, QString* text) {
        if (text->isEmpty())
            return;
        if (const std::optional<QDate> d = csv::readDate(*text)) {
            *text = ScreenDateText(*d);
        } else {
            out.problems << notADate(captionOf(QString::fromLatin1(column)), *text);
            text->clear();
        }
    };
    date("BP_PDOB", &b.dateOfBirth);
    date("BP_PDATE", &b.dateEntered);
    // Names that are blank were reported already; every other column whose
    // value it cannot take is named with the reason.
    const TableDescriptor* t = tableDescriptor(QStringLiteral("BPBOWLER"));
    for (const BowlerColumnValue& c : BowlerColumnValues(b)) {
        if (c.fits)
            continue;
        const ColumnDescriptor* d = t->column(c.column);
        if (d && d->type == ColumnType::Text && c.value.toString().size() > d->size)
            out.problems << tooLong(c.caption, c.value.toString(), d->size);
        else
            out.problems << c.caption + QStringLiteral(": ") + c.problem;
    }
    return out;
}

QString problemLine(int line, const QString& problem) {
    return QStringLiteral("Line %1: %2").arg(line).arg(problem);
}

// ---- Restore -----------------------------------------------------------

struct RestoreTable {
    const char* table;
    const char* file;
    const char* bowlerColumn; // the column naming the row's bowler
};
constexpr RestoreTable kRestores[] = {{"BPBOWLER", kBowlersCsv, "BP_PIDNUM"},
                                      {"BPHAND", kCardsCsv, "BP_HIDNUM"},
                                      {"BPBALL", kBallsCsv, "BP_BIDNUM"}};

// One file's rows, ready to insert.
struct RestoreRows {
    const TableDescriptor* table = nullptr;
    QList<const ColumnDescriptor*> columns; // per header; nullptr when left out
    QList<QVariantList> rows;
};

// A field of an exported file as the value to store, or why it cannot be.
// Text longer than its column is taken as stored (a restore is not data
// entry, and an export must restore), with a note, where the columns can
// hold it; a server's columns cannot, so there it is a problem.
// A conversion (no export's fields) refuses longer text in any case and names
// the column as the old file does, besides its caption.
QVariant restoredValue(const ColumnDescriptor& c, const csv::Field& f, bool serverColumns,
                       bool exportedFields, QString* problem, QString* note) {
    if (f.text.isEmpty())
        return f.quoted && c.type == ColumnType::Text ? QVariant(QStringLiteral("")) : QVariant();
    const QString text = exportedFields ? csv::unguardFormula(f.text) : f.text;
    const QString caption = exportedFields || captionOf(c.name) == c.name
                                ? captionOf(c.name)
                                : QStringLiteral("%1 (%2)").arg(c.name, captionOf(c.name));
    switch (c.type) {
    case ColumnType::Text:
        if (text.size() > c.size) {
            if (!exportedFields)
                *problem = tooLong(caption, text, c.size);
            else if (serverColumns)
                *problem = tooLong(caption, text, c.size) +
                           QStringLiteral("  The server's column cannot hold more.");
            else
                *note = tooLong(caption, text, c.size) + QStringLiteral("  Restored as it is.");
        }
        return text;
    case ColumnType::Long:
    case ColumnType::Integer:
        if (!validateColumnValue(c, text).isEmpty()) {
            const bool isLong = c.type == ColumnType::Long;
            *problem = QStringLiteral("%1: %2 is not a whole number from %3 to %4.")
                           .arg(caption, quoted(text))
                           .arg(isLong ? -2147483648LL : -32768)
                           .arg(isLong ? 2147483647LL : 32767);
        }
        return storageValue(c, text);
    case ColumnType::Date:
        // As exported (a date, or a date and time as stored), else a date in
        // a form that says which part is the day; nothing else is guessed.
        if (validateColumnValue(c, text).isEmpty())
            return text;
        if (const std::optional<QDate> date = csv::readDate(text))
            return date->toString(Qt::ISODate);
        *problem = notADate(caption, text);
        return QVariant();
    }
    return text;
}

// A five-digit zip, as an export writes it, back as the zip mask stores it.
QVariant restoredZip(const QVariant& value) {
    static const QRegularExpression five(QStringLiteral("^\\d{5}$"));
    const QString text = value.toString();
    return five.match(text).hasMatch() ? QVariant(text + QLatin1Char('-')) : value;
}

bool storedRowsExist(QString* why) {
    for (const RestoreTable& r : kRestores) {
        QString error;
        const qint64 n = rowCount(QString::fromLatin1(r.table), &error);
        if (n != 0) {
            *why = n < 0 ? error
                         : QStringLiteral("The shop already holds bowlers, cards or balls.  A CSV "
                                          "export is restored only into an empty shop.");
            return true;
        }
    }
    return false;
}

bool insertRows(const RestoreRows& r, qint64* done, qint64 total, const CsvProgress& progress,
                QString* error, bool* stop) {
    QStringList names;
    QStringList marks;
    for (const ColumnDescriptor* c : r.columns)
        if (c) {
            names << c->name;
            marks << QStringLiteral("?");
        }
    QSqlQuery q(data().database());
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(r.table->name, names.join(QStringLiteral(", ")),
                            marks.join(QStringLiteral(", "))))) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariantList& row : r.rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row[i]);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        if (!tell(progress, ++*done, total)) {
            *stop = true;
            return false;
        }
    }
    return true;
}
} // namespace

void setCsvExportFault(CsvExportFault fault) {
    g_exportFault = std::move(fault);
}

QStringList ExportFilesPresent(const QString& folder) {
    QStringList present;
    for (const ExportTable& e : kExports)
        if (entryExists(QDir(folder).filePath(QString::fromLatin1(e.file))))
            present << QString::fromLatin1(e.file);
    return present;
}

CsvOutcome ExportCsv(const QString& folder, const CsvProgress& progress) {
    const QFileInfo where(folder);
    if (folder.isEmpty() || !where.exists())
        return failed(QStringLiteral("The folder %1 does not exist.").arg(folder));
    if (!where.isDir())
        return failed(QStringLiteral("%1 is a file, not a folder.").arg(folder));
    const QDir dir(where.absoluteFilePath());
    Failure readOnly;
    if (archive::files::folderMissing(dir.filePath(QString::fromLatin1(kBowlersCsv)), &readOnly))
        return failed(readOnly.description);
    for (const ExportTable& e : kExports) {
        const QFileInfo entry(dir.filePath(QString::fromLatin1(e.file)));
        if (entry.isDir() && !entry.isSymLink())
            return failed(QStringLiteral("%1 is a folder; it cannot be replaced by the export.")
                              .arg(entry.filePath()));
    }
    DataConnection& d = data();
    if (!d.database().isOpen())
        return failed(d.lastError());
    // The three tables are read as of one moment, so every card's bowler is
    // in the export even while other stations save.
    if (!d.beginRead())
        return failed(d.lastError());
    struct EndRead {
        DataConnection& d;
        ~EndRead() {
            if (d.inTransaction())
                d.endRead();
        }
    } endRead{d};
    qint64 total = 0;
    for (const ExportTable& e : kExports) {
        QString error;
        const qint64 n = rowCount(QString::fromLatin1(e.table), &error);
        if (n < 0)
            return failed(error);
        total += n;
    }
    CsvOutcome outcome;
    std::vector<std::unique_ptr<ExportFile>> files;
    for (const ExportTable& e : kExports) {
        const TableDescriptor* t = tableDescriptor(QString::fromLatin1(e.table));
        auto file = std::make_unique<ExportFile>(dir, e.file);
        QVariantList header;
        for (const ColumnDescriptor& c : t->columns)
            header << c.name;
        if (!file->create() || !file->write(csv::byteOrderMark() + csv::record(header).toUtf8()))
            return failed(file->problem() + kUnchanged);
        QSqlQuery q(d.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(columnList(*t), t->name, t->key.join(QStringLiteral(", ")))))
            return failed(q.lastError().text());
        int zip = -1;
        for (int i = 0; i < t->columns.size(); ++i)
            if (t->name == QLatin1String("BPBOWLER") &&
                t->columns[i].name == QLatin1String("BP_PZCODE"))
                zip = i;
        QByteArray chunk;
        while (q.next()) {
            QVariantList values;
            values.reserve(t->columns.size());
            for (int i = 0; i < t->columns.size(); ++i) {
                const QVariant v = q.value(i);
                values << (t->columns[i].type == ColumnType::Date ? exportedDate(v)
                           : i == zip                             ? exportedZip(v)
                                                                  : v);
            }
            chunk += csv::record(values).toUtf8();
            if (chunk.size() > (1 << 16)) {
                if (!file->write(chunk))
                    return failed(file->problem() + kUnchanged);
                chunk.clear();
            }
            if (!tell(progress, ++outcome.rows, total))
                return cancelled();
        }
        if (q.lastError().isValid())
            return failed(q.lastError().text());
        if ((!chunk.isEmpty() && !file->write(chunk)) || !file->finish())
            return failed(file->problem() + kUnchanged);
        files.push_back(std::move(file));
    }
    d.endRead();
    QString problem;
    if (!placeAll(files, &problem))
        return failed(problem);
    Failure unsynced;
    if (!archive::files::syncFolder(dir.path(), &unsynced))
        return failed(unsynced.description);
    outcome.ok = true;
    return outcome;
}

QStringList BowlerHeaderNames(const QString& column) {
    for (const ImportColumn& c : importColumns())
        if (c.column.compare(column, Qt::CaseInsensitive) == 0)
            return c.names;
    return {};
}

QString BowlerColumnForHeader(const QString& header) {
    return headerTable().value(headerKey(header));
}

QString CsvColumnCaption(const QString& column) {
    return captionOf(column);
}

void setCsvFileLimit(qint64 bytes) {
    g_fileLimit = bytes;
}

BowlerImportFile ReadBowlerFile(const QString& path, const CsvProgress& progress) {
    BowlerImportFile out;
    out.path = path;
    QByteArray bytes;
    const Read read = readWhole(path, path, &bytes, &out.error, progress);
    if (read != Read::Whole) {
        out.cancelled = read == Read::Cancelled;
        return out;
    }
    const csv::Table table = csv::read(bytes);
    bytes.clear();
    // Split: the last moment to cancel before the rows are looked at.
    if (progress && !progress(1, 1)) {
        out.cancelled = true;
        return out;
    }
    out.encoding = table.encoding;
    out.separator = table.separator;
    if (!table.error.isEmpty()) {
        out.error = table.error;
        return out;
    }
    if (table.records.isEmpty()) {
        out.error = QStringLiteral("The file holds no header row.");
        return out;
    }
    QSet<QString> taken;
    for (const csv::Field& f : table.records.first().fields) {
        const QString header = f.text.trimmed();
        QString column = BowlerColumnForHeader(header);
        // A column named twice is filled from its first header only.
        if (!column.isEmpty() && taken.contains(column))
            column.clear();
        taken.insert(column);
        out.headers << header;
        out.columns << column;
        if (column.isEmpty())
            out.ignored << header;
    }
    if (!taken.contains(QStringLiteral("BP_PLNAME")) ||
        !taken.contains(QStringLiteral("BP_PFNAME")))
        out.error = QStringLiteral("The header row names no last name and first name column "
                                   "(for example \"Last Name\" and \"First Name\").");
    out.rows = table.records.mid(1);
    return out;
}

CsvOutcome ImportBowlers(const BowlerImportFile& file, const CsvProgress& progress) {
    if (file.cancelled)
        return cancelled();
    if (!file.error.isEmpty())
        return failed(file.error);
    const bool zipAsTyped =
        ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                    QStringLiteral("MULTIPLE_ZIPCODES")) == QLatin1String("Y");
    const QString today = ShortDateText(Clock::current().today());
    const qint64 total = 2 * file.rows.size();
    qint64 done = 0;

    DataConnection& d = data();
    // Other stations that find the write lock taken meanwhile are told why.
    const LongWriteNotice notice(d, LongWrite::ImportingBowlers);
    // Names are checked under the write lock that the rows go in with, so no
    // station can add one of them in between.
    if (!d.beginWrite())
        return failed(d.lastError());
    auto abandon = [&d](CsvOutcome o) {
        d.rollback();
        return o;
    };
    QSet<QString> names;
    {
        QSqlQuery q(d.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT BP_PLNAME, BP_PFNAME FROM BPBOWLER")))
            return abandon(failed(q.lastError().text()));
        while (q.next())
            names.insert(nameKeyOf(q.value(0).toString(), q.value(1).toString()));
    }
    const QSet<QString> stored = names;
    QHash<QString, int> lineOfName;
    CsvOutcome outcome;
    QList<Bowler> bowlers;
    bowlers.reserve(file.rows.size());
    for (const csv::Record& row : file.rows) {
        ImportedRow r = bowlerFromRow(file, row, zipAsTyped, today);
        if (r.problems.isEmpty()) {
            const QString key = nameKeyOf(r.bowler.lastName, r.bowler.firstName);
            if (stored.contains(key))
                r.problems << QStringLiteral(
                    "Bowler's Name exist already, cannot save as a new bowler!");
            else if (lineOfName.contains(key))
                r.problems << QStringLiteral("the name %1, %2 is also on line %3.")
                                  .arg(NameKey(r.bowler.lastName), NameKey(r.bowler.firstName))
                                  .arg(lineOfName.value(key));
            else
                lineOfName.insert(key, row.line);
        }
        for (const QString& p : std::as_const(r.problems))
            outcome.problems << problemLine(row.line, p);
        bowlers << r.bowler;
        if (!tell(progress, ++done, total))
            return abandon(cancelled());
    }
    if (!outcome.problems.isEmpty())
        return abandon(outcome);

    QString error;
    // Numbered as one run, so the last row never wraps past the largest identifier.
    qint64 id =
        NextIds(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), bowlers.size(), &error);
    if (id == 0)
        return abandon(failed(error));
    const TableDescriptor* t = tableDescriptor(QStringLiteral("BPBOWLER"));
    QSqlQuery q(d.database());
    QStringList columns{QStringLiteral("BP_PIDNUM")};
    for (const BowlerColumnValue& c : BowlerColumnValues(Bowler{}))
        columns << c.column;
    if (!q.prepare(QStringLiteral("INSERT INTO BPBOWLER (%1) VALUES (?%2)")
                       .arg(columns.join(QStringLiteral(", ")),
                            QStringLiteral(", ?").repeated(columns.size() - 1))))
        return abandon(failed(q.lastError().text()));
    for (const Bowler& b : std::as_const(bowlers)) {
        q.bindValue(0, id++);
        int i = 1;
        for (const BowlerColumnValue& c : BowlerColumnValues(b))
            q.bindValue(i++, storageValue(*t->column(c.column), c.value));
        if (!q.exec())
            return abandon(failed(q.lastError().text()));
        if (!tell(progress, ++done, total))
            return abandon(cancelled());
    }
    if (!d.commit())
        return abandon(failed(d.lastError()));
    outcome.ok = true;
    outcome.rows = bowlers.size();
    outcome.notes = file.ignored;
    return outcome;
}

namespace {
// One table's rows on their way into an empty shop: from an export's file or
// from a database in the older format. Both go through the same checks.
struct RestoreSource {
    QString table; // BPBOWLER, BPHAND, BPBALL or BPSHOP
    QString name;  // how messages name the source: the file, or the table
    QList<csv::Field> headers;
    QList<csv::Record> records;
    // Per record, how messages name it and how a later one refers to it;
    // empty: "<name> line <n>" and "line <n>".
    QStringList wheres;
    QStringList refs;
};

struct RestoreRules {
    // An export's fields: formula guards are taken off, a five-digit zip gets
    // back the hyphen of its mask, and text longer than its column is taken
    // with a note where the columns can hold it. Otherwise (a conversion of
    // the old columns, which never held more than ours) it is refused.
    bool exportedFields = true;
};

bool shopRowExists(bool* exists, QString* error) {
    const qint64 n = rowCount(QStringLiteral("BPSHOP"), error);
    *exists = n > 0;
    return n >= 0;
}

CsvOutcome restoreSources(const QList<RestoreSource>& sources, const RestoreRules& rules,
                          const CsvProgress& progress) {
    const bool zipAsTyped =
        !rules.exportedFields ||
        ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                    QStringLiteral("MULTIPLE_ZIPCODES")) == QLatin1String("Y");
    QString why;
    if (storedRowsExist(&why))
        return failed(why);
    // A shop file's text columns take text longer than their size; a
    // server's refuse it.
    const bool serverColumns =
        SqlDialect::engineOf(data().database()) == SqlDialect::Engine::Server;
    CsvOutcome outcome;
    QList<RestoreRows> tables;
    QSet<qlonglong> bowlerIds;
    QString bowlerSource = QLatin1String(kBowlersCsv);
    bool replacesShop = false;
    qint64 total = 0;
    for (const RestoreSource& source : sources) {
        const QString& name = source.name;
        const bool bowlerFile = source.table == QLatin1String("BPBOWLER");
        const bool shopTable = source.table == QLatin1String("BPSHOP");
        if (bowlerFile)
            bowlerSource = name;
        QString bowlerColumn;
        for (const RestoreTable& r : kRestores)
            if (source.table == QLatin1String(r.table))
                bowlerColumn = QLatin1String(r.bowlerColumn);
        RestoreRows rows;
        rows.table = tableDescriptor(source.table);
        QSet<QString> seen;
        for (const csv::Field& f : source.headers) {
            const ColumnDescriptor* c = rows.table->column(f.text.trimmed());
            if (c && seen.contains(c->name))
                c = nullptr;
            if (c)
                seen.insert(c->name);
            else
                outcome.notes << QStringLiteral("%1: the column %2 is not known and was left out.")
                                     .arg(name, f.text.trimmed());
            rows.columns << c;
        }
        // The key, and for bowlers the last name every lookup goes by.
        QStringList required = rows.table->key;
        if (bowlerFile)
            required << QStringLiteral("BP_PLNAME");
        QStringList missing;
        for (const QString& k : std::as_const(required))
            if (!seen.contains(k))
                missing << QStringLiteral("%1 (its header is %2)").arg(captionOf(k), k);
        if (!missing.isEmpty()) {
            outcome.problems << QStringLiteral("%1 has no column for %2.")
                                    .arg(name, missing.join(QStringLiteral(", ")));
            continue;
        }
        // The shop's own information is one row.
        if (shopTable && source.records.size() > 1) {
            outcome.problems << QStringLiteral("%1 holds %2 rows; a shop's own information is one.")
                                    .arg(name)
                                    .arg(source.records.size());
            continue;
        }
        replacesShop = replacesShop || (shopTable && !source.records.isEmpty());
        // A column the file lacks gets no value, never the column's default
        // (for a date that is the day the table was made: a false date).
        const qsizetype headerCount = rows.columns.size();
        for (const ColumnDescriptor& c : rows.table->columns)
            if (!seen.contains(c.name))
                rows.columns << &c;
        QHash<QString, QString> refOfKey;
        struct NameSeen {
            QString ref;
            QString written;
        };
        QHash<QString, NameSeen> names; // by the key the bowler rules compare names with
        for (qsizetype n = 0; n < source.records.size(); ++n) {
            const csv::Record& record = source.records[n];
            const QString where = n < source.wheres.size()
                                      ? source.wheres[n]
                                      : QStringLiteral("%1 line %2").arg(name).arg(record.line);
            const QString ref = n < source.refs.size() ? source.refs[n]
                                                       : QStringLiteral("line %1").arg(record.line);
            QVariantList values;
            QStringList keyParts;
            QVariant bowler;
            QString last;
            QString first;
            QStringList problems;
            for (qsizetype i = 0; i < record.fields.size(); ++i) {
                if (i >= headerCount) {
                    if (!record.fields[i].text.isEmpty())
                        problems << QStringLiteral("more fields than the header row names.");
                    break;
                }
                const ColumnDescriptor* c = rows.columns[i];
                if (!c)
                    continue;
                QString problem;
                QString note;
                QVariant v = restoredValue(*c, record.fields[i], serverColumns,
                                           rules.exportedFields, &problem, &note);
                if (c->name == QLatin1String("BP_PZCODE") && !zipAsTyped)
                    v = restoredZip(v);
                values << v;
                if (!problem.isEmpty())
                    problems << problem;
                if (!note.isEmpty())
                    outcome.notes << QStringLiteral("%1: %2").arg(where, note);
            }
            // Fields the row does not reach, and columns the file lacks, are empty.
            for (qsizetype i = std::min(record.fields.size(), headerCount); i < rows.columns.size();
                 ++i)
                if (rows.columns[i])
                    values << QVariant();
            int at = 0;
            QStringList keyNames;
            for (const ColumnDescriptor* c : std::as_const(rows.columns)) {
                if (!c)
                    continue;
                const QVariant& v = values[at++];
                if (rows.table->key.contains(c->name)) {
                    if (v.isNull())
                        problems << QStringLiteral("%1 has no value.").arg(captionOf(c->name));
                    keyParts << v.toString();
                    keyNames << captionOf(c->name) + QLatin1Char(' ') + v.toString();
                }
                if (c->name == bowlerColumn)
                    bowler = v;
                if (c->name == QLatin1String("BP_PLNAME"))
                    last = v.toString();
                else if (c->name == QLatin1String("BP_PFNAME"))
                    first = v.toString();
            }
            const QString key = keyParts.join(QLatin1Char('/'));
            if (problems.isEmpty() && !rows.table->key.isEmpty() && refOfKey.contains(key))
                problems << QStringLiteral("%1 is also on %2.")
                                .arg(keyNames.join(QStringLiteral(" with ")), refOfKey.value(key));
            refOfKey.insert(key, ref);
            if (problems.isEmpty() && !bowlerFile && !shopTable &&
                !bowlerIds.contains(bowler.toLongLong()))
                problems
                    << QStringLiteral("no bowler %1 in %2.").arg(bowler.toString(), bowlerSource);
            if (bowlerFile && !bowler.isNull())
                bowlerIds.insert(bowler.toLongLong());
            if (bowlerFile) {
                // What the bowler screen could never store: no last name, or
                // a name the lookups (blind to letter case) cannot tell from
                // an earlier one although it is written differently. The
                // same name written the same way is kept: a stored bowler
                // may take another's name on the screen too.
                const QString written = last + QStringLiteral(", ") + first;
                const auto earlier = names.constFind(nameKeyOf(last, first));
                if (TrimmedLength(last) == 0)
                    problems << QStringLiteral("Last name field cannot be blank!");
                else if (earlier == names.cend())
                    names.insert(nameKeyOf(last, first), {ref, written});
                else if (earlier->written != written)
                    problems << QStringLiteral("the name %1 differs from %2 on %3 only by "
                                               "letter case.")
                                    .arg(written, earlier->written, earlier->ref);
            }
            for (const QString& p : std::as_const(problems))
                outcome.problems << QStringLiteral("%1: %2").arg(where, p);
            rows.rows << values;
        }
        total += rows.rows.size();
        tables << rows;
    }
    if (!outcome.problems.isEmpty())
        return outcome;

    DataConnection& d = data();
    const LongWriteNotice notice(d, LongWrite::RestoringCsv);
    if (!d.beginWrite())
        return failed(d.lastError());
    // Checked again under the write lock: another station may have saved.
    if (storedRowsExist(&why)) {
        d.rollback();
        return failed(why);
    }
    if (replacesShop) {
        bool exists = false;
        QString error;
        QSqlQuery q(d.database());
        if (!shopRowExists(&exists, &error) ||
            (exists && !q.exec(QStringLiteral("DELETE FROM BPSHOP")))) {
            d.rollback();
            return failed(error.isEmpty() ? q.lastError().text() : error);
        }
        if (exists)
            outcome.notes << QStringLiteral("The shop's own information was replaced by the "
                                            "one brought over.");
    }
    qint64 done = 0;
    for (const RestoreRows& rows : std::as_const(tables)) {
        QString error;
        bool stop = false;
        if (!insertRows(rows, &done, total, progress, &error, &stop)) {
            d.rollback();
            return stop ? cancelled() : failed(error);
        }
        outcome.tableRows << qMakePair(rows.table->name, qint64(rows.rows.size()));
    }
    if (!d.commit()) {
        const QString error = d.lastError();
        d.rollback();
        return failed(error);
    }
    outcome.ok = true;
    outcome.rows = done;
    return outcome;
}
} // namespace

CsvOutcome RestoreCsv(const QString& folder, const CsvProgress& progress) {
    CsvOutcome outcome;
    QList<RestoreSource> sources;
    for (const RestoreTable& r : kRestores) {
        const QString name = QString::fromLatin1(r.file);
        QByteArray bytes;
        QString unread;
        if (readWhole(QDir(folder).filePath(name), name, &bytes, &unread, {}) != Read::Whole) {
            outcome.problems << unread;
            continue;
        }
        const csv::Table table = csv::read(bytes);
        if (!table.error.isEmpty() || table.records.isEmpty()) {
            outcome.problems << name + QStringLiteral(": ") +
                                    (table.error.isEmpty() ? QStringLiteral("no header row.")
                                                           : table.error);
            continue;
        }
        outcome.readAs << readAs(name, table.encoding);
        sources.push_back({QString::fromLatin1(r.table),
                           name,
                           table.records.first().fields,
                           table.records.mid(1),
                           {},
                           {}});
    }
    if (!outcome.problems.isEmpty())
        return outcome;
    CsvOutcome restored = restoreSources(sources, {}, progress);
    restored.readAs = outcome.readAs + restored.readAs;
    return restored;
}

CsvOutcome RestoreTables(const QList<RestoreTableRows>& tables, const CsvProgress& progress) {
    QList<RestoreSource> sources;
    for (const RestoreTableRows& t : tables) {
        RestoreSource s{t.table, t.table, {}, {}, {}, {}};
        for (const QString& c : t.columns)
            s.headers << csv::Field{c, false};
        for (const RestoreTableRows::Row& row : t.rows) {
            csv::Record record;
            record.line = int(s.records.size()) + 1;
            for (const QVariant& v : row.values)
                record.fields << (v.isNull() ? csv::Field{} : csv::Field{v.toString(), true});
            s.records << record;
            s.wheres << row.where;
            s.refs << QStringLiteral("row %1").arg(record.line);
        }
        sources << s;
    }
    return restoreSources(sources, {.exportedFields = false}, progress);
}

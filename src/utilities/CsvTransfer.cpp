#include "utilities/CsvTransfer.h"

#include "core/Clock.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/RecordServices.h"
#include "data/Schema.h"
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
#include <memory>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Names that are blank were reported already; every other column whose
    // value it cannot take is named with the reason.
    for (const BowlerColumnValue& c : BowlerColumnValues(b))
        if (!c.fits)
            out.problems << c.caption + QStringLiteral(": ") + c.problem;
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
QVariant restoredValue(const ColumnDescriptor& c, const csv::Field& f, QString* problem) {
    if (f.text.isEmpty())
        return f.quoted && c.type == ColumnType::Text ? QVariant(QStringLiteral("")) : QVariant();
    QVariant v = csv::unguardFormula(f.text);
    if (c.type == ColumnType::Date && !validateColumnValue(c, v).isEmpty())
        if (const std::optional<QDate> date = ReadScreenDate(f.text))
            v = *date;
    *problem = validateColumnValue(c, v);
    return storageValue(c, v);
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

BowlerImportFile ReadBowlerFile(const QString& path) {
    BowlerImportFile out;
    out.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return out;
    }
    const csv::Table table = csv::read(file.readAll());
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
    if (!file.error.isEmpty())
        return failed(file.error);
    const bool zipAsTyped =
        ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                    QStringLiteral("MULTIPLE_ZIPCODES")) == QLatin1String("Y");
    const QString today = ShortDateText(Clock::current().today());
    const qint64 total = 2 * file.rows.size();
    qint64 done = 0;

    DataConnection& d = data();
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
            const QString exists =
                QStringLiteral("Bowler's Name exist already, cannot save as a new bowler!");
            if (stored.contains(key))
                r.problems << exists;
            else if (lineOfName.contains(key))
                r.problems << exists + QStringLiteral(" (line %1)").arg(lineOfName.value(key));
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
    int32_t id = NextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), &error);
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

CsvOutcome RestoreCsv(const QString& folder, const CsvProgress& progress) {
    const bool zipAsTyped =
        ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                    QStringLiteral("MULTIPLE_ZIPCODES")) == QLatin1String("Y");
    QString why;
    if (storedRowsExist(&why))
        return failed(why);
    CsvOutcome outcome;
    QList<RestoreRows> tables;
    QSet<qlonglong> bowlerIds;
    qint64 total = 0;
    for (const RestoreTable& r : kRestores) {
        const QString name = QString::fromLatin1(r.file);
        RestoreRows rows;
        rows.table = tableDescriptor(QString::fromLatin1(r.table));
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            outcome.problems
                << QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString());
            continue;
        }
        const csv::Table table = csv::read(file.readAll());
        if (!table.error.isEmpty() || table.records.isEmpty()) {
            outcome.problems << name + QStringLiteral(": ") +
                                    (table.error.isEmpty() ? QStringLiteral("no header row.")
                                                           : table.error);
            continue;
        }
        QSet<QString> seen;
        for (const csv::Field& f : table.records.first().fields) {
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
        QStringList missingKey;
        for (const QString& k : rows.table->key)
            if (!seen.contains(k))
                missingKey << k;
        if (!missingKey.isEmpty()) {
            outcome.problems << QStringLiteral("%1 has no column %2.")
                                    .arg(name, missingKey.join(QStringLiteral(", ")));
            continue;
        }
        QHash<QString, int> lineOfKey;
        for (const csv::Record& record : table.records.mid(1)) {
            QVariantList values;
            QStringList keyParts;
            QVariant bowler;
            QStringList problems;
            for (qsizetype i = 0; i < record.fields.size(); ++i) {
                if (i >= rows.columns.size()) {
                    if (!record.fields[i].text.isEmpty())
                        problems << QStringLiteral("more fields than the header row names.");
                    break;
                }
                const ColumnDescriptor* c = rows.columns[i];
                if (!c)
                    continue;
                QString problem;
                QVariant v = restoredValue(*c, record.fields[i], &problem);
                if (c->name == QLatin1String("BP_PZCODE") && !zipAsTyped)
                    v = restoredZip(v);
                if (!problem.isEmpty())
                    problems << problem;
                values << v;
            }
            // Fields the row does not reach are empty.
            for (qsizetype i = record.fields.size(); i < rows.columns.size(); ++i)
                if (rows.columns[i])
                    values << QVariant();
            int at = 0;
            for (const ColumnDescriptor* c : std::as_const(rows.columns)) {
                if (!c)
                    continue;
                const QVariant& v = values[at++];
                if (rows.table->key.contains(c->name)) {
                    if (v.isNull())
                        problems << QStringLiteral("%1 has no value.").arg(c->name);
                    keyParts << v.toString();
                }
                if (c->name == QLatin1String(r.bowlerColumn))
                    bowler = v;
            }
            const QString key = keyParts.join(QLatin1Char('/'));
            if (problems.isEmpty() && lineOfKey.contains(key))
                problems << QStringLiteral("%1 %2 is also on line %3.")
                                .arg(rows.table->key.join(QLatin1Char('/')), key)
                                .arg(lineOfKey.value(key));
            lineOfKey.insert(key, record.line);
            if (problems.isEmpty() && r.table != QLatin1String("BPBOWLER") &&
                !bowlerIds.contains(bowler.toLongLong()))
                problems << QStringLiteral("no bowler %1 in %2.")
                                .arg(bowler.toString(), QLatin1String(kBowlersCsv));
            if (r.table == QLatin1String("BPBOWLER") && !bowler.isNull())
                bowlerIds.insert(bowler.toLongLong());
            for (const QString& p : std::as_const(problems))
                outcome.problems
                    << QStringLiteral("%1 line %2: %3").arg(name).arg(record.line).arg(p);
            rows.rows << values;
        }
        total += rows.rows.size();
        tables << rows;
    }
    if (!outcome.problems.isEmpty())
        return outcome;

    DataConnection& d = data();
    if (!d.beginWrite())
        return failed(d.lastError());
    // Checked again under the write lock: another station may have saved.
    if (storedRowsExist(&why)) {
        d.rollback();
        return failed(why);
    }
    qint64 done = 0;
    for (const RestoreRows& rows : std::as_const(tables)) {
        QString error;
        bool stop = false;
        if (!insertRows(rows, &done, total, progress, &error, &stop)) {
            d.rollback();
            return stop ? cancelled() : failed(error);
        }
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

// libmdb's header wraps glib's in extern "C"; glib's own comes first, as C++
// it needs to be. Both before Qt's, so their words stay apart.
#include <glib.h>
#include <mdbtools.h>

#include "data/JetFile.h"
#include "data/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kJet3Page = 2048;
constexpr qint64 kJet4Page = 4096;
constexpr int kHeaderRead = 0x80 + 0x18; // through the end of the masked part of the header
constexpr quint32 kHeaderKey = 0x6b39dac7;
// Memo values longer than this come out cut short; no column of ours is
// anywhere near it, and a longer value is refused as too long anyway.
constexpr size_t kBindSize = 256 * 1024;

// The four tables of the shop's records; BPPASS is left out on purpose: it
// holds passwords in clear, and nothing of this program uses it.
const QStringList& recordTables() {
    static const QStringList t{QStringLiteral("BPBOWLER"), QStringLiteral("BPHAND"),
                               QStringLiteral("BPBALL"), QStringLiteral("BPSHOP")};
    return t;
}

void rc4(const quint8* key, int keyLength, quint8* data, int length) {
    quint8 s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLength]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xff];
    }
}

quint32 get32(const QByteArray& b, int at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

struct Header {
    JetKind kind = JetKind::NotJet;
    bool encrypted = false;
    bool password = false;
};

// The first page: the format's mark and version, and in its masked part the
// encryption key and the database password.
Header readHeader(const QString& path) {
    Header h;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    QByteArray b = f.read(kHeaderRead);
    if (b.size() < 0x20 || b[0] != '\0' || b[1] != '\x01')
        return h;
    const QByteArray mark = b.mid(4, 15);
    if (mark != "Standard Jet DB" && mark != "Standard ACE DB")
        return h;
    const quint32 version = get32(b, 0x14);
    if (version == 0)
        h.kind = JetKind::Jet3;
    else if (version <= 6)
        h.kind = JetKind::Jet4;
    else
        return h;
    if (b.size() < kHeaderRead)
        return h; // cut short: the reading says so
    const quint8 key[4] = {quint8(kHeaderKey & 0xff), quint8((kHeaderKey >> 8) & 0xff),
                           quint8((kHeaderKey >> 16) & 0xff), quint8((kHeaderKey >> 24) & 0xff)};
    const int masked = h.kind == JetKind::Jet3 ? 126 : 128;
    rc4(key, 4, reinterpret_cast<quint8*>(b.data()) + 0x18, masked);
    h.encrypted = get32(b, 0x3e) != 0;
    // Jet 3 keeps 20 bytes of password, Jet 4 40 (UCS-2), the latter masked
    // with the whole days of the creation date kept at 0x72.
    QByteArray pwd = b.mid(0x42, h.kind == JetKind::Jet3 ? 20 : 40);
    if (h.kind == JetKind::Jet4) {
        double created = 0;
        std::memcpy(&created, b.constData() + 0x72, sizeof created);
        const quint32 mask =
            std::isfinite(created) && std::fabs(created) < 2e9 ? quint32(qint32(created)) : 0;
        for (int i = 0; i < pwd.size(); ++i)
            pwd[i] = char(quint8(pwd[i]) ^ quint8((mask >> (8 * (i % 4))) & 0xff));
    }
    h.password = pwd.count('\0') != pwd.size();
    return h;
}

struct MdbCloser {
    void operator()(MdbHandle* m) const { mdb_close(m); }
};
struct TableCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using Handle = std::unique_ptr<MdbHandle, MdbCloser>;
using TableHandle = std::unique_ptr<MdbTableDef, TableCloser>;

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// Opens the file for reading, or says why it cannot be read.
Handle openJet(const QString& path, QString* error) {
    const QString name = fileNameOf(path);
    const Header h = readHeader(path);
    if (h.kind == JetKind::NotJet) {
        *error = QStringLiteral("%1 is not a database in the older format.").arg(name);
        return {};
    }
    const qint64 page = h.kind == JetKind::Jet3 ? kJet3Page : kJet4Page;
    const qint64 size = QFileInfo(path).size();
    if (size < 3 * page || size % page != 0) {
        *error = QStringLiteral("%1 is cut short (%2 bytes): it was not copied completely.")
                     .arg(name)
                     .arg(size);
        return {};
    }
    if (h.encrypted) {
        *error = QStringLiteral("%1 is encrypted and cannot be read.  Decrypt it with the program "
                                "that made it, then convert it again.")
                     .arg(name);
        return {};
    }
    if (h.password) {
        *error = QStringLiteral("%1 is protected by a database password.  Remove the password "
                                "with the program that made it, then convert it again.")
                     .arg(name);
        return {};
    }
    Handle m(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!m) {
        *error = QStringLiteral("%1 cannot be read as a database in the older format.").arg(name);
        return {};
    }
    mdb_set_bind_size(m.get(), kBindSize);
    if (!mdb_read_catalog(m.get(), MDB_TABLE)) {
        *error = QStringLiteral("%1 is damaged: its list of tables cannot be read.").arg(name);
        return {};
    }
    return m;
}

struct Source {
    MdbCatalogEntry* entry;
    QString name; // as the schema spells it
};

QString isoOf(double days, bool* ok) {
    // Whole days count from 30 December 1899; the fraction is the time of
    // day, counted forward also before that day (-1.25: 29 December, 6 AM).
    *ok = false;
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    const double whole = std::trunc(days);
    qint64 msecs = qRound64(std::fabs(days - whole) * 86400000.0);
    qint64 day = qint64(whole);
    if (msecs >= 86400000) {
        msecs -= 86400000;
        day += days < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return {};
    *ok = true;
    // Seconds are what a date column keeps.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecs / 1000 * 1000));
    if (time == QTime(0, 0))
        return date.toString(Qt::ISODate);
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString typeName(int type) {
    switch (type) {
    case MDB_BOOL:
        return QStringLiteral("Yes/No");
    case MDB_BYTE:
        return QStringLiteral("Byte");
    case MDB_INT:
        return QStringLiteral("Integer");
    case MDB_LONGINT:
        return QStringLiteral("Long");
    case MDB_MONEY:
        return QStringLiteral("Currency");
    case MDB_FLOAT:
        return QStringLiteral("Single");
    case MDB_DOUBLE:
        return QStringLiteral("Double");
    case MDB_DATETIME:
        return QStringLiteral("Date/Time");
    case MDB_TEXT:
        return QStringLiteral("Text");
    case MDB_MEMO:
        return QStringLiteral("Memo");
    default:
        break;
    }
    return QStringLiteral("type %1").arg(type);
}

QString numberText(double v) {
    return QString::number(v, 'g', 15);
}

// One stored value as our column takes it, or the reason it cannot be.
QVariant valueOf(MdbHandle* m, MdbColumn* col, const MdbField& field,
                 const ColumnDescriptor& target, QString* problem) {
    const int type = col->col_type;
    if (type == MDB_BOOL) {
        // A Yes/No column keeps its value in the row's null mask: "null" is No.
        const bool yes = !field.is_null;
        if (target.type == ColumnType::Text)
            return yes ? QStringLiteral("Y") : QStringLiteral("N");
        if (target.type == ColumnType::Date) {
            *problem = QStringLiteral("a Yes/No value is no date.");
            return {};
        }
        return yes ? QStringLiteral("-1") : QStringLiteral("0");
    }
    if (field.is_null)
        return {};
    const int start = field.start;
    const int len = field.siz;
    if (len == 0)
        return type == MDB_TEXT || type == MDB_MEMO ? QVariant(QStringLiteral("")) : QVariant();
    const unsigned char* p = m->pg_buf + start;
    if (start < 0 || start + len > int(m->fmt->pg_size)) {
        *problem = QStringLiteral("the value lies outside its page: the file is damaged.");
        return {};
    }
    auto raw = [&](auto v) {
        std::memcpy(&v, p, std::min<size_t>(sizeof v, size_t(len)));
        return v;
    };
    QString text;
    double number = 0;
    bool isNumber = true;
    switch (type) {
    case MDB_BYTE:
        number = raw(quint8(0));
        break;
    case MDB_INT:
        number = raw(qint16(0));
        break;
    case MDB_LONGINT:
        number = raw(qint32(0));
        break;
    case MDB_FLOAT:
        number = raw(float(0));
        break;
    case MDB_DOUBLE:
        number = raw(double(0));
        break;
    case MDB_MONEY:
        number = double(raw(qint64(0))) / 10000.0;
        break;
    case MDB_DATETIME: {
        bool ok = false;
        const double days = raw(double(0));
        const QString iso = isoOf(days, &ok);
        if (!ok) {
            *problem = QStringLiteral("the date (%1 days from 30 December 1899) is outside the "
                                      "years 100 to 9999.")
                           .arg(numberText(days));
            return {};
        }
        if (target.type == ColumnType::Long || target.type == ColumnType::Integer) {
            *problem = QStringLiteral("a date is no number.");
            return {};
        }
        return iso;
    }
    case MDB_TEXT:
    case MDB_MEMO: {
        char* s = mdb_col_to_string(m, m->pg_buf, start, type, len);
        text = s ? QString::fromUtf8(s) : QString();
        g_free(s);
        isNumber = false;
        break;
    }
    default:
        *problem = QStringLiteral("a %1 value cannot go into this column.").arg(typeName(type));
        return {};
    }
    if (!isNumber)
        return text;
    if (target.type == ColumnType::Date) {
        *problem = QStringLiteral("the number %1 is no date.").arg(numberText(number));
        return {};
    }
    if (target.type != ColumnType::Text && number != std::trunc(number)) {
        *problem = QStringLiteral("%1 is not a whole number.").arg(numberText(number));
        return {};
    }
    return numberText(number);
}

// The row's place and key for messages: "BPBOWLER row 12 (BP_PIDNUM 57)".
QString whereOf(const QString& table, int number, const QStringList& columns,
                const QVariantList& values) {
    QStringList key;
    for (const QString& k : tableKey(table)) {
        const qsizetype at = columns.indexOf(k);
        if (at >= 0)
            key << k + QLatin1Char(' ') +
                       (values[at].isNull() ? QStringLiteral("(none)") : values[at].toString());
    }
    QString where = QStringLiteral("%1 row %2").arg(table).arg(number);
    if (!key.isEmpty())
        where += QStringLiteral(" (%1)").arg(key.join(QStringLiteral(", ")));
    return where;
}

} // namespace

JetKind jetKindOf(const QString& path) {
    return readHeader(path).kind;
}

QList<QPair<QString, qint64>> jetTableSizes(const QString& path, QString* error) {
    QList<QPair<QString, qint64>> sizes;
    Handle m = openJet(path, error);
    if (!m)
        return sizes;
    for (guint i = 0; i < m->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        TableHandle t(mdb_read_table(entry));
        sizes << qMakePair(QString::fromUtf8(entry->object_name), t ? qint64(t->num_rows) : -1);
    }
    return sizes;
}

JetRead readJetFile(const QString& path, const JetProgress& progress) {
    JetRead r;
    const QString fileName = fileNameOf(path);
    Handle m = openJet(path, &r.error);
    if (!m)
        return r;
    MdbHandle* mdb = m.get();

    // Tables by name, letter case aside; the rest is reported and left out.
    QList<Source> sources;
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        const QString upper = name.toUpper();
        if (recordTables().contains(upper)) {
            const bool twice = std::any_of(sources.cbegin(), sources.cend(),
                                           [&](const Source& s) { return s.name == upper; });
            if (twice) {
                r.error = QStringLiteral("%1 holds the table %2 twice.").arg(fileName, upper);
                return r;
            }
            sources.push_back({entry, upper});
        } else if (upper == QLatin1String("BPPASS")) {
            r.notes << QStringLiteral("The table %1 (user names and passwords) was not brought "
                                      "over: this program does not use it.")
                           .arg(name);
        } else {
            r.notes << QStringLiteral("The table %1 is not known and was left out.").arg(name);
        }
    }
    if (sources.isEmpty()) {
        r.error = QStringLiteral("%1 holds none of the tables %2: it is not a pro shop's database.")
                      .arg(fileName, recordTables().join(QStringLiteral(", ")));
        return r;
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        return recordTables().indexOf(a.name) < recordTables().indexOf(b.name);
    });

    struct Open {
        TableHandle table;
        QString name;
    };
    std::vector<Open> open;
    qint64 total = 0;
    for (const Source& s : sources) {
        TableHandle t(mdb_read_table(s.entry));
        if (!t || !mdb_read_columns(t.get())) {
            r.error =
                QStringLiteral("%1 is damaged: the table %2 cannot be read.").arg(fileName, s.name);
            return r;
        }
        total += t->num_rows;
        open.push_back({std::move(t), s.name});
    }

    qint64 done = 0;
    for (Open& o : open) {
        MdbTableDef* t = o.table.get();
        const TableDescriptor* descriptor = tableDescriptor(o.name);
        JetTable out;
        out.name = o.name;
        QList<MdbColumn*> cols;
        QList<int> indexes; // of each in the table's columns
        QList<const ColumnDescriptor*> targets;
        QSet<QString> seen;
        for (guint i = 0; i < t->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            const QString name = QString::fromUtf8(col->name);
            const ColumnDescriptor* c = descriptor->column(name);
            if (!c) {
                r.notes << QStringLiteral("The column %1 of %2 is not known and was left out.")
                               .arg(name, o.name);
                continue;
            }
            if (seen.contains(c->name)) {
                r.error = QStringLiteral("%1 is damaged: the table %2 has the column %3 twice.")
                              .arg(fileName, o.name, c->name);
                return r;
            }
            seen.insert(c->name);
            cols << col;
            indexes << int(i);
            targets << c;
            out.columns << c->name;
        }
        mdb_rewind_table(t);
        int number = 0;
        std::vector<MdbField> fields(t->num_cols);
        while (mdb_fetch_row(t)) {
            ++number;
            JetRow row;
            row.number = number;
            QStringList problems;
            // The row once more, for what binding does not tell: whether a
            // field is null or empty text.
            int rowStart = 0;
            size_t rowSize = 0;
            if (mdb_find_row(mdb, int(t->cur_row) - 1, &rowStart, &rowSize) != 0 ||
                mdb_crack_row(t, rowStart & 0x1fff, rowSize, fields.data()) < 0) {
                r.error = QStringLiteral("%1 is damaged: row %2 of %3 cannot be read.")
                              .arg(fileName)
                              .arg(number)
                              .arg(o.name);
                return r;
            }
            for (qsizetype i = 0; i < cols.size(); ++i) {
                QString problem;
                row.values << valueOf(mdb, cols[i], fields[size_t(indexes[i])], *targets[i],
                                      &problem);
                if (!problem.isEmpty())
                    problems << targets[i]->name + QStringLiteral(": ") + problem;
            }
            row.where = whereOf(o.name, number, out.columns, row.values);
            for (const QString& p : std::as_const(problems))
                r.problems << row.where + QStringLiteral(": ") + p;
            out.rows << row;
            if ((++done & 0xff) == 0 && progress && !progress(done, total)) {
                r.cancelled = true;
                return r;
            }
        }
        // A page the file lacks ends the reading quietly; the count in the
        // table's definition tells.
        if (qint64(number) != qint64(t->num_rows)) {
            r.error = QStringLiteral("%1 is damaged or cut short: the table %2 should hold %3 "
                                     "rows, %4 could be read.")
                          .arg(fileName, o.name)
                          .arg(t->num_rows)
                          .arg(number);
            return r;
        }
        r.tables << out;
    }
    if (progress && !progress(total, total)) {
        r.cancelled = true;
        return r;
    }
    r.ok = r.problems.isEmpty();
    return r;
}

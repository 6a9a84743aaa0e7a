/*
 * Builds a Jet 4 database file in memory, page by page, and can save it. writeJet4 first reserves
 * the header, a spare map page, the catalogue's definition page and one definition page per table.
 * It then packs each table's rows, catalogue first, into data pages through a RowPacker, while
 * memos too long to sit inline go through one long-value packer shared by all tables. Only after
 * that are the usage maps written and each definition page filled, because a definition needs its
 * table's row count and the pointers to its two maps. The header page is built last, and all pages
 * are joined in page order.
 */
#include "support/JetWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTime>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace jet {
namespace {

// Every page, reserved or written, is this size, so page n starts at byte n * kPage of the output.
constexpr int kPage = 4096;
constexpr int kDataHeader = 14;      // type, 1, free space, table page, 4 unknown, row count
constexpr int kMaxRowsPerPage = 255; // a row pointer keeps the row in one byte
constexpr int kInlineMemo = 256;     // longer memos go to long-value pages
// Room for one long-value piece: a page minus its header, one 2-byte row pointer and the 4-byte
// pointer to the next piece, so 4096 - 14 - 2 - 4 = 4076 bytes.
constexpr int kLongValueChunk = kPage - kDataHeader - 2 - 4;
constexpr quint32 kHeaderKey = 0x6b39dac7; // the header page's fixed RC4 key
constexpr double kCreated = 36526.25;      // 1 January 2000, 6 AM: the header's creation date

// Little-endian writes into bytes that already exist, where append16 and append32 grow the array
// instead. Only the low 16 or 32 bits of v are kept.
void put16(QByteArray& b, int at, quint32 v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
void append16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void append32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}
// Copies the value's bytes in host byte order, so floats, doubles and qint64 come out
// little-endian only on a little-endian host.
template <typename T> void appendRaw(QByteArray& b, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    b.append(bytes, sizeof(T));
}

// Plain RC4: the key schedule mixes the key into a 256-byte permutation, then each data byte is
// XORed with the next keystream byte. Running it twice with the same key gives the input back.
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

// Text and Memo are the only variable-length types; every other type, YesNo included, counts as
// fixed.
bool isFixed(Type t) {
    return t != Type::Text && t != Type::Memo;
}
// Bytes each fixed type takes in a row's fixed area; Text and Memo fall through to 0 but never
// reach that area.
int fixedSize(Type t) {
    switch (t) {
    case Type::YesNo:
        return 0; // kept in the null mask
    case Type::Byte:
        return 1;
    case Type::Integer:
        return 2;
    case Type::Long:
    case Type::Single:
        return 4;
    case Type::Currency:
    case Type::Double:
    case Type::DateTime:
        return 8;
    case Type::Text:
    case Type::Memo:
        break;
    }
    return 0;
}

// Two bytes a character, low byte first, taken from QChar's UTF-16 unit; no terminator or length
// is added.
QByteArray ucs2(const QString& s) {
    QByteArray b;
    for (QChar c : s)
        append16(b, c.unicode());
    return b;
}

// Jet 4 text: UCS-2, or the compressed form (one byte a character after the
// FF FE mark) when every character fits a byte and that is shorter.
QByteArray jetText(const QString& s) {
    // Strings of two characters or fewer always stay UCS-2, and a NUL or any character above 0xFF
    // forces UCS-2 too. Example: "Abc" becomes the two mark bytes plus three bytes, 5 instead of
    // 6, while "Ab" stays 4 bytes of UCS-2.
    bool narrow = s.size() > 2;
    for (QChar c : s)
        if (c.unicode() == 0 || c.unicode() > 0xff)
            narrow = false;
    if (!narrow)
        return ucs2(s);
    QByteArray b("\xff\xfe", 2);
    for (QChar c : s)
        b.append(char(c.unicode()));
    return b;
}

struct Page {
    int number;
    QByteArray bytes;
    QList<QByteArray> rows;
    int used = kDataHeader;
};

// Owns the file's pages in a vector indexed by page number. reserve appends a zeroed page and
// returns its number, so page numbers follow the order of reservation.
class FileBuilder {
public:
    std::vector<QByteArray> pages;

    int reserve() {
        pages.emplace_back(kPage, '\0');
        return int(pages.size()) - 1;
    }
    // A page of rows laid from its end towards its header, as readers expect.
    void writeRowPage(int number, quint8 type, quint32 owner, const QList<QByteArray>& rows,
                      bool longValues = false) {
        // The page must already be reserved. Offset 4 holds the owning table's definition page, or
        // the long-value marker; offset 12 holds the row count.
        QByteArray& p = pages[size_t(number)];
        p[0] = char(type);
        p[1] = char(0x01);
        if (longValues)
            p.replace(4, 4, "LVAL");
        else
            put32(p, 4, owner);
        put16(p, 12, quint32(rows.size()));
        // Rows go back to back from the page end. With rows of 100 and 50 bytes, the first lands
        // at 3996 and the second at 3946, and their offsets go into the 2-byte slots at 14 and 16.
        int end = kPage;
        for (int i = 0; i < rows.size(); ++i) {
            end -= int(rows[i].size());
            p.replace(end, rows[i].size(), rows[i]);
            put16(p, kDataHeader + 2 * i, quint32(end));
        }
        // Free space is the gap between the last row pointer and the lowest row: 3946 - 14 - 4 =
        // 3928 in that example.
        put16(p, 2, quint32(end - kDataHeader - 2 * rows.size()));
    }
};

// Rows of one owner, packed into pages as they come.
class RowPacker {
public:
    // Reserves nothing until the first row. Pages come from the shared FileBuilder as needed, so
    // packers working at the same time interleave their pages in the file.
    RowPacker(FileBuilder& file, quint8 type, quint32 owner, bool longValues)
        : file_(file), type_(type), owner_(owner), longValues_(longValues) {}
    // The row's data pointer (page << 8 | row).
    quint32 add(const QByteArray& row) {
        // A row plus its pointer must fit an empty page; otherwise starting a new page could never
        // help.
        if (row.size() + 2 > kPage - kDataHeader)
            throw std::runtime_error("a row is longer than a page");
        // A new page starts when there is none yet, when the row and its pointer would pass the
        // page end, or when the page already holds 255 rows.
        if (current_ < 0 || used_ + row.size() + 2 > kPage || rows_.size() >= kMaxRowsPerPage)
            next();
        rows_ << row;
        used_ += int(row.size()) + 2;
        // Example: row 3 on page 12 gives 12 << 8 | 3 = 3075.
        return quint32(current_) << 8 | quint32(rows_.size() - 1);
    }
    // Must follow the last add, or the current page stays all zeros. Calling it again does
    // nothing, because the packer then has no current page.
    void finish() {
        if (current_ >= 0)
            file_.writeRowPage(current_, type_, owner_, rows_, longValues_);
        current_ = -1;
        rows_.clear();
    }
    const QList<int>& pages() const { return pages_; }

private:
    // Writes out the page in progress before taking a new one, so each page is written once, when
    // it is full or finished.
    void next() {
        finish();
        current_ = file_.reserve();
        pages_ << current_;
        used_ = kDataHeader;
    }
    FileBuilder& file_;
    quint8 type_;
    quint32 owner_;
    bool longValues_;
    int current_ = -1;
    int used_ = kDataHeader;
    QList<QByteArray> rows_;
    QList<int> pages_;
};

// Where each column of a table lives in a row: fixed columns by byte offset in the fixed area,
// variable ones by position among the variable values.
struct Layout {
    QList<int> fixedOffset; // per column; -1 for variable ones
    QList<int> varIndex;    // per column; -1 for fixed ones
    int fixedBytes = 0;
    int varCount = 0;
};

// Columns keep their table order. For Long, Text, Integer, Memo this gives fixedOffset 0, -1, 4,
// -1; varIndex -1, 0, -1, 1; fixedBytes 6; varCount 2.
Layout layoutOf(const Table& t) {
    Layout l;
    for (const Column& c : t.columns) {
        if (isFixed(c.type)) {
            l.fixedOffset << l.fixedBytes;
            l.varIndex << -1;
            l.fixedBytes += fixedSize(c.type);
        } else {
            l.fixedOffset << -1;
            l.varIndex << l.varCount++;
        }
    }
    return l;
}

// Encodes one non-null value in its column's fixed size; YesNo and the variable types give an
// empty array. Currency is scaled by 10000 and rounded, so 12.34 is stored as 123400.
QByteArray fixedValue(const Column& c, const QVariant& v) {
    QByteArray b;
    switch (c.type) {
    case Type::Byte:
        b.append(char(v.toInt() & 0xff));
        break;
    case Type::Integer:
        append16(b, quint32(v.toInt()));
        break;
    case Type::Long:
        append32(b, quint32(v.toLongLong()));
        break;
    case Type::Single:
        appendRaw(b, float(v.toDouble()));
        break;
    case Type::Double:
        appendRaw(b, v.toDouble());
        break;
    case Type::Currency:
        appendRaw(b, qint64(qRound64(v.toDouble() * 10000.0)));
        break;
    case Type::DateTime:
        // A QDate counts as midnight; any other value is taken as a day count as it stands.
        if (v.userType() == QMetaType::QDateTime)
            appendRaw(b, jetDays(v.toDateTime()));
        else if (v.userType() == QMetaType::QDate)
            appendRaw(b, jetDays(QDateTime(v.toDate(), QTime(0, 0))));
        else
            appendRaw(b, v.toDouble());
        break;
    default:
        break;
    }
    return b;
}

// A memo: inline after its 12-byte head when short, else on long-value
// pages (one row when it fits a page, else a chain of rows).
QByteArray memoValue(const QString& text, RowPacker& longValues) {
    // The head's first four bytes hold the byte length, with a flag in the top bits that tells
    // where the data is; bytes 4 to 7 hold the data pointer when the data is elsewhere.
    const QByteArray data = jetText(text);
    QByteArray head(12, '\0');
    const quint32 length = quint32(data.size());
    // Up to 256 encoded bytes sit right after the head; a 100-character narrow memo encodes to 102
    // bytes and takes 114 with the head.
    if (data.size() <= kInlineMemo) {
        put32(head, 0, length | 0x80000000u);
        return head + data;
    }
    // Up to 4080 bytes fit a single long-value row, since 4080 plus its 2-byte pointer is exactly
    // the room an empty page has, so no next pointer is needed.
    if (data.size() <= kLongValueChunk + 4) {
        put32(head, 0, length | 0x40000000u);
        put32(head, 4, longValues.add(data));
        return head;
    }
    // A chain: each row starts with the pointer to the next. Written from
    // the last piece back, so each knows its successor.
    QList<QByteArray> pieces;
    // Example: 9000 bytes split into pieces of 4076, 4076 and 848, and each row then gets a 4-byte
    // pointer in front.
    for (qsizetype at = 0; at < data.size(); at += kLongValueChunk)
        pieces << data.mid(at, kLongValueChunk);
    quint32 next = 0;
    // The last piece is written first with a next pointer of 0, which ends the chain.
    for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
        QByteArray row;
        append32(row, next);
        row += pieces[i];
        // Closing the page before each add gives every piece a page of its own, the short last
        // piece included.
        longValues.finish(); // one piece a page
        next = longValues.add(row);
    }
    // Also closes the page of the first piece, so the next memo or table row starts on a fresh
    // page.
    longValues.finish();
    // No flag bits in the length, which is what sets a chain apart from the two other forms; next
    // now points at the first piece.
    put32(head, 0, length);
    put32(head, 4, next);
    return head;
}

// Builds one row: column count, fixed area, variable data, the variable offsets written last to
// first, the variable count, then the null mask. Values missing at the end of the list count as
// NULL.
QByteArray rowOf(const Table& t, const Layout& l, const QVariantList& values,
                 RowPacker& longValues) {
    const int n = int(t.columns.size());
    QByteArray fixed(l.fixedBytes, '\0');
    QByteArray nullMask((n + 7) / 8, '\0');
    QList<QByteArray> var(l.varCount);
    for (int i = 0; i < n; ++i) {
        const Column& c = t.columns[i];
        const QVariant v = i < values.size() ? values[i] : QVariant();
        // A YesNo column's bit is its value. It is set only for true, so NULL and false look the
        // same.
        if (c.type == Type::YesNo) {
            if (!v.isNull() && v.toBool())
                nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
            continue;
        }
        if (v.isNull())
            continue;
        // For every other type, a set bit means the value is present.
        nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
        if (isFixed(c.type)) {
            const QByteArray b = fixedValue(c, v);
            fixed.replace(l.fixedOffset[i], b.size(), b);
        } else if (c.type == Type::Text) {
            const QString s = v.toString();
            // The limit counts characters, like Column::size, not encoded bytes.
            if (s.size() > c.size)
                throw std::runtime_error("text longer than its column");
            var[l.varIndex[i]] = jetText(s);
        } else {
            var[l.varIndex[i]] = memoValue(v.toString(), longValues);
        }
    }
    QByteArray row;
    append16(row, quint32(n));
    row += fixed;
    if (l.varCount > 0) {
        QList<int> offsets;
        for (const QByteArray& b : var) {
            offsets << int(row.size());
            row += b;
        }
        // Offsets count from the row start. Example: 2 count bytes plus 6 fixed bytes, then
        // variable values of 5 and 0 bytes, give offsets 8, 13 and the end 13, written as 13, 13,
        // 8. A NULL variable value has no bytes, so its start equals the next value's start.
        offsets << int(row.size()); // the end of the data
        for (qsizetype i = offsets.size() - 1; i >= 0; --i)
            append16(row, quint32(offsets[i]));
        append16(row, quint32(l.varCount));
    }
    row += nullMask;
    return row;
}

// The definition page: counts, usage-map pointers, columns and their names.
QByteArray definitionOf(const Table& t, const Layout& l, quint32 rows, bool system, quint32 usedMap,
                        quint32 freeMap) {
    // l must come from layoutOf(t), so the offsets and indexes here match the rows already
    // written.
    QByteArray b(kPage, '\0');
    b[0] = char(0x02);
    b[1] = char(0x01);
    // The row count goes at 16, the column counts at 41 to 47, and the used and free map pointers
    // at 55 and 59, each a row pointer as RowPacker::add returns it.
    put32(b, 16, rows);
    b[40] = char(system ? 0x53 : 0x4e);
    put16(b, 41, quint32(t.columns.size()));
    put16(b, 43, quint32(l.varCount));
    put16(b, 45, quint32(t.columns.size()));
    put32(b, 47, 0);
    put32(b, 51, 0);
    put32(b, 55, usedMap);
    put32(b, 59, freeMap);
    // Each column takes a 25-byte entry starting at 63, so 4 columns end at 163, where the names
    // begin.
    int at = 63;
    for (int i = 0; i < t.columns.size(); ++i) {
        const Column& c = t.columns[i];
        b[at] = char(c.type);
        put16(b, at + 5, quint32(i));
        put16(b, at + 7, quint32(l.varIndex[i] < 0 ? 0 : l.varIndex[i]));
        put16(b, at + 9, quint32(i));
        const bool text = c.type == Type::Text || c.type == Type::Memo;
        if (text)
            put16(b, at + 11, 0x409); // general sort order
        b[at + 15] = char((isFixed(c.type) ? 0x01 : 0x00) | 0x02);
        b[at + 16] = char(text ? 0x01 : 0x00); // compressed text allowed
        put16(b, at + 21, quint32(l.fixedOffset[i] < 0 ? 0 : l.fixedOffset[i]));
        // Declared length: Text in UCS-2 bytes (a 30-character column gives 60), 0 for Memo, 1 for
        // YesNo, else the fixed size.
        const int length = c.type == Type::Text    ? c.size * 2
                           : c.type == Type::Memo  ? 0
                           : c.type == Type::YesNo ? 1
                                                   : fixedSize(c.type);
        put16(b, at + 23, quint32(length));
        at += 25;
    }
    for (const Column& c : t.columns) {
        // Each name is a 2-byte byte length followed by UCS-2, so a 6-letter name takes 14 bytes.
        const QByteArray name = ucs2(c.name);
        if (at + 2 + name.size() + 2 > kPage)
            throw std::runtime_error("a table definition longer than a page");
        put16(b, at, quint32(name.size()));
        b.replace(at + 2, name.size(), name);
        at += 2 + int(name.size());
    }
    put16(b, at, 0xffff); // no long-value column maps
    at += 2;
    // The used length goes at 8 and the page's free space at 2, both worked out from where the
    // last write ended.
    put32(b, 8, quint32(at));
    put16(b, 2, quint32(kPage - at - 8));
    return b;
}

// A usage map of type 0: the first page it speaks of, then one bit a page.
QByteArray usageMap(const QList<int>& pages) {
    // Pages must be ascending, because the first and last entries set the range. Example: pages 5,
    // 6 and 13 give first page 5 and (13 - 5) / 8 + 1 = 2 bytes of bits, with bits 0 and 1 of the
    // first byte and bit 0 of the second set. An empty list gives only the type byte and a zero
    // page, 5 bytes.
    QByteArray m;
    m.append(char(0));
    const int first = pages.isEmpty() ? 0 : pages.first();
    append32(m, quint32(first));
    const int last = pages.isEmpty() ? first : pages.last();
    QByteArray bits((last - first) / 8 + 1, '\0');
    for (int p : pages)
        bits[(p - first) / 8] = char(bits[(p - first) / 8] | (1 << ((p - first) % 8)));
    if (!pages.isEmpty())
        m += bits;
    return m;
}

// The password, code page, key and creation date are all written before the RC4 step at the end,
// because they lie inside the 128 bytes it encrypts from 0x18.
QByteArray headerPage(const Options& options) {
    QByteArray p(kPage, '\0');
    p[0] = char(0x00);
    p[1] = char(0x01);
    p.replace(4, 15, "Standard Jet DB");
    put32(p, 0x14, 0x01); // Jet 4
    put16(p, 0x3c, 1252);
    put32(p, 0x3e, options.encryptionKey);
    QByteArray created;
    appendRaw(created, kCreated);
    p.replace(0x72, 8, created);
    put16(p, 0x6e, 0x409);
    // The password's 40 bytes (none: zeros), masked with the creation date's
    // whole days.
    const quint32 mask = quint32(qint32(kCreated));
    // At most 20 characters, padded with zeros to 40 bytes. Each byte is XORed with the matching
    // byte of the whole day count 36526, cycling every four bytes.
    QByteArray pwd = ucs2(options.password.left(20));
    pwd.resize(40, '\0');
    for (int i = 0; i < pwd.size(); ++i)
        p[0x42 + i] = char(quint8(pwd[i]) ^ quint8((mask >> (8 * (i % 4))) & 0xff));
    const quint8 key[4] = {quint8(kHeaderKey & 0xff), quint8((kHeaderKey >> 8) & 0xff),
                           quint8((kHeaderKey >> 16) & 0xff), quint8((kHeaderKey >> 24) & 0xff)};
    rc4(key, 4, reinterpret_cast<quint8*>(p.data()) + 0x18, 128);
    return p;
}

} // namespace

// Whole days from the epoch plus the time as a fraction of 86 400 000 ms: 1 January 2000 06:00
// gives 36526 + 0.25.
double jetDays(const QDateTime& when) {
    const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(when.date()));
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the whole days count back and the time still counts
    // forward: -1.25 is 29 December 1899, 6 AM.
    return days >= 0 ? days + fraction : days - fraction;
}

// Pages 0 to 2 are fixed as header, map page and catalogue definition. The tables' definitions
// follow in the given order, then data and long-value pages, and the maps come at the end.
QByteArray writeJet4(const QList<Table>& tables, const Options& options) {
    FileBuilder file;
    file.reserve(); // 0: header
    file.reserve(); // 1: the database's own usage map, which readers do not need
    // An empty row page with no owner.
    file.writeRowPage(1, 0x01, 0, {});
    const int catalogPage = file.reserve(); // 2: the catalogue's definition, always here
    QList<int> definitionPages;
    for (qsizetype i = 0; i < tables.size(); ++i)
        definitionPages << file.reserve();

    // The catalogue is written like any other table, with one row for itself and one for each
    // table.
    Table catalog{QStringLiteral("MSysObjects"),
                  {{QStringLiteral("Id"), Type::Long},
                   {QStringLiteral("ParentId"), Type::Long},
                   {QStringLiteral("Name"), Type::Text, 128},
                   {QStringLiteral("Type"), Type::Integer},
                   {QStringLiteral("Flags"), Type::Long},
                   {QStringLiteral("LvProp"), Type::Memo}},
                  {}};
    // Each catalogue row's Id is the page number of its table's definition.
    catalog.rows << QVariantList{catalogPage, 0, catalog.name, 1, qint64(0x80000002), QVariant()};
    for (qsizetype i = 0; i < tables.size(); ++i)
        catalog.rows << QVariantList{definitionPages[i], 0, tables[i].name, 1, 0, QVariant()};

    QList<const Table*> all{&catalog};
    QList<int> owners{catalogPage};
    for (qsizetype i = 0; i < tables.size(); ++i) {
        all << &tables[i];
        owners << definitionPages[i];
    }
    // One long-value packer serves all tables, so memos of different tables can share pages. It
    // stays open across tables and is finished after all of them.
    RowPacker longValues(file, 0x01, 0, true);
    QList<QList<int>> dataPages;
    // owners[i] is the definition page of all[i], and it is written into each of that table's data
    // pages.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Layout l = layoutOf(*all[i]);
        RowPacker data(file, 0x01, quint32(owners[i]), false);
        for (const QVariantList& values : all[i]->rows)
            data.add(rowOf(*all[i], l, values, longValues));
        data.finish();
        dataPages << data.pages();
    }
    longValues.finish();
    // The maps: which pages hold each table's rows, and (none) with room.
    RowPacker maps(file, 0x01, 0, false);
    // Two map rows per table, used then free. The free map is always empty, because no page is
    // ever marked as having room.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const quint32 used = maps.add(usageMap(dataPages[i]));
        const quint32 free = maps.add(usageMap({}));
        // The definition overwrites the page reserved for it earlier; i == 0 marks the catalogue
        // as the system table.
        file.pages[size_t(owners[i])] = definitionOf(
            *all[i], layoutOf(*all[i]), quint32(all[i]->rows.size()), i == 0, used, free);
    }
    maps.finish();
    // The header replaces the zeroed page 0 at the end, since it depends only on the options.
    file.pages[0] = headerPage(options);
    QByteArray out;
    out.reserve(qsizetype(file.pages.size()) * kPage);
    for (const QByteArray& p : file.pages)
        out += p;
    return out;
}

bool writeJet4File(const QString& path, const QList<Table>& tables, const Options& options,
                   QString* error) {
    QByteArray bytes;
    try {
        // The bytes are built before the file is touched, so a table that cannot be written leaves
        // any existing file as it was.
        bytes = writeJet4(tables, options);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves no half-written file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace jet

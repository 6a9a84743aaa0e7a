#include "records/CardRecord.h"

#include "core/Clock.h"
#include "data/Schema.h"
#include "data/frmDAT.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>

namespace {
CardColumn flag(const char* column) {
    return {QString::fromLatin1(column), QStringLiteral("chk") + QLatin1String(column),
            CardValueKind::Flag};
}
CardColumn text(const char* column) {
    return {QString::fromLatin1(column), QStringLiteral("txt") + QLatin1String(column),
            CardValueKind::Text};
}

QList<CardColumn> buildColumns() {
    QList<CardColumn> c = {
        flag("BP_HGRIP"),   text("BP_HGRIPN"),  flag("BP_HINSERT"), text("BP_HBRIDGE"),
        text("BP_HOFFSET"), text("BP_HCLT"),    text("BP_HPAP"),    text("BP_HPAPUP"),
        text("BP_HPAPDN"),  text("BP_HTSIZE"),  text("BP_HTRIGHT"), text("BP_HTLEFT"),
        text("BP_HTREV"),   text("BP_HTFOR"),   text("BP_HOVALR1"), text("BP_HOVALR2"),
        text("BP_HOVALL1"), text("BP_HOVALL2"), text("BP_HOVALA"),  text("BP_HMILL"),
    };
    c.append({QStringLiteral("BP_HHAND"), QStringLiteral("lblBP_HHAND"), CardValueKind::Hand});
    c += {
        text("BP_HMFSIZE"), text("BP_HMFLEFT"), text("BP_HMFRIGH"), text("BP_HMFREV"),
        text("BP_HMFFOR"),  text("BP_HRFSIZE"), text("BP_HRFLEFT"), text("BP_HRFRIGH"),
        text("BP_HRFREV"),  text("BP_HRFFOR"),  text("BP_HSPANR"),  text("BP_HSPANL"),
    };
    c.append(
        {QStringLiteral("BP_HGRIPTY"), QStringLiteral("lblBP_HGRIPTY"), CardValueKind::GripType});
    c += {
        text("BP_HNICKN"),  text("BP_HPRO"),    flag("BP_HINDEX"),  text("BP_HINDXSZ"),
        text("BP_HINDXFH"), text("BP_HINDXTH"), flag("BP_HPINKY"),  text("BP_HPNKYSZ"),
        text("BP_HPNKYFH"), text("BP_HPNKYTH"), flag("BP_HNOTHMB"),
    };
    c.append({QStringLiteral("BP_HDATE"), QStringLiteral("txtBP_HDATE"), CardValueKind::Date});
    c += {
        flag("BP_HBEVEL"), text("BP_HNOTE"), flag("BP_HFOVAL"), text("BP_HMFCT"),  text("BP_HMFEM"),
        text("BP_HRFCT"),  text("BP_HRFEM"), flag("BP_HSLUG"),  flag("BP_HFGRIP"),
    };
    return c;
}

const QStringList kBowlerColumns = {"BP_CHAND",  "BP_CGRIPTY", "BP_CAVERG",
                                    "BP_CROLL",  "BP_CSPEED",  "BP_CWEIGHT",
                                    "BP_CSTYLE", "BP_PLNAME",  "BP_PFNAME"};

DataConnection& data() {
    return frmDAT::instance().Data1;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Card numbers are 16-bit in the table.
constexpr int kHighestCardNumber = 32767;

// The bowler's highest card number plus one, read on `d` (inside the caller's
// transaction when there is one).
int nextNumberOn(DataConnection& d, int32_t bowlerId, QString* error) {
    d.setRecordSource(
        QStringLiteral("SELECT MAX(BP_HCARD) AS MAXCARD FROM BPHAND WHERE BP_HIDNUM = ?"),
        {bowlerId});
    if (!d.refresh()) {
        setError(error, d.lastError());
        return 0;
    }
    const QVariant max = d.value(QStringLiteral("MAXCARD"));
    if (max.isNull())
        return 1;
    const qlonglong next = max.toLongLong() + 1;
    if (next > kHighestCardNumber) {
        setError(error, QStringLiteral("No card number is left for this bowler."));
        return 0;
    }
    return static_cast<int>(std::max<qlonglong>(next, 1));
}

// The value written for a column.
QVariant storedValue(const CardColumn& c, const DrillCard& card) {
    const QString v = card.value(c.column);
    switch (c.kind) {
    case CardValueKind::Flag:
        return CardFlagValue(CardFlagSet(v));
    case CardValueKind::Date: {
        if (v.trimmed().isEmpty())
            return QVariant(QMetaType(QMetaType::QDate));
        const QDate d = ReadCardDate(v);
        return d.isValid() ? QVariant(d) : QVariant(v);
    }
    case CardValueKind::Text:
    case CardValueKind::Hand:
    case CardValueKind::GripType:
        break;
    }
    return v;
}

QVariant valueOf(const QSqlRecord& row, const QString& column) {
    const int i = row.indexOf(column);
    return i < 0 ? QVariant() : row.value(i);
}

const TableDescriptor* handTable() {
    return tableDescriptor(QStringLiteral("BPHAND"));
}

int twoDigitYear(int yy) {
    // The same window the desktop has always used for two-digit years.
    return yy < 30 ? 2000 + yy : 1900 + yy;
}
} // namespace

const QList<CardColumn>& CardColumns() {
    static const QList<CardColumn> columns = buildColumns();
    return columns;
}

const CardColumn* CardColumnFor(const QString& columnOrControl) {
    for (const CardColumn& c : CardColumns())
        if (c.column == columnOrControl || c.control == columnOrControl)
            return &c;
    return nullptr;
}

RecordLookup ReadCardBowler(int32_t bowlerId, CardBowler& bowler, QString* error) {
    DataConnection& d = data();
    d.setRecordSource(QStringLiteral("SELECT * FROM BPBOWLER WHERE BP_PIDNUM = ?"), {bowlerId});
    if (!d.refresh()) {
        setError(error, d.lastError());
        return RecordLookup::Failed;
    }
    if (!d.hasRecords())
        return RecordLookup::NotFound;
    bowler.values.clear();
    const QSqlRecord row = d.record(); // one copy of the row, not one per column
    for (const QString& column : kBowlerColumns) {
        const QVariant v = valueOf(row, column);
        if (!v.isNull())
            bowler.values.insert(column, v.toString());
    }
    return RecordLookup::Found;
}

RecordLookup ReadDrillCard(int32_t bowlerId, int cardNumber, DrillCard& card, QString* error) {
    DataConnection& d = data();
    d.setRecordSource(QStringLiteral("SELECT * FROM BPHAND WHERE BP_HIDNUM = ? AND BP_HCARD = ?"),
                      {bowlerId, cardNumber});
    if (!d.refresh()) {
        setError(error, d.lastError());
        return RecordLookup::Failed;
    }
    if (!d.hasRecords())
        return RecordLookup::NotFound;
    card.bowlerId = bowlerId;
    card.number = cardNumber;
    card.values.clear();
    const QSqlRecord row = d.record();
    for (const CardColumn& c : CardColumns()) {
        const QVariant v = valueOf(row, c.column);
        if (v.isNull())
            continue;
        if (c.kind == CardValueKind::Date) {
            const QDate date = StoredCardDate(v);
            if (date.isValid())
                card.values.insert(c.column, CardDateText(date));
            continue;
        }
        card.values.insert(c.column, v.toString());
    }
    card.stored = StoredRow(QStringLiteral("BPHAND"), row);
    return RecordLookup::Found;
}

int NextCardNumber(int32_t bowlerId, QString* error) {
    return nextNumberOn(data(), bowlerId, error);
}

bool CardNumbers(int32_t bowlerId, QList<int>& numbers, QString* error) {
    DataConnection& d = data();
    d.setRecordSource(
        QStringLiteral("SELECT BP_HCARD FROM BPHAND WHERE BP_HIDNUM = ? ORDER BY BP_HCARD"),
        {bowlerId});
    numbers.clear();
    if (!d.refresh()) {
        setError(error, d.lastError());
        return false;
    }
    for (d.moveFirst(); !d.isEOF(); d.moveNext()) {
        const QVariant v = d.value(QStringLiteral("BP_HCARD"));
        if (!v.isNull())
            numbers.append(v.toInt());
    }
    return true;
}

QStringList CardColumnsThatDoNotFit(const DrillCard& card) {
    QStringList problems;
    const TableDescriptor* table = handTable();
    if (!table)
        return problems;
    for (const CardColumn& c : CardColumns()) {
        const ColumnDescriptor* column = table->column(c.column);
        if (!column)
            continue;
        const QVariant v = storedValue(c, card);
        // A date column given text means the text was no date.
        const bool notADate = c.kind == CardValueKind::Date && v.typeId() == QMetaType::QString;
        if (notADate || !validateColumnValue(*column, v).isEmpty())
            problems << c.column;
    }
    return problems;
}

int SaveDrillCard(const DrillCard& card, CardSaveMode mode, QString* error, SaveGuard* guard) {
    const QStringList misfits = CardColumnsThatDoNotFit(card);
    if (!misfits.isEmpty()) {
        setError(error, QStringLiteral("%1 cannot hold the value given.").arg(misfits.join(", ")));
        return 0;
    }
    DataConnection& d = data();
    if (!d.beginWrite()) {
        setError(error, d.lastError());
        return 0;
    }
    auto fail = [&](const QString& why) {
        d.cancelUpdate();
        d.rollback();
        setError(error, why);
        return 0;
    };
    const QString source =
        QStringLiteral("SELECT * FROM BPHAND WHERE BP_HIDNUM = ? AND BP_HCARD = ?");
    int number = card.number;
    bool stored = false;
    if (mode == CardSaveMode::Save && number > 0) {
        d.setRecordSource(source, {card.bowlerId, number});
        if (!d.refresh())
            return fail(d.lastError());
        stored = d.hasRecords();
    }
    // Compared under the write lock, so nothing can slip in before the write.
    if (stored && guard && guard->stopsAt(d.record())) {
        d.rollback();
        setError(error, QStringLiteral("The card was changed at another station."));
        return 0;
    }
    if (stored) {
        if (!d.edit())
            return fail(d.lastError());
    } else {
        // Numbered inside the transaction that adds the row, so two stations
        // never give the same number to two cards.
        QString why;
        number = nextNumberOn(d, card.bowlerId, &why);
        if (number == 0)
            return fail(why);
        d.setRecordSource(source, {card.bowlerId, number});
        if (!d.refresh())
            return fail(d.lastError());
        d.addNew();
        d.setValue(QStringLiteral("BP_HIDNUM"), card.bowlerId);
        d.setValue(QStringLiteral("BP_HCARD"), number);
    }
    for (const CardColumn& c : CardColumns())
        d.setValue(c.column, storedValue(c, card));
    if (!d.update())
        return fail(d.lastError());
    if (guard)
        guard->written = StoredRow(QStringLiteral("BPHAND"), d.record());
    if (!d.commit())
        return fail(d.lastError());
    return number;
}

CardDeletion DeleteDrillCard(int32_t bowlerId, int cardNumber, QString* error) {
    DataConnection& d = data();
    auto failed = [&] {
        setError(error, d.lastError());
        d.rollback();
        return CardDeletion::Failed;
    };
    // Checked and deleted under one write lock: no station can drill a ball
    // with this card in between.
    if (!d.beginWrite()) {
        setError(error, d.lastError());
        return CardDeletion::Failed;
    }
    d.setRecordSource(QStringLiteral("SELECT * FROM BPBALL WHERE BP_BIDNUM = ? AND BP_BCARDNO = ?"),
                      {bowlerId, cardNumber});
    if (!d.refresh())
        return failed();
    if (d.hasRecords()) {
        d.rollback();
        return CardDeletion::BallsExist;
    }
    d.setRecordSource(QStringLiteral("SELECT * FROM BPHAND WHERE BP_HIDNUM = ? AND BP_HCARD = ?"),
                      {bowlerId, cardNumber});
    if (!d.refresh())
        return failed();
    if (!d.hasRecords()) {
        d.rollback();
        return CardDeletion::NotFound;
    }
    d.moveFirst();
    if (!d.deleteCurrent() || !d.commit())
        return failed();
    return CardDeletion::Deleted;
}

bool CardFlagSet(const QString& stored) {
    return stored == QLatin1String("Y");
}

QString CardFlagValue(bool checked) {
    return checked ? QStringLiteral("Y") : QStringLiteral("N");
}

QDate ReadCardDate(const QString& text) {
    static const QRegularExpression monthFirst(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})(?:\\2(\\d{4}|\\d{2}))?$"));
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})([/.-])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString t = text.trimmed();
    if (const auto m = yearFirst.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    const auto m = monthFirst.match(t);
    if (!m.hasMatch())
        return {};
    int year = Clock::current().today().year();
    const QString y = m.captured(4);
    if (y.size() == 4)
        year = y.toInt();
    else if (y.size() == 2)
        year = twoDigitYear(y.toInt());
    return QDate(year, m.captured(1).toInt(), m.captured(3).toInt());
}

QString CardDateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("M/d/yyyy")) : QString();
}

QDate StoredCardDate(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime)
        return stored.toDate();
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

QString CardGripType(const QString& bowlerGripType) {
    const TableDescriptor* table = handTable();
    const ColumnDescriptor* c = table ? table->column(QStringLiteral("BP_HGRIPTY")) : nullptr;
    return c ? bowlerGripType.left(c->size) : bowlerGripType;
}

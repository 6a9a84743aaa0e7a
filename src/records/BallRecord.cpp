#include "records/BallRecord.h"

#include "data/Schema.h"
#include "data/frmDAT.h"

#include <algorithm>
#include <limits>

namespace {
BallColumn text(const char* column) {
    return {QString::fromLatin1(column), QStringLiteral("txt") + QLatin1String(column),
            BallValueKind::Text};
}
BallColumn flag(const char* column) {
    return {QString::fromLatin1(column), QStringLiteral("chk") + QLatin1String(column),
            BallValueKind::Flag};
}

QList<BallColumn> buildColumns() {
    QList<BallColumn> c = {text("BP_BNAME"), text("BP_BWEIGHT"), text("BP_BTOPW")};
    c.append({QStringLiteral("BP_BPINLOC"), QStringLiteral("optBP_BPINLOC"),
              BallValueKind::PinLocation});
    c += {text("BP_BCOLOR"), text("BP_BSURF"), text("BP_BTOP"),    text("BP_BBOTTOM"),
          text("BP_BSIDE"),  text("BP_BNEG"),  text("BP_BFINGER"), text("BP_BTHUMB"),
          text("BP_BCG"),    text("BP_BPIN"),  text("BP_BHOLE"),   text("BP_BDRILL"),
          text("BP_BPRO")};
    c.append({QStringLiteral("BP_BDATE"), QStringLiteral("txtBP_BDATE"), BallValueKind::Date});
    c += {text("BP_BPIND"), text("BP_BPINL"), text("BP_BSERNUM")};
    c.append(
        {QStringLiteral("BP_BCARDNO"), QStringLiteral("lblBP_BCARDNO"), BallValueKind::CardNumber});
    c.append({QStringLiteral("BP_BHAND"), QStringLiteral("lblBP_BHAND"), BallValueKind::Hand});
    c.append(text("BP_BNOTES"));
    c += {flag("BP_BUSED"), flag("BP_BPLTH"), flag("BP_BPLMF"), flag("BP_BPLRF"), flag("BP_BPLWH"),
          flag("BP_BPLIF"), flag("BP_BPLPF"), flag("BP_BPLRS"), flag("BP_BPLDB")};
    return c;
}

DataConnection& data() {
    return frmDAT::instance().Data1;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

const QString kBallSource =
    QStringLiteral("SELECT * FROM BPBALL WHERE BP_BIDNUM = ? AND BP_BBALL = ?");

// The bowler's highest ball number plus one, read on `d` (inside the caller's
// transaction when there is one).
int nextNumberOn(DataConnection& d, int32_t bowlerId, QString* error) {
    d.setRecordSource(
        QStringLiteral("SELECT MAX(BP_BBALL) AS MAXBALL FROM BPBALL WHERE BP_BIDNUM = ?"),
        {bowlerId});
    if (!d.refresh()) {
        setError(error, d.lastError());
        return 0;
    }
    const QVariant max = d.value(QStringLiteral("MAXBALL"));
    if (max.isNull())
        return 1;
    const qlonglong next = max.toLongLong() + 1;
    // Ball numbers are shown and passed around as int.
    if (next > std::numeric_limits<int>::max()) {
        setError(error, QStringLiteral("No ball number is left for this bowler."));
        return 0;
    }
    return static_cast<int>(std::max<qlonglong>(next, 1));
}

// The value written for a column.
QVariant storedValue(const BallColumn& c, const DrilledBall& ball) {
    const QString v = ball.value(c.column);
    switch (c.kind) {
    case BallValueKind::Flag:
        return BallFlagValue(BallFlagSet(v));
    case BallValueKind::PinLocation:
        return PinLocationValue(PinLocationIn(v));
    case BallValueKind::Date: {
        if (v.trimmed().isEmpty())
            return QVariant(QMetaType(QMetaType::QDate));
        const QDate d = ReadCardDate(v);
        return d.isValid() ? QVariant(d) : QVariant(v);
    }
    case BallValueKind::CardNumber:
        return v.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(v.trimmed());
    case BallValueKind::Text:
    case BallValueKind::Hand:
        break;
    }
    return v;
}

const TableDescriptor* ballTable() {
    return tableDescriptor(QStringLiteral("BPBALL"));
}
} // namespace

const QList<BallColumn>& BallColumns() {
    static const QList<BallColumn> columns = buildColumns();
    return columns;
}

const BallColumn* BallColumnFor(const QString& columnOrControl) {
    for (const BallColumn& c : BallColumns())
        if (c.column == columnOrControl || c.control == columnOrControl)
            return &c;
    return nullptr;
}

RecordLookup ReadDrilledBall(int32_t bowlerId, int ballNumber, DrilledBall& ball, QString* error) {
    DataConnection& d = data();
    d.setRecordSource(kBallSource, {bowlerId, ballNumber});
    if (!d.refresh()) {
        setError(error, d.lastError());
        return RecordLookup::Failed;
    }
    if (!d.hasRecords())
        return RecordLookup::NotFound;
    ball.bowlerId = bowlerId;
    ball.number = ballNumber;
    ball.values.clear();
    for (const BallColumn& c : BallColumns()) {
        const QVariant v = d.value(c.column);
        if (v.isNull())
            continue;
        if (c.kind == BallValueKind::Date) {
            const QDate date = StoredCardDate(v);
            if (date.isValid())
                ball.values.insert(c.column, CardDateText(date));
            continue;
        }
        ball.values.insert(c.column, v.toString());
    }
    ball.stored = StoredRow(QStringLiteral("BPBALL"), d.record());
    return RecordLookup::Found;
}

int NextBallNumber(int32_t bowlerId, QString* error) {
    return nextNumberOn(data(), bowlerId, error);
}

QString BallMenuCaption(const QString& name, const QString& dateText) {
    return name + QStringLiteral(" - ") + dateText;
}

bool BallList(int32_t bowlerId, QList<BallListEntry>& balls, QString* error) {
    DataConnection& d = data();
    d.setRecordSource(QStringLiteral("SELECT BP_BBALL, BP_BNAME, BP_BDATE FROM BPBALL WHERE "
                                     "BP_BIDNUM = ? ORDER BY BP_BBALL"),
                      {bowlerId});
    balls.clear();
    if (!d.refresh()) {
        setError(error, d.lastError());
        return false;
    }
    for (d.moveFirst(); !d.isEOF(); d.moveNext()) {
        const QVariant number = d.value(QStringLiteral("BP_BBALL"));
        if (number.isNull())
            continue;
        const QVariant stored = d.value(QStringLiteral("BP_BDATE"));
        const QDate date = StoredCardDate(stored);
        const QString dateText = date.isValid() ? CardDateText(date) : stored.toString();
        balls.append({number.toInt(),
                      BallMenuCaption(d.value(QStringLiteral("BP_BNAME")).toString(), dateText)});
    }
    return true;
}

QStringList BallColumnsThatDoNotFit(const DrilledBall& ball) {
    QStringList problems;
    const TableDescriptor* table = ballTable();
    if (!table)
        return problems;
    for (const BallColumn& c : BallColumns()) {
        const ColumnDescriptor* column = table->column(c.column);
        if (!column)
            continue;
        const QVariant v = storedValue(c, ball);
        // A date column given text means the text was no date.
        const bool notADate = c.kind == BallValueKind::Date && v.typeId() == QMetaType::QString;
        if (notADate || !validateColumnValue(*column, v).isEmpty())
            problems << c.column;
    }
    return problems;
}

int WriteDrilledBall(const DrilledBall& ball, BallSaveMode mode, QString* error, SaveGuard* guard) {
    const QStringList misfits = BallColumnsThatDoNotFit(ball);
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
    int number = ball.number;
    bool stored = false;
    if (mode == BallSaveMode::Save && number > 0) {
        d.setRecordSource(kBallSource, {ball.bowlerId, number});
        if (!d.refresh())
            return fail(d.lastError());
        stored = d.hasRecords();
    }
    // Compared under the write lock, so nothing can slip in before the write.
    if (stored && guard && guard->stopsAt(d.record())) {
        d.rollback();
        setError(error, QStringLiteral("The ball was changed at another station."));
        return 0;
    }
    if (stored) {
        if (!d.edit())
            return fail(d.lastError());
    } else {
        // Numbered inside the transaction that adds the row, so two stations
        // never give the same number to two balls.
        QString why;
        number = nextNumberOn(d, ball.bowlerId, &why);
        if (number == 0)
            return fail(why);
        d.setRecordSource(kBallSource, {ball.bowlerId, number});
        if (!d.refresh())
            return fail(d.lastError());
        d.addNew();
        d.setValue(QStringLiteral("BP_BIDNUM"), ball.bowlerId);
        d.setValue(QStringLiteral("BP_BBALL"), number);
    }
    for (const BallColumn& c : BallColumns())
        d.setValue(c.column, storedValue(c, ball));
    if (!d.update())
        return fail(d.lastError());
    if (guard)
        guard->written = StoredRow(QStringLiteral("BPBALL"), d.record());
    if (!d.commit())
        return fail(d.lastError());
    return number;
}

BallDeletion DeleteDrilledBall(int32_t bowlerId, int ballNumber, QString* error) {
    DataConnection& d = data();
    auto failed = [&] {
        setError(error, d.lastError());
        d.rollback();
        return BallDeletion::Failed;
    };
    if (!d.beginWrite()) {
        setError(error, d.lastError());
        return BallDeletion::Failed;
    }
    d.setRecordSource(kBallSource, {bowlerId, ballNumber});
    if (!d.refresh())
        return failed();
    if (!d.hasRecords()) {
        d.rollback();
        return BallDeletion::NotFound;
    }
    d.moveFirst();
    if (!d.deleteCurrent() || !d.commit())
        return failed();
    return BallDeletion::Deleted;
}

bool BallFlagSet(const QString& stored) {
    return stored == QLatin1String("Y");
}

QString BallFlagValue(bool checked) {
    return checked ? QStringLiteral("Y") : QStringLiteral("N");
}

bool PinLocationIn(const QString& stored) {
    return stored.toUpper() == QLatin1String("IN");
}

QString PinLocationValue(bool in) {
    return in ? QStringLiteral("IN") : QStringLiteral("OUT");
}

QString BallTitle(const QString& firstName, const QString& lastName, const QString& hand) {
    return firstName + QLatin1Char(' ') + lastName +
           (hand == QLatin1String("R") ? QStringLiteral(" - Right Handed")
                                       : QStringLiteral(" - Left Handed"));
}

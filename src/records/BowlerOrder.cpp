#include "records/BowlerOrder.h"

#include "data/DataConnections.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>
#include <vector>

namespace {
// Orders of the three key columns from a given one on. The database sorts a
// missing value before any text, ascending.
const char* kUp3 = "BP_PLNAME, BP_PFNAME, BP_PIDNUM";
const char* kUp2 = "BP_PFNAME, BP_PIDNUM";
const char* kUp1 = "BP_PIDNUM";
const char* kDown3 = "BP_PLNAME DESC, BP_PFNAME DESC, BP_PIDNUM DESC";
const char* kDown2 = "BP_PFNAME DESC, BP_PIDNUM DESC";
const char* kDown1 = "BP_PIDNUM DESC";

// One lookup: the first row of a range of the name order.
struct Candidate {
    QString where;
    QVariantList binds;
    const char* order;
};

struct Key {
    QVariant last;
    QVariant first;
    int32_t id = 0;
};

// Runs lookups on Data1's database, each finished before the next.
class Lookup {
public:
    Lookup() : m_db(DataConnections::instance().Data1.database()) {}

    bool ready(NameOrderStep* step) {
        if (m_db.isOpen())
            return true;
        step->status = NameOrderStep::Status::Failed;
        step->error = DataConnections::instance().Data1.lastError();
        return false;
    }

    // The name key of the bowler with that identifier.
    std::optional<Key> key(int32_t id, NameOrderStep* step) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral(
                "SELECT BP_PLNAME, BP_PFNAME FROM BPBOWLER WHERE BP_PIDNUM = ? LIMIT 1"))) {
            fail(q, step);
            return std::nullopt;
        }
        q.addBindValue(id);
        if (!q.exec()) {
            fail(q, step);
            return std::nullopt;
        }
        std::optional<Key> k;
        if (q.next())
            k = Key{q.value(0), q.value(1), id};
        q.finish();
        return k;
    }

    // The first candidate range that holds a row gives the step's bowler.
    NameOrderStep first(const std::vector<Candidate>& candidates) {
        NameOrderStep step;
        for (const Candidate& c : candidates) {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            const QString sql =
                QStringLiteral("SELECT BP_PIDNUM FROM BPBOWLER WHERE BP_PIDNUM IS NOT NULL AND "
                               "%1 ORDER BY %2 LIMIT 1")
                    .arg(c.where, QString::fromLatin1(c.order));
            if (!q.prepare(sql)) {
                fail(q, &step);
                return step;
            }
            for (const QVariant& v : c.binds)
                q.addBindValue(v);
            if (!q.exec()) {
                fail(q, &step);
                return step;
            }
            const bool found = q.next();
            if (found) {
                step.status = NameOrderStep::Status::Found;
                step.id = q.value(0).toInt();
            }
            q.finish();
            if (found)
                return step;
        }
        return step;
    }

private:
    static void fail(const QSqlQuery& q, NameOrderStep* step) {
        step->status = NameOrderStep::Status::Failed;
        step->error = q.lastError().text();
    }
    QSqlDatabase m_db;
};

// "Any text": every stored name that is not missing sorts at or after it.
QVariant anyText() {
    return QStringLiteral("");
}

QVariantList with(QVariantList binds, const QVariantList& more) {
    binds += more;
    return binds;
}

std::vector<Candidate> after(const Key& k) {
    const QVariant id = k.id;
    if (!k.last.isNull() && !k.first.isNull()) {
        // The usual case: one range of the index on the last name, starting
        // at the current name (an index on all three columns would seek
        // straight to the row).
        return {{QStringLiteral("(BP_PLNAME, BP_PFNAME, BP_PIDNUM) > (?, ?, ?)"),
                 {k.last, k.first, id},
                 kUp3}};
    }
    const QString sameLast =
        k.last.isNull() ? QStringLiteral("BP_PLNAME IS NULL") : QStringLiteral("BP_PLNAME = ?");
    const QVariantList lastBind = k.last.isNull() ? QVariantList{} : QVariantList{k.last};
    std::vector<Candidate> c;
    if (k.first.isNull()) {
        c.push_back({sameLast + QStringLiteral(" AND BP_PFNAME IS NULL AND BP_PIDNUM > ?"),
                     with(lastBind, {id}), kUp1});
        c.push_back(
            {sameLast + QStringLiteral(" AND BP_PFNAME >= ?"), with(lastBind, {anyText()}), kUp2});
    } else {
        c.push_back({sameLast + QStringLiteral(" AND (BP_PFNAME, BP_PIDNUM) > (?, ?)"),
                     with(lastBind, {k.first, id}), kUp2});
    }
    if (k.last.isNull())
        c.push_back({QStringLiteral("BP_PLNAME >= ?"), {anyText()}, kUp3});
    else
        c.push_back({QStringLiteral("BP_PLNAME > ?"), {k.last}, kUp3});
    return c;
}

std::vector<Candidate> before(const Key& k) {
    const QVariant id = k.id;
    const QString sameLast =
        k.last.isNull() ? QStringLiteral("BP_PLNAME IS NULL") : QStringLiteral("BP_PLNAME = ?");
    const QVariantList lastBind = k.last.isNull() ? QVariantList{} : QVariantList{k.last};
    std::vector<Candidate> c;
    if (k.first.isNull()) {
        c.push_back({sameLast + QStringLiteral(" AND BP_PFNAME IS NULL AND BP_PIDNUM < ?"),
                     with(lastBind, {id}), kDown1});
    } else {
        c.push_back({sameLast + QStringLiteral(" AND (BP_PFNAME, BP_PIDNUM) < (?, ?)"),
                     with(lastBind, {k.first, id}), kDown2});
        // A missing first name sorts before every first name of this last name.
        c.push_back({sameLast + QStringLiteral(" AND BP_PFNAME IS NULL"), lastBind, kDown1});
    }
    if (!k.last.isNull()) {
        c.push_back({QStringLiteral("BP_PLNAME < ?"), {k.last}, kDown3});
        c.push_back({QStringLiteral("BP_PLNAME IS NULL"), {}, kDown2});
    }
    return c;
}

NameOrderStep step(int32_t currentId, bool forward) {
    Lookup lookup;
    NameOrderStep result;
    if (!lookup.ready(&result))
        return result;
    const std::optional<Key> k = lookup.key(currentId, &result);
    if (!k)
        return result; // NotFound, or Failed with the reason
    result = lookup.first(forward ? after(*k) : before(*k));
    if (result.status == NameOrderStep::Status::NotFound) {
        // At either end the step stays on the bowler it started from.
        result.status = NameOrderStep::Status::Found;
        result.id = currentId;
    }
    return result;
}
} // namespace

NameOrderStep FirstBowlerByName() {
    Lookup lookup;
    NameOrderStep result;
    if (!lookup.ready(&result))
        return result;
    return lookup.first({{QStringLiteral("BP_PLNAME IS NULL"), {}, kUp2},
                         {QStringLiteral("BP_PLNAME >= ?"), {anyText()}, kUp3}});
}

NameOrderStep NextBowlerByName(int32_t currentId) {
    return step(currentId, true);
}

NameOrderStep PreviousBowlerByName(int32_t currentId) {
    return step(currentId, false);
}

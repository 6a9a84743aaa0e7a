#include "data/RecordServices.h"

#include "core/Prompter.h"
#include "data/DataConnections.h"
#include "data/Schema.h"

#include <limits>

namespace {
// Table and column as the schema spells them, so only known names reach SQL.
bool knownColumn(const QString& table, const QString& column, QString* tableName,
                 QString* columnName, QString* error) {
    const TableDescriptor* t = tableDescriptor(table);
    const ColumnDescriptor* c = t ? t->column(column) : nullptr;
    if (!c) {
        if (error)
            *error = QStringLiteral("%1.%2 is not a column of this database.").arg(table, column);
        return false;
    }
    *tableName = t->name;
    *columnName = c->name;
    return true;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

int32_t NextId(const QString& table, const QString& column, QString* error) {
    QString t, c;
    if (!knownColumn(table, column, &t, &c, error))
        return 0;
    DataConnection& d = DataConnections::instance().Data1;
    d.setRecordSource(QStringLiteral("SELECT MAX(%1) AS MAXID FROM %2").arg(c, t));
    if (!d.refresh()) {
        setError(error, d.lastError());
        return 0;
    }
    const QVariant max = d.value(QStringLiteral("MAXID"));
    if (max.isNull())
        return 1;
    const qlonglong next = max.toLongLong() + 1;
    if (next > std::numeric_limits<int32_t>::max()) {
        setError(error, QStringLiteral("No identifier is left in %1.").arg(t));
        return 0;
    }
    return static_cast<int32_t>(next);
}

int32_t InsertWithNextId(const QString& table, const QString& column,
                         const std::function<bool(DataConnection&, int32_t)>& fill,
                         QString* error) {
    QString t, c;
    if (!knownColumn(table, column, &t, &c, error))
        return 0;
    DataConnection& d = DataConnections::instance().Data1;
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
    const int32_t id = NextId(t, c, error);
    if (id == 0) {
        d.rollback();
        return 0;
    }
    d.setRecordSource(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(t, c), {id});
    if (!d.refresh())
        return fail(d.lastError());
    d.addNew();
    d.setValue(c, id);
    if (fill && !fill(d, id))
        return fail(d.lastError().isEmpty() ? QStringLiteral("The new row was not written.")
                                            : d.lastError());
    if (!d.update())
        return fail(d.lastError());
    if (!d.commit())
        return fail(d.lastError());
    return id;
}

bool DeleteBowler(int32_t bowlerId) {
    DataConnection& d = DataConnections::instance().Data1;
    auto failed = [&d] {
        const QString why = d.lastError();
        d.rollback();
        showMessage(QStringLiteral("The bowler could not be deleted.  ") + why,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    };
    // Checked and deleted under one write lock, so no card or ball can be
    // added for the bowler in between by another program.
    if (!d.beginWrite())
        return failed();
    auto any = [&d, bowlerId](const char* sql) {
        d.setRecordSource(QString::fromLatin1(sql), {bowlerId});
        return d.refresh();
    };
    auto refuse = [&d](const QString& text, const QString& title) {
        d.rollback(); // nothing written; the lock goes before the message shows
        showMessage(text, title);
        return false;
    };
    if (!any("SELECT * FROM BPHAND WHERE BP_HIDNUM = ?"))
        return failed();
    if (d.hasRecords())
        return refuse(QStringLiteral("Cards exist under this bowler which must be deleted first!"),
                      QStringLiteral("Cannot Delete Bowler"));
    if (!any("SELECT * FROM BPBALL WHERE BP_BIDNUM = ?"))
        return failed();
    if (d.hasRecords())
        return refuse(QStringLiteral("Balls exist under this bowler which must be deleted first!"),
                      QStringLiteral("Cannot Delete Bowler"));
    if (!any("SELECT * FROM BPBOWLER WHERE BP_PIDNUM = ?"))
        return failed();
    if (!d.hasRecords())
        return refuse(QStringLiteral("Bowler Not Found!"), QStringLiteral("Msg"));
    d.moveFirst();
    if (!d.deleteCurrent() || !d.commit())
        return failed();
    return true;
}

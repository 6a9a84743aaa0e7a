#include "data/ServerMaintenance.h"

#include "core/FailureNumbers.h"
#include "data/ServerSource.h"
#include "data/ShopCopy.h"
#include "data/SqlDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace failures;

namespace {
const QString kSource = QStringLiteral("Archive");

bool fail(Failure* failure, int number, const QString& description) {
    if (failure)
        *failure = Failure{number, description, kSource};
    return false;
}

// Whether the server answers at all. Asked before a copy, so a server that is
// down costs one wait for it, and after a failed one, so a connection lost
// meanwhile is told as such, not as a fault of the data.
bool reachable(const QString& database) {
    const QString name = QStringLiteral("orb_server_probe");
    bool answered = false;
    {
        QSqlDatabase db = SqlDialect::addDatabase(name, database, false);
        answered = db.open() && QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answered;
}

// `outcome`, when given, says what did not happen.
bool lostConnection(Failure* failure, const QString& outcome = {}) {
    const QString lost = QStringLiteral("The connection to the database server was lost");
    return fail(failure, kAccessError,
                (outcome.isEmpty() ? lost : lost + QStringLiteral(".  ") + outcome) +
                    QStringLiteral("; try again when the server can be reached."));
}
} // namespace

bool ServerMaintenance::snapshot(const QString& database, const QString& snapshot,
                                 WorkProgress* progress, Failure* failure) {
    if (QFileInfo::exists(snapshot))
        return fail(failure, kAccessError, QStringLiteral("%1 is in the way.").arg(snapshot));
    const QString notMade = QStringLiteral("No copy of the shop's data was made");
    // Read as one snapshot, under no lock: other stations save meanwhile.
    const ServerSource::Activity activity(QStringLiteral("backup"), true);
    if (!reachable(database))
        return lostConnection(failure, notMade);
    if (progress)
        progress->fetch_add(1, std::memory_order_relaxed);
    const ShopCopyResult copied = CopyShopData(database, snapshot, false);
    if (progress)
        progress->fetch_add(1, std::memory_order_relaxed);
    if (copied.ok)
        return true;
    QFile::remove(snapshot);
    if (copied.lostConnection || !reachable(database))
        return lostConnection(failure, notMade);
    return fail(failure, kAccessError,
                QStringLiteral("The shop's data could not be copied from the database server.  %1")
                    .arg(copied.message));
}

bool ServerMaintenance::replaceExclusively(const QString& database,
                                           const std::function<bool(Failure*)>&, Failure* failure) {
    return fail(failure, kAccessError,
                QStringLiteral("The shop %1 on the database server is restored row by row, not as "
                               "a file.")
                    .arg(database));
}

bool ServerMaintenance::replaceRows(const QString& database, const QString& fresh,
                                    const QString& safetyCopy, Failure* failure) {
    // Other stations waiting for the shop's lock meanwhile are told why.
    const ServerSource::Activity activity(QStringLiteral("restore"), true);
    if (!reachable(database))
        return lostConnection(failure);
    const ShopCopyResult replaced = ReplaceShopData(fresh, database, safetyCopy);
    if (replaced.ok)
        return true;
    if (replaced.lostConnection || !reachable(database))
        return lostConnection(failure);
    return fail(failure, kAccessError, replaced.message);
}

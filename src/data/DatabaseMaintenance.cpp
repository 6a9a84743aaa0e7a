#include "data/DatabaseMaintenance.h"

#include "core/FailureNumbers.h"
#include "data/ServerMaintenance.h"
#include "data/SqlDialect.h"
#include "data/SqliteMaintenance.h"

namespace {
DatabaseMaintenance* g_engine = nullptr;
}

bool DatabaseMaintenance::replaceRows(const QString& database, const QString&, const QString&,
                                      Failure* failure) {
    if (failure)
        *failure = Failure{
            failures::kAccessError,
            QStringLiteral("The database %1 is replaced as a file, not row by row.").arg(database),
            QStringLiteral("Archive")};
    return false;
}

DatabaseMaintenance& databaseMaintenance(const QString& database) {
    static SqliteMaintenance file;
    static ServerMaintenance server;
    if (g_engine)
        return *g_engine;
    if (SqlDialect::engineOf(database) == SqlDialect::Engine::Server)
        return server;
    return file;
}

void setDatabaseMaintenance(DatabaseMaintenance* engine) {
    g_engine = engine;
}

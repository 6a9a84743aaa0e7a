#include "data/Database.h"
#include "data/ShopLocation.h"

#include "core/AppState.h"
#include "core/FileAccess.h"
#include "core/Prompter.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/InUseMark.h"
#include "data/Schema.h"
#include "data/ServerSource.h"
#include "data/SqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace {
void reportInvalidPath() {
    showMessage(QStringLiteral("You have either entered an invalid path or lost connection to the "
                               "database!  Please verify the datapath is correct"),
                QStringLiteral("Msg"));
}

QString folderOf(const QString& path) {
    return path.left(path.size() - FileNamePart(path).size());
}

bool folderExists(const QString& path) {
    const QString folder = folderOf(path);
    return folder.isEmpty() || QFileInfo(folder).isDir();
}

enum class Opened { Yes, Busy, Failed };

bool isServer(const QString& path) {
    return SqlDialect::engineOf(path) == SqlDialect::Engine::Server;
}

// A shop on the server is a schema of its own, made with what its tables
// need, in one transaction that stations opening at once take in turn. Only
// what is missing is made, and only after looking: a station whose role may
// not create schemas or extensions opens a shop an administrator prepared.
bool prepareServerShop(QSqlDatabase& db, const QString& source, QString* error, bool* busy) {
    ServerSource::Target target;
    if (!ServerSource::parse(source, &target)) {
        *error = QStringLiteral("The server source is not well formed.");
        return false;
    }
    auto fail = [&](const QSqlError& e) {
        const QString said = ServerSource::statementError(e);
        *error = said.isEmpty() ? e.text() : said;
        *busy = SqlDialect::isBusy(e);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    QSqlQuery q(db);
    QSqlError failure;
    QStringList missing;
    if (!SqlDialect::missingServerShopStatements(db, target.schema, &missing, &failure))
        return fail(failure);
    if (missing.isEmpty())
        return true;
    const QStringList statements{
        QStringLiteral("BEGIN"),
        QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('orbpro'))")};
    for (const QString& sql : statements)
        if (!q.exec(sql))
            return fail(q.lastError());
    // Looked at again under the lock: another station may have just made them.
    if (!SqlDialect::missingServerShopStatements(db, target.schema, &missing, &failure))
        return fail(failure);
    missing << QStringLiteral("COMMIT");
    for (const QString& sql : std::as_const(missing))
        if (!q.exec(sql))
            return fail(q.lastError());
    return true;
}

// Opens a handle SqlDialect::addDatabase made; on a server the reason is in
// plain words and a silent server is waited for once (ServerSource::open).
bool openHandle(QSqlDatabase& db, QString* error, bool* busy) {
    if (SqlDialect::engineOf(db) == SqlDialect::Engine::Server)
        return ServerSource::open(db, error);
    if (db.open())
        return true;
    *error = db.lastError().text();
    *busy = SqlDialect::isBusy(db.lastError());
    return false;
}

// Opens (or with create, makes) the file and completes its schema.
Opened openAndEnsure(const QString& file, bool create, QString* error) {
    const QString connection = QStringLiteral("orb_open");
    Opened outcome = Opened::Failed;
    {
        QSqlDatabase db = SqlDialect::addDatabase(connection, file, create);
        bool busy = false;
        if (openHandle(db, error, &busy) &&
            (!isServer(file) || prepareServerShop(db, file, error, &busy)) &&
            EnsureSchema(db, error, &busy)) {
            outcome = Opened::Yes;
            // An index the file lacks comes with the first open that may
            // write; a file marked read-only, or busy now, gets it later.
            if (isServer(file) || !MarkedReadOnly(file))
                EnsureOrderIndexes(db);
        }
        if (outcome != Opened::Yes && busy)
            outcome = Opened::Busy;
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return outcome;
}

// Reads the file's catalogue without writing to it: tells a file another
// station is writing (locked) from one that is readable.
Opened probe(const QString& file, QString* error) {
    const QString connection = QStringLiteral("orb_probe");
    Opened outcome = Opened::Failed;
    {
        QSqlDatabase db = SqlDialect::addDatabase(connection, file, false);
        QSqlError e;
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(SqlDialect::tableNamesSql()))
                outcome = Opened::Yes;
            else
                e = q.lastError();
        } else {
            e = db.lastError();
        }
        if (outcome != Opened::Yes) {
            *error = e.text();
            if (SqlDialect::isBusy(e))
                outcome = Opened::Busy;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return outcome;
}

// A file another station is writing is not a damaged file: ask to try again.
bool retryInUse(const QString& path) {
    return askYesNo(QStringLiteral("The database ") + path +
                        QStringLiteral(" is in use by another station.  Try again?"),
                    QStringLiteral("Msg"));
}

// Opens an existing file and completes its schema; a file that looks short
// while another station's write is under way is asked about again, not
// reported as damaged.
Opened openExisting(const QString& file, QString* problem) {
    *problem = SqlDialect::fileProblem(file);
    if (!problem->isEmpty()) {
        if (!SqlDialect::writeInProgressBeside(file))
            return Opened::Failed;
        QString error;
        const Opened read = probe(file, &error);
        if (read != Opened::Yes)
            return read == Opened::Busy ? Opened::Busy : Opened::Failed;
        // Readable again: the engine finished (or undid) the write.
        *problem = SqlDialect::fileProblem(file);
        if (!problem->isEmpty())
            return Opened::Failed;
    }
    return openAndEnsure(file, false, problem);
}
} // namespace

namespace {
// The server's shop is made when missing; nothing existing is altered.
bool openServerShop(const QString& source) {
    ServerSource::Target target;
    QString problem = ServerSource::parse(source, &target)
                          ? ServerSource::connectionProblem(target.connection)
                          : QStringLiteral("The server source is not well formed.");
    for (;;) {
        if (problem.isEmpty()) {
            setStatusText(QStringLiteral("Open Database.... ") + source);
            const Opened opened = openAndEnsure(source, true, &problem);
            if (opened == Opened::Yes)
                return true;
            if (opened == Opened::Busy && retryInUse(source)) {
                problem.clear();
                continue;
            }
        }
        // A server that did not answer is told once, however many steps
        // of a start or a switch find it so.
        if (ServerSource::tellingFirst(source))
            showMessage(
                QStringLiteral("The shop %1 on the database server could not be opened.  %2")
                    .arg(target.schema, problem),
                QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
}
} // namespace

namespace {
QString g_serverConnection;
}

void SetServerConnection(const QString& connection) {
    g_serverConnection = connection.trimmed();
}

QString ServerConnection() {
    return g_serverConnection;
}

bool PrepareShopDatabase(const QString& path, QString* error) {
    if (!isServer(path)) {
        if (!folderExists(path) || FileNamePart(path).isEmpty()) {
            *error = QStringLiteral("The folder of %1 does not exist.").arg(path);
            return false;
        }
        if (QFileInfo::exists(path)) {
            const QString problem = SqlDialect::fileProblem(path);
            if (!problem.isEmpty()) {
                *error = QStringLiteral("%1: %2").arg(path, problem);
                return false;
            }
        }
    } else {
        ServerSource::Target target;
        if (!ServerSource::parse(path, &target)) {
            *error = QStringLiteral("The server source is not well formed.");
            return false;
        }
        *error = ServerSource::connectionProblem(target.connection);
        if (!error->isEmpty())
            return false;
    }
    return openAndEnsure(path, true, error) == Opened::Yes;
}

QString CheckServerShop(const QString& connection, const QString& shopFile) {
    const QString problem = ServerSource::connectionProblem(connection);
    if (!problem.isEmpty())
        return problem;
    const QString source = ServerSource::sourceFor(connection, shopFile);
    if (source.isEmpty())
        return QStringLiteral("%1 names no shop on the database server.").arg(shopFile);
    QString error;
    const Opened opened = openAndEnsure(source, true, &error);
    return opened == Opened::Yes ? QString() : error;
}

QString ShopFileForNumber(const QString& number) {
    if (number.isEmpty())
        return QStringLiteral("BPDATA.MDB");
    const bool twoDigits = number.size() == 2 && number.at(0).unicode() >= '0' &&
                           number.at(0).unicode() <= '9' && number.at(1).unicode() >= '0' &&
                           number.at(1).unicode() <= '9';
    if (!twoDigits || number == QLatin1String("00"))
        return {};
    return QStringLiteral("BPDATA%1.MDB").arg(number);
}

QString ShopDatabasePath(const QString& shopFile) {
    if (!g_serverConnection.isEmpty())
        return ServerSource::sourceFor(g_serverConnection, shopFile);
    return AppState.dataFolder + shopFile;
}

QString ShopFilePath(const QString& database) {
    ServerSource::Target target;
    if (!ServerSource::parse(database, &target))
        return database;
    return AppState.dataFolder + target.schema.toUpper() + QStringLiteral(".MDB");
}

bool OpenOrCreateDatabase(const QString& path) {
    // No shop chosen: the choice that failed said why.
    if (path.isEmpty())
        return false;
    if (isServer(path))
        return openServerShop(path);
    const QString name = FileNamePart(path);
    const QString folder = folderOf(path);
    for (;;) {
        const QString found = folderExists(path) ? findEntryNoCase(folder, name) : QString();
        QString error;
        if (!found.isEmpty()) {
            const QString file = folder + found;
            setStatusText(QStringLiteral("Open Database.... ") + path);
            if (!QFileInfo(file).isFile()) {
                showMessage(QStringLiteral("%1 is not a database file.  Please check the data "
                                           "file path!")
                                .arg(file),
                            QStringLiteral("Error"), PromptIcon::Critical);
                return false;
            }
            const Opened opened = openExisting(file, &error);
            if (opened == Opened::Yes)
                return true;
            if (opened == Opened::Busy) {
                if (retryInUse(path))
                    continue;
                return false;
            }
            // Never recreate or repair it: the file stays exactly as it is.
            showMessage(QStringLiteral("%1 cannot be opened as an ORB Pro Shop database.  %2  The "
                                       "file has been left as it is.")
                            .arg(file, error),
                        QStringLiteral("Error"), PromptIcon::Critical);
            return false;
        }
        setStatusText(QStringLiteral("Creating Database.... ") + path);
        if (!folderExists(path) || name.isEmpty()) {
            reportInvalidPath();
            return false;
        }
        const Opened made = openAndEnsure(path, true, &error);
        if (made == Opened::Yes)
            return true;
        if (made == Opened::Busy) {
            // Another station made the file at the same moment: open theirs.
            if (retryInUse(path))
                continue;
            return false;
        }
        showMessage(QStringLiteral("%1 could not be created.  %2").arg(path, error),
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
}

QStringList helpDatabaseCandidates() {
    const QString name = QString::fromLatin1(kHelpDatabase);
    const QDir programFolder(QCoreApplication::applicationDirPath());
    return {
        resolvePathNoCase(QDir::current().absoluteFilePath(name)),
        QDir::cleanPath(programFolder.absoluteFilePath(QStringLiteral("../share/orbpro/") + name)),
        QStringLiteral("/usr/share/orbpro/") + name, programFolder.absoluteFilePath(name)};
}

QString helpDatabasePath() {
    for (const QString& candidate : helpDatabaseCandidates()) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString::fromLatin1(kHelpDatabase);
}

namespace {
bool g_helpNoticeShown = false;

bool pointConnection(DataConnection& c, const QString& file, const QString& source) {
    c.close();
    c.setDatabaseName(file);
    c.setRecordSource(source);
    return c.refresh();
}

// Once a run: every backup, restore or new data folder loads again.
void tellHelpMissing() {
    DataConnections::instance().DataHelp.close();
    if (std::exchange(g_helpNoticeShown, true))
        return;
    showMessage(QStringLiteral("The help file %1 could not be opened, so help is not "
                               "available.  The bowler data is not affected.")
                    .arg(QString::fromLatin1(kHelpDatabase)),
                QStringLiteral("Msg"));
}
} // namespace

void ForgetHelpFileNotice() {
    g_helpNoticeShown = false;
}

bool ConnectHelp() {
    if (pointConnection(DataConnections::instance().DataHelp, helpDatabasePath(),
                        QStringLiteral("BPHELP")))
        return true;
    tellHelpMissing();
    return false;
}

bool SetDataConnections(DataMode mode, const QString& path, HelpConnection help) {
    // Each connection would wait for a silent server in turn: once is enough.
    const ServerSource::OneWait oneWait;
    DataConnections& dat = DataConnections::instance();
    auto cannotAccess = [&path] {
        showMessage(path + QStringLiteral(" cannot be accessed!  Please check the drive mappings!"),
                    QStringLiteral("Error"), PromptIcon::Critical);
    };
    const QString helpFile = helpDatabasePath();
    if (mode == DataMode::Load) {
        if (path.isEmpty())
            return false; // no shop chosen; the choice that failed said why
        for (DataConnection* c : {&dat.Data1, &dat.Data2, &dat.Data3}) {
            if (!pointConnection(*c, path, QString::fromLatin1(kShopSource))) {
                if (isServer(path)) {
                    if (ServerSource::tellingFirst(path))
                        showMessage(c->lastError(), QStringLiteral("Error"), PromptIcon::Critical);
                } else if (!QFileInfo(resolvePathNoCase(path)).isFile())
                    cannotAccess();
                return false;
            }
        }
        // Help is optional: without it the bowler data still loads.
        const bool helpOk = help == HelpConnection::Later ||
                            pointConnection(dat.DataHelp, helpFile, QStringLiteral("BPHELP"));
        // The pick list reads its rows a page at a time; here the file and
        // the source are only checked.
        dat.SelWinData.close();
        dat.SelWinData.setDatabaseName(path);
        dat.SelWinData.setRecordSource(QString::fromLatin1(kPickListSource));
        if (!dat.SelWinData.openSource())
            return false;
        if (!isServer(path))
            MarkDatabaseInUse(resolvePathNoCase(path));
        if (!helpOk)
            tellHelpMissing();
        return true;
    }
    // Releasing: no connection may keep the main file open. Without a help
    // file the connections simply stay closed.
    for (DataConnection* c : {&dat.Data1, &dat.Data2, &dat.Data3, &dat.SelWinData}) {
        const bool ok = pointConnection(*c, helpFile, QStringLiteral("BPHELP"));
        if (!ok)
            c->close();
    }
    UnmarkDatabaseInUse();
    return true;
}

void LoadShopIdentity() {
    DataConnection& d = DataConnections::instance().Data1;
    d.setRecordSource(QString::fromLatin1(kShopSource));
    if (d.refresh() && d.hasRecords()) {
        AppState.shopName = NullToEmpty(d.value("BP_SNAME")).toString();
        AppState.shopOwner = NullToEmpty(d.value("BP_SOWNER")).toString();
    } else {
        AppState.shopName.clear();
        AppState.shopOwner.clear();
    }
}

namespace {
CompanyMenu& menuState() {
    static CompanyMenu menu = [] {
        CompanyMenu m;
        m.entries.resize(kCompanyEntries);
        m.entries[0].caption = QStringLiteral("Dummy Company");
        m.entries[0].visible = true;
        return m;
    }();
    return menu;
}

QString twoDigits(int i) {
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}
} // namespace

const CompanyMenu& companyMenu() {
    return menuState();
}

const CompanyMenu& PrepareCompanyMenu() {
    EnsureFolder(QStringLiteral("ARCHIVE"));
    CompanyMenu& m = menuState();
    m.entries[0].visible = true;
    m.barVisible = true;
    for (int i = 1; i < kCompanyEntries; ++i)
        m.entries[i].visible = false;
    return m;
}

const CompanyMenu& SetUpCompanies() {
    // Every shop's name is read: a silent server is waited for once.
    const ServerSource::OneWait oneWait;
    CompanyMenu& m = menuState();
    // The stored multi-pro-shop switch decides; without it there is one shop.
    const bool multi = AppState.multiShopEnabled == QLatin1String("Y");
    AppState.databasePath = ShopDatabasePath(QStringLiteral("BPDATA.MDB"));
    if (!multi) {
        m.menuVisible = false;
        return m;
    }
    // A number that names no shop opens nothing: on a server every shop is a
    // schema of one database, and taking such a number for another shop would
    // read and write that shop's data.
    const QString shopFile = ShopFileForNumber(AppState.defaultShopNumber);
    AppState.databasePath = shopFile.isEmpty() ? QString() : ShopDatabasePath(shopFile);
    if (AppState.databasePath.isEmpty())
        showMessage(QStringLiteral("DEFAULT_PROSHOP in ORBPRO.INI is \"%1\", which is not a pro "
                                   "shop number (01 to 99).  No pro shop was opened; choose one in "
                                   "the Company menu, or the default pro shop in Setup System "
                                   "Parameters.")
                        .arg(AppState.defaultShopNumber.left(20)),
                    QStringLiteral("Error"), PromptIcon::Critical);
    m.menuVisible = true;
    const int count = std::min(AppState.shopCount.trimmed().toInt(), kCompanyEntries - 1);
    if (count <= 0)
        return m;
    m.entries[0].visible = true;
    for (int i = 1; i < kCompanyEntries; ++i)
        m.entries[i].visible = false;
    DataConnection& d = DataConnections::instance().Data1;
    for (int i = 1; i <= count; ++i) {
        const QString nn = twoDigits(i);
        const QString file = QStringLiteral("BPDATA%1.MDB").arg(nn);
        QString caption = QStringLiteral("Unknown ") + QString::number(i);
        const QString path = ShopDatabasePath(file);
        if (isServer(path) || (!findEntryNoCase(folderOf(path), file).isEmpty() &&
                               databaseFileProblem(resolvePathNoCase(path)).isEmpty())) {
            d.setDatabaseName(path);
            d.setRecordSource(QString::fromLatin1(kShopSource));
            if (d.refresh() && d.hasRecords())
                caption = NullToEmpty(d.value("BP_SNAME")).toString();
        }
        CompanyEntry& entry = m.entries[i];
        entry.visible = true;
        m.entries[0].visible = false;
        entry.caption = caption;
        entry.file = file;
        entry.checked = false;
        if (nn == AppState.defaultShopNumber) {
            entry.checked = true;
            AppState.currentShopIndex = static_cast<int16_t>(i);
        }
    }
    d.close();
    return m;
}

namespace {
std::function<void(const QString&)> g_shopSwitchHook;
} // namespace

void setShopSwitchHook(std::function<void(const QString& path)> hook) {
    g_shopSwitchHook = std::move(hook);
}

const CompanyMenu& SwitchShop(int index) {
    CompanyMenu& m = menuState();
    const bool known = index >= 0 && index < kCompanyEntries;
    // Entry 0 stands for the single shop's file.
    const QString file =
        AppState.multiShopEnabled == QLatin1String("Y") && known && !m.entries[index].file.isEmpty()
            ? m.entries[index].file
            : QStringLiteral("BPDATA.MDB");
    AppState.databasePath = ShopDatabasePath(file);
    const ServerSource::OneWait oneWait;
    SetDataConnections(DataMode::Unload, AppState.databasePath);
    if (g_shopSwitchHook)
        g_shopSwitchHook(AppState.databasePath);
    OpenOrCreateDatabase(AppState.databasePath);
    const bool loaded = SetDataConnections(DataMode::Load, AppState.databasePath);
    const int count = std::min(AppState.shopCount.trimmed().toInt(), kCompanyEntries - 1);
    for (int i = 1; i <= count; ++i)
        m.entries[i].checked = false;
    AppState.currentShopIndex = static_cast<int16_t>(index);
    if (known)
        m.entries[index].checked = true;
    AppState.currentBowlerName.clear();
    if (loaded) {
        LoadShopIdentity();
    } else {
        AppState.shopName.clear();
        AppState.shopOwner.clear();
    }
    return m;
}

#include "data/Database.h"

#include "core/AppState.h"
#include "core/FileAccess.h"
#include "core/Prompter.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/InUseMark.h"
#include "data/Schema.h"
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

// Opens (or with create, makes) the file and completes its schema.
Opened openAndEnsure(const QString& file, bool create, QString* error) {
    const QString connection = QStringLiteral("orb_open");
    Opened outcome = Opened::Failed;
    {
        QSqlDatabase db = SqlDialect::addDatabase(connection, file, create);
        bool busy = false;
        if (!db.open()) {
            *error = db.lastError().text();
            busy = SqlDialect::isBusy(db.lastError());
        } else if (EnsureSchema(db, error, &busy)) {
            outcome = Opened::Yes;
            // An index the file lacks comes with the first open that may
            // write; a file marked read-only, or busy now, gets it later.
            if (!MarkedReadOnly(file))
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

bool OpenOrCreateDatabase(const QString& path) {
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

bool SetDataConnections(const QString& mode, const QString& path, HelpConnection help) {
    DataConnections& dat = DataConnections::instance();
    auto cannotAccess = [&path] {
        showMessage(path + QStringLiteral(" cannot be accessed!  Please check the drive mappings!"),
                    QStringLiteral("Error"), PromptIcon::Critical);
    };
    const QString helpFile = helpDatabasePath();
    if (mode == QLatin1String("LOAD")) {
        for (DataConnection* c : {&dat.Data1, &dat.Data2, &dat.Data3}) {
            if (!pointConnection(*c, path, QString::fromLatin1(kShopSource))) {
                if (!QFileInfo(resolvePathNoCase(path)).isFile())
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
    CompanyMenu& m = menuState();
    // The stored multi-pro-shop switch decides; without it there is one shop.
    const bool multi = AppState.multiShopEnabled == QLatin1String("Y");
    AppState.databasePath = AppState.dataFolder + QStringLiteral("BPDATA.MDB");
    if (!multi) {
        m.menuVisible = false;
        return m;
    }
    AppState.databasePath =
        AppState.dataFolder + QStringLiteral("BPDATA%1.MDB").arg(AppState.defaultShopNumber);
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
        const QString path = AppState.dataFolder + file;
        if (!findEntryNoCase(folderOf(path), file).isEmpty() &&
            databaseFileProblem(resolvePathNoCase(path)).isEmpty()) {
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

const CompanyMenu& SwitchShop(int index) {
    CompanyMenu& m = menuState();
    const bool known = index >= 0 && index < kCompanyEntries;
    const QString file = AppState.multiShopEnabled == QLatin1String("Y") && known
                             ? m.entries[index].file
                             : QStringLiteral("BPDATA.MDB");
    AppState.databasePath = AppState.dataFolder + file;
    SetDataConnections(QStringLiteral("UNLOAD"), AppState.databasePath);
    OpenOrCreateDatabase(AppState.databasePath);
    const bool loaded = SetDataConnections(QStringLiteral("LOAD"), AppState.databasePath);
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

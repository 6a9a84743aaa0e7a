#pragma once

#include <QList>
#include <QString>
#include <functional>

inline constexpr const char* kHelpDatabase = "BPHELP.MDB";
inline constexpr const char* kShopSource = "SELECT * FROM BPSHOP";
inline constexpr const char* kPickListSource =
    "SELECT * FROM BPBOWLER ORDER BY BP_PLNAME, BP_PFNAME";

// Where the help database is looked for, in this order: the shop (working)
// folder, the installed data folder of the program (../share/orbpro from its
// binary, /usr/share/orbpro), then the program's own folder (a build tree).
QStringList helpDatabaseCandidates();
// The first candidate that is there; the bare file name when none is.
QString helpDatabasePath();

// Opens the main database at `path`, creating it with every table when it is
// missing, and completes its schema. A file that exists but is not a database
// this program can use is left exactly as it is and the user is told.
bool OpenOrCreateDatabase(const QString& path);

// Load points the data connections at the main database `path`; Unload lets
// go of it (the connections move to the help database). With
// HelpConnection::Later a Load leaves the help connection to ConnectHelp().
enum class DataMode { Load, Unload };
enum class HelpConnection { Now, Later };
bool SetDataConnections(DataMode mode, const QString& path,
                        HelpConnection help = HelpConnection::Now);
// Points DataHelp at the help database; when it cannot be opened the user is
// told that help is not available (the bowler data is not affected).
bool ConnectHelp();
// The next LOAD without a help file reports it again (as after a new start).
void ForgetHelpFileNotice();

// What the main window's Company menu shows: entry 0 is the design-time
// "Dummy Company", entries 1 to 20 stand for pro shops 1 to 20.
struct CompanyEntry {
    QString caption{};
    QString file{}; // "BPDATAnn.MDB"
    bool visible = false;
    bool checked = false;
};
struct CompanyMenu {
    bool menuVisible = true;
    bool barVisible = false; // the separator above Setup System Parameters
    QList<CompanyEntry> entries{};
};
inline constexpr int kCompanyEntries = 21;

// The Company menu as the routines below last left it.
const CompanyMenu& companyMenu();
// Creates ARCHIVE and hides the 20 Company entries.
const CompanyMenu& PrepareCompanyMenu();
// Chooses the main database from the multi-pro-shop settings and builds the
// Company menu.
const CompanyMenu& SetUpCompanies();
// Makes Company entry `index` the current pro shop (and loads its identity).
const CompanyMenu& SwitchShop(int index);
// Called by the pro shop switch with the new shop's path once the data
// connections are released and before the file is opened: the start-up's
// offer to convert a file of the older format is made there too.
void setShopSwitchHook(std::function<void(const QString& path)> hook);
// Reads the shop's name and owner from the open main database into AppState.
void LoadShopIdentity();

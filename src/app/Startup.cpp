#include "app/Startup.h"

#include "app/OldFormatStart.h"
#include "app/frmABOUT.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "core/StartTrace.h"
#include "core/ValueHelpers.h"
#include "data/DataConnection.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/ServerSource.h"
#include "data/ShopLocation.h"
#include "data/SqlDialect.h"
#include "lookup/BowlerCommands.h"
#include "lookup/frmDIRECT.h"
#include "records/BowlerRecord.h"
#include "reports/Reports.h"
#include "reports/frmREPORT.h"
#include "screens/RecordScreen.h"
#include "screens/balls/frmBALL.h"
#include "screens/bowlers/frmBOWLER.h"
#include "screens/cards/frmHAND.h"
#include "utilities/ExitArchive.h"
#include "utilities/frmBACKUP.h"
#include "utilities/frmCSVIMPORT.h"
#include "utilities/frmHELP.h"
#include "utilities/frmSETUPPARAM.h"
#include "utilities/frmSHOP.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <memory>
#include <utility>

namespace {
QString config(const char* key) {
    return ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                       QString::fromLatin1(key));
}

// What the start leaves until just after the main window's first paint:
// opening a shop file an earlier start made (its tables are checked and the
// data connections loaded), then the help file check and the shop's name and
// owner. Each part runs once, then, or sooner when a menu command or the
// window's activation needs it.
struct UnfinishedStart {
    bool dataPending = false;    // the shop file is opened after the paint
    bool pending = false;        // the help file and the shop identity
    bool loaded = false;         // the data connections were loaded
    bool activatedEarly = false; // the window was activated before the opening
};
UnfinishedStart g_start;

// From the start routine until the window has painted and been activated, a
// server that does not answer is waited for once: the shop's opening, the
// data connections and the first activation meet it in turn.
struct StartWait {
    std::unique_ptr<ServerSource::OneWait> wait;
    bool finished = false;
    bool activated = false;
    int serial = 0; // which start
    void begin() {
        wait = std::make_unique<ServerSource::OneWait>();
        finished = activated = false;
        ++serial;
    }
    void end() { wait.reset(); }
    void noteFinished() {
        finished = true;
        if (activated) {
            end();
            return;
        }
        // A window that is never activated lets go of it all the same.
        QTimer::singleShot(5000, qApp, [this, start = serial] {
            if (start == serial)
                end();
        });
    }
    void noteActivated() {
        activated = true;
        if (finished)
            end();
    }
};
StartWait g_startWait;

// A file on this machine that looks whole and that no other station is
// writing to: nothing its opening could ask or tell the user is likely, so
// the window need not wait for it. Anything else is opened before the window
// shows, so that its questions come first as they always have.
bool shopFileLooksReady(const QString& path) {
    if (!ServerConnection().isEmpty())
        return false;
    const QString file = resolvePathNoCase(path);
    return QFileInfo(file).isFile() && databaseFileProblem(file).isEmpty() &&
           !SqlDialect::writeInProgressBeside(file);
}

void loadShopData() {
    OpenOrCreateDatabase(AppState.databasePath);
    StartTrace::mark("database opened");
    g_start.loaded =
        SetDataConnections(DataMode::Load, AppState.databasePath, HelpConnection::Later);
    StartTrace::mark("data connections loaded");
}

void finishDataLoad() {
    if (!std::exchange(g_start.dataPending, false))
        return;
    // The opening shows its own progress on the status line; the idle text
    // comes back when it is done.
    loadShopData();
    frmMAIN& m = mainWindow();
    m.setStatus(QStringLiteral("Use ALT key to access menu bar"));
    // An activation that came first had nothing to ask yet: it asks now.
    if (std::exchange(g_start.activatedEarly, false))
        m.activate();
}

void finishStart() {
    finishDataLoad();
    if (!std::exchange(g_start.pending, false))
        return;
    if (!g_start.loaded)
        return;
    ConnectHelp();
    StartTrace::mark("help file checked");
    LoadShopIdentity();
    mainWindow().ShowShopIdentity();
    StartTrace::mark("shop identity shown");
}

// Finishes the start once the window has painted itself for the first time.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            StartTrace::mark("first paint");
            // Queued, so that the painted window reaches the screen first.
            QTimer::singleShot(0, qApp, [] {
                finishStart();
                g_startWait.noteFinished();
                StartTrace::mark("start finished");
            });
            deleteLater();
        }
        return false;
    }
};
} // namespace

void attachMainWindow(frmMAIN& m) {
    m.idleStatus = BackupAgeStatus;
    m.activationQuery = [](QString& failure) {
        // While a backup or restore has let go of the data there is nothing
        // to ask; the work loads it again when it ends.
        if (MaintenanceLock::held())
            return true;
        // Nor before the start has opened the shop file; the activation is
        // run again once it has.
        if (g_start.dataPending) {
            g_start.activatedEarly = true;
            return true;
        }
        // No shop was chosen (a pro shop number that names none): the user
        // was told when the choice was refused.
        if (AppState.databasePath.isEmpty()) {
            mainWindow().failureTold();
            g_startWait.noteActivated();
            return false;
        }
        DataConnection& d = DataConnections::instance().Data1;
        d.setRecordSource(QString::fromLatin1(kShopSource));
        const bool ok = d.refresh();
        g_startWait.noteActivated();
        if (ok)
            return true;
        failure = d.lastError();
        // A server's failure is told in its own words (a file name and a
        // data path mean nothing there), and only once while it is silent.
        if (ServerSource::isServerSource(AppState.databasePath)) {
            if (ServerSource::tellingFirst(AppState.databasePath))
                showMessage(failure, QStringLiteral("Error"), PromptIcon::Critical);
            mainWindow().failureTold();
        }
        return false;
    };
    for (int i = 0; i <= 20; ++i) {
        m.setCommand(QStringLiteral("mnuCOMP(%1)").arg(i), [i] {
            frmMAIN& main = mainWindow();
            main.showCompanyMenu(SwitchShop(i));
            main.ShowShopIdentity();
            main.setStatus(QStringLiteral("Use ALT key to access menu bar"));
        });
    }
    // Select Bowler opens the card screen with the bowler chosen.
    m.setCommand(QStringLiteral("mnuSELECTBOWLER"), SelectBowlerCommand);
    m.setCommand(QStringLiteral("mnuDELETE"), DeleteBowlerCommand);
    m.setCommand(QStringLiteral("mnuDIRECTORY"), OpenDirectory);
    m.setCommand(QStringLiteral("mnuPROSHOP"), [] {
        OpenShopInformation([](const CompanyMenu& menu) {
            frmMAIN& main = mainWindow();
            main.showCompanyMenu(menu);
            main.ShowShopIdentity();
        });
    });
    // Help for windows of layers that cannot reach ShowHelp (the report dialog).
    Screens::registerScreen(QStringLiteral("frmHELP"), [] { return new frmHELP(); });
    m.setCommand(QStringLiteral("mnuHELP"),
                 [] { ShowHelp(QStringLiteral("S"), QStringLiteral("BPMAIN")); });
    m.setCommand(QStringLiteral("mnuHELPTOPIC"), [] { ShowHelp(QStringLiteral("M"), QString()); });
    m.setCommand(QStringLiteral("mnuREPORTS"), OpenReportRequest);
    m.setCommand(QStringLiteral("mnuBLANKALL"), [] { OpenBlankForms(QStringLiteral("A")); });
    m.setCommand(QStringLiteral("mnuBLANKBOWLER"), [] { OpenBlankForms(QStringLiteral("P")); });
    m.setCommand(QStringLiteral("mnuBLANKHAND"), [] { OpenBlankForms(QStringLiteral("H")); });
    m.setCommand(QStringLiteral("mnuBLANKBALL"), [] { OpenBlankForms(QStringLiteral("B")); });
    // Enter mode: a blank new bowler, and Exit comes back here.
    m.setCommand(QStringLiteral("mnuENTERBOWLER"), [] {
        Screens::open(QStringLiteral("frmBOWLER"),
                      {{QStringLiteral("lblLASTFORM"), QStringLiteral("M")},
                       {QStringLiteral("lblBP_PIDNUM"), QString::fromLatin1(kNewBowlerText)}});
    });
    m.setCommand(QStringLiteral("mnuBACKUP"), [] {
        Screens::open(QStringLiteral("frmBACKUP"),
                      {{QStringLiteral("lblTYPE"), QStringLiteral("B")}});
    });
    m.setCommand(QStringLiteral("mnuRESTORE"), [] {
        Screens::open(QStringLiteral("frmBACKUP"),
                      {{QStringLiteral("lblTYPE"), QStringLiteral("R")}});
    });
    m.setCommand(QStringLiteral("mnuIMPORT"),
                 [] { Screens::open(QStringLiteral("frmSETUPPARAM")); });
    m.setCommand(QStringLiteral("mnuEXPORTCSV"), [] { ExportCsvCommand(&mainWindow()); });
    m.setCommand(QStringLiteral("mnuIMPORTCSV"), [] { ImportBowlersCommand(&mainWindow()); });
}

// The maintenance windows, and what the main window redraws after their work.
void RegisterUtilityScreens() {
    Screens::registerScreen(QStringLiteral("frmBACKUP"), [] {
        auto* w = new frmBACKUP();
        w->restored = [] { mainWindow().ShowShopIdentity(); };
        return w;
    });
    Screens::registerScreen(QStringLiteral("frmSETUPPARAM"), [] {
        auto* w = new frmSETUPPARAM();
        w->reconnected = [] {
            frmMAIN& main = mainWindow();
            main.showCompanyMenu(companyMenu());
            main.ShowShopIdentity();
        };
        return w;
    });
}

void AttachHelp(RecordScreen& screen) {
    const QString key = screen.helpKey();
    screen.setCommand(QStringLiteral("mnuHELP"), [key] { ShowHelp(QStringLiteral("S"), key); });
    screen.setCommand(QStringLiteral("mnuHELPTOPIC"),
                      [] { ShowHelp(QStringLiteral("M"), QString()); });
}

namespace {
// About, Help and Help Topics of a record screen.
void attachCommonItems(RecordScreen* screen) {
    AttachHelp(*screen);
    screen->setCommand(QStringLiteral("mnuABOUT"), [screen] {
        frmABOUT about(screen);
        about.exec();
    });
}
} // namespace

void RegisterRecordScreens() {
    Screens::registerScreen(QStringLiteral("frmBOWLER"),
                            [] {
                                auto* bowler = new frmBOWLER();
                                attachCommonItems(bowler);
                                bowler->setPrintCall(PrintPersonalInformation);
                                return bowler;
                            },
                            {.hidesHub = true});
    Screens::registerScreen(QStringLiteral("frmHAND"),
                            [] {
                                auto* card = new frmHAND();
                                attachCommonItems(card);
                                card->setCommand(QStringLiteral("mnuPRINT"), [card] {
                                    card->printCardCommand(CardUnits::Fractions);
                                });
                                card->setCommand(QStringLiteral("mnuPRINTT"), [card] {
                                    card->printCardCommand(CardUnits::Thousandths);
                                });
                                return card;
                            },
                            {.hidesHub = true});
    Screens::registerScreen(QStringLiteral("frmBALL"),
                            [] {
                                auto* ball = new frmBALL();
                                attachCommonItems(ball);
                                return ball;
                            },
                            {.hidesHub = true});
}

void LoadCompanySettings() {
    AppState.dataFolder = FolderPath(config("DATAPATH"));
    SetServerConnection(config("SERVER"));
    AppState.multiShopEnabled =
        config("MULTI_PROSHOP") == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
    AppState.shopCount = config("TOTAL_PROSHOP");
    AppState.defaultShopNumber = config("DEFAULT_PROSHOP");
}

QString screenModeFromSettings() {
    const QString mode = config("SCREENRES");
    if (mode == QLatin1String("640x480") || mode == QLatin1String("800x600") ||
        mode == QLatin1String("1024x768"))
        return mode;
    return QStringLiteral("640x480");
}

void StartProgram() {
    StartTrace::mark("start routine");
    g_startWait.begin();
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
    AppState.versionText = QStringLiteral("v4.29");
    AppState.screenMode = screenModeFromSettings();
    LoadCompanySettings();
    StartTrace::mark("settings read");

    ShutdownSequence::instance().exitWork = ArchiveOnExit;
    TellSecondArchiveMissed();
    RegisterUtilityScreens();
    RegisterRecordScreens();
    frmMAIN& m = mainWindow();
    attachMainWindow(m);
    m.beforeCommand = finishStart;
    StartTrace::mark("main window made");
    m.showCompanyMenu(PrepareCompanyMenu());
    m.showCompanyMenu(SetUpCompanies());
    StartTrace::mark("company menu");
    g_start.activatedEarly = false;
    // A shop file of the older format is converted on the user's word first;
    // refused, it meets the opening's refusal as any other foreign file.
    OfferOldFormatConversion(AppState.databasePath);
    // So is the file of another pro shop when the Company menu switches to it.
    setShopSwitchHook([](const QString& path) { OfferOldFormatConversion(path); });
    g_start.dataPending = shopFileLooksReady(AppState.databasePath);
    if (!g_start.dataPending)
        loadShopData();
    g_start.pending = true;
    m.item(QStringLiteral("mnuIMPORT"))->setVisible(true);
    m.setStatus(QStringLiteral("Use ALT key to access menu bar"));
    new FirstPaintWatch(&m);
    m.show();
    StartTrace::mark("main window shown");
}

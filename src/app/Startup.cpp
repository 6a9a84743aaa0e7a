#include "app/Startup.h"

#include "app/frmABOUT.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/frmDAT.h"
#include "lookup/BowlerCommands.h"
#include "lookup/frmDIRECT.h"
#include "screens/balls/frmBALL.h"
#include "screens/cards/frmHAND.h"
#include "utilities/frmHELP.h"
#include "utilities/frmSHOP.h"

#include <QAction>

namespace {
QString config(const char* key) {
    return ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                       QString::fromLatin1(key));
}

// Wires the main window to the data it shows.
void attachMainWindow(frmMAIN& m) {
    m.activationQuery = [](QString& failure) {
        DataConnection& d = frmDAT::instance().Data1;
        d.setRecordSource(QString::fromLatin1(kShopSource));
        if (d.refresh())
            return true;
        failure = d.lastError();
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
}
} // namespace

void RegisterRecordScreens() {
    Screens::registerScreen(QStringLiteral("frmHAND"),
                            [] {
                                auto* card = new frmHAND();
                                card->setCommand(QStringLiteral("mnuABOUT"), [card] {
                                    frmABOUT about(card);
                                    about.exec();
                                });
                                card->setCommand(QStringLiteral("mnuHELP"), [] {
                                    ShowHelp(QStringLiteral("S"), QStringLiteral("BPHAND"));
                                });
                                card->setCommand(QStringLiteral("mnuHELPTOPIC"),
                                                 [] { ShowHelp(QStringLiteral("M"), QString()); });
                                card->setCommand(QStringLiteral("mnuPRINT"), [card] {
                                    card->printCardCommand(QStringLiteral("F"));
                                });
                                card->setCommand(QStringLiteral("mnuPRINTT"), [card] {
                                    card->printCardCommand(QStringLiteral("D"));
                                });
                                return card;
                            },
                            {.hidesHub = true});
    Screens::registerScreen(QStringLiteral("frmBALL"),
                            [] {
                                auto* ball = new frmBALL();
                                ball->setCommand(QStringLiteral("mnuABOUT"), [ball] {
                                    frmABOUT about(ball);
                                    about.exec();
                                });
                                return ball;
                            },
                            {.hidesHub = true});
}

void LoadCompanySettings() {
    QString folder = config("DATAPATH");
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) &&
        !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    AppState.dataFolder = folder;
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
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
    AppState.versionText = QStringLiteral("v4.29");
    AppState.screenMode = screenModeFromSettings();
    LoadCompanySettings();

    frmDAT::instance();
    RegisterRecordScreens();
    frmMAIN& m = mainWindow();
    attachMainWindow(m);
    m.showCompanyMenu(PrepareCompanyMenu());
    m.showCompanyMenu(SetUpCompanies());
    OpenOrCreateDatabase(AppState.databasePath);
    if (SetDataConnections(QStringLiteral("LOAD"), AppState.databasePath)) {
        LoadShopIdentity();
        m.ShowShopIdentity();
    }
    m.item(QStringLiteral("mnuIMPORT"))->setVisible(true);
    m.setStatus(QStringLiteral("Use ALT key to access menu bar"));
    m.show();
}

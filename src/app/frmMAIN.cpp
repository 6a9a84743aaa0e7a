#include "app/frmMAIN.h"

#include "app/frmABOUT.h"
#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/Shutdown.h"
#include "core/StatusLine.h"
#include "core/TextHelpers.h"
#include "core/Twips.h"
#include "data/Database.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace {
const QColor kBlue(0, 0, 192);
const QString kIdle = QStringLiteral("Use ALT key to access menu bar");

// Items that MenusEnabled switches; Quit, About and Setup are never disabled.
const QStringList kSwitched = {"mnuMCOMPANY",  "mnuMBOWLER", "mnuMREPORTS",  "mnuDIRECTORY",
                               "mnuDELETE",    "mnuRESTORE", "mnuBACKUP",    "mnuHELP",
                               "mnuHELPTOPIC", "mnuPROSHOP", "mnuEXPORTCSV", "mnuIMPORTCSV"};
} // namespace

frmMAIN& mainWindow() {
    return Screens::single<frmMAIN>();
}

frmMAIN::~frmMAIN() {
    if (&StatusLine::current() == this)
        StatusLine::install(nullptr);
}

frmMAIN::frmMAIN() {
    setObjectName(QStringLiteral("frmMAIN"));
    setWindowTitle(AppState.appTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (w && w != windowHandle())
            m_lastOtherWindow = w->objectName();
    });
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("frmMAINCanvas"));
    setCentralWidget(m_canvas);
    buildMenus();
    buildLook();
    fixWindow(this, {.width = 9720, .height = 6900});
    StatusLine::install(this);
    Screens::setHub(this);
}

QAction* frmMAIN::addItem(QMenu* menu, const QString& name, const QString& caption,
                          const QKeySequence& shortcut) {
    auto* a = menu->addAction(caption);
    a->setObjectName(name);
    // The menu's keys work while the main window is the active one, as its
    // menu does; other windows keep their own keys.
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    m_items.insert(name, a);
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

void frmMAIN::buildMenus() {
    auto top = [this](const QString& name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        m_items.insert(name, m->menuAction());
        m_topMenus << m;
        return m;
    };
    mnuMCOMPANY = top("mnuMCOMPANY", "&Company       ");
    for (int i = 0; i <= 20; ++i) {
        QAction* a = addItem(mnuMCOMPANY, QStringLiteral("mnuCOMP(%1)").arg(i),
                             i == 0 ? QStringLiteral("Dummy Company") : QString());
        a->setCheckable(true);
        a->setVisible(i == 0);
        mnuCOMP << a;
    }

    QMenu* bowler = top("mnuMBOWLER", "&Bowler         ");
    addItem(bowler, "mnuENTERBOWLER", "Enter &Bowler", QKeySequence(Qt::CTRL | Qt::Key_E));
    addItem(bowler, "mnuSELECTBOWLER", "Select &Bowler", QKeySequence(Qt::CTRL | Qt::Key_B));

    QMenu* reports = top("mnuMREPORTS", "&Reports         ");
    addItem(reports, "mnuREPORTS", "&Reports/Labels", QKeySequence(Qt::CTRL | Qt::Key_R));
    QMenu* blank = reports->addMenu("&Print Blank Forms");
    blank->setObjectName("mnuPRINTBLANK");
    blank->menuAction()->setObjectName("mnuPRINTBLANK");
    m_items.insert("mnuPRINTBLANK", blank->menuAction());
    addItem(blank, "mnuBLANKHAND", "&Card Information");
    addItem(blank, "mnuBLANKBALL", "&Ball Information");
    addItem(blank, "mnuBLANKBOWLER", "Bowler &Information");
    addItem(blank, "mnuBLANKALL", "&All Information");

    QMenu* util = top("mnuMUTILITIES", "&Utilities         ");
    addItem(util, "mnuDIRECTORY", "Di&rectory", QKeySequence(Qt::Key_F2));
    addItem(util, "mnuDELETE", "&Delete Bowler", QKeySequence(Qt::CTRL | Qt::Key_D));
    addItem(util, "mnuBACKUP", "Back&up Database", QKeySequence(Qt::CTRL | Qt::Key_U));
    addItem(util, "mnuRESTORE", "Restore Database", QKeySequence(Qt::CTRL | Qt::Key_T));
    addItem(util, "mnuPROSHOP", "Pro Shop I&nformation", QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuBAR = util->addSeparator();
    mnuBAR->setObjectName("mnuBAR");
    m_items.insert("mnuBAR", mnuBAR);
    addItem(util, "mnuIMPORT", "Setup System Parameters")->setVisible(false);
    addItem(util, "mnuEXPORTCSV", "Export to CSV...");
    addItem(util, "mnuIMPORTCSV", "Import Bowlers from CSV...");

    QMenu* quit = top("mnuMQUIT", "&Quit         ");
    addItem(quit, "mnuQUIT", "&Quit ORB Pro Shop", QKeySequence(Qt::CTRL | Qt::Key_Q));
    setCommand("mnuQUIT", [] { RequestShutdown(); });

    QMenu* help = top("mnuMHELP", "&Help         ");
    addItem(help, "mnuHELP", "&Help", QKeySequence(Qt::Key_F1));
    addItem(help, "mnuHELPTOPIC", "Help &Topics");
    addItem(help, "mnuABOUT", "&About ORB Pro Shop", QKeySequence(Qt::CTRL | Qt::Key_A));
    setCommand("mnuABOUT", [this] {
        frmABOUT about(this);
        about.exec();
    });
    refreshEnabled();
}

void frmMAIN::buildLook() {
    // The window's colours and 12-point font are for the area below the menu
    // bar; the menu bar keeps the desktop's own.
    menuBar()->setFont(QApplication::font(menuBar()));
    setColours(m_canvas, kBlue, Qt::white);
    QFont formFont = font();
    formFont.setPointSizeF(12);
    setFont(formFont);

    const FieldStyle onBlue{.face = "MS Sans Serif",
                            .pointSize = 8.25,
                            .background = kBlue,
                            .text = Qt::white,
                            .transparent = true};
    const FieldStyle identity{.face = "MS Sans Serif",
                              .pointSize = 12,
                              .bold = true,
                              .background = kBlue,
                              .text = Qt::white};
    QList<FieldSpec> fields;
    const QString word = QStringLiteral("ORB").repeated(51);
    for (int i = 0; i <= 30; ++i)
        fields.append({.name = QStringLiteral("lblORB(%1)").arg(i),
                       .rect = {0, 200.0 * i, 10365, 285},
                       .text = word,
                       .style = onBlue});
    fields += QList<FieldSpec>{
        {.name = "Label1",
         .rect = {555, 1620, 8880, 2625},
         .text = "Pro Shop",
         .align = Qt::AlignCenter,
         .style = {.face = "Times New Roman",
                   .pointSize = 105,
                   .bold = true,
                   .background = kBlue,
                   .text = Qt::white,
                   .transparent = true}},
        {.name = "lblBP_SNAME",
         .rect = {2700, 4005, 4290, 285},
         .align = Qt::AlignCenter,
         .style = identity},
        {.name = "lblBP_SOWNER",
         .rect = {2700, 4275, 4290, 330},
         .align = Qt::AlignCenter,
         .style = identity},
        {.name = "Shape1", .kind = FieldKind::Shape, .rect = {-90, 5940, 10005, 465}},
        {.name = "lblSTATUS",
         .kind = FieldKind::Status,
         .rect = {0, 5940, 9870, 600},
         .align = Qt::AlignHCenter | Qt::AlignTop,
         .style = {.face = "Arial",
                   .pointSize = 11.25,
                   .bold = true,
                   .background = Qt::black,
                   .text = Qt::white}},
        {.name = "lblLASTFORM", .kind = FieldKind::Hidden, .text = "X"},
    };
    const FormFields f = buildFields(m_canvas, fields);
    lblBP_SNAME = f.get<QLabel>("lblBP_SNAME");
    lblBP_SOWNER = f.get<QLabel>("lblBP_SOWNER");
    lblSTATUS = f.get<QLabel>("lblSTATUS");
    lblLASTFORM = f.get<QLabel>("lblLASTFORM");
}

void frmMAIN::setCommand(const QString& itemName, std::function<void()> command) {
    m_commands.insert(itemName, std::move(command));
    refreshEnabled();
}

bool frmMAIN::hasCommand(const QString& itemName) const {
    return m_commands.contains(itemName);
}

void frmMAIN::runCommand(const QString& itemName) {
    // While a backup or restore works on the database file nothing else may
    // start; Quit is only a request and waits for the work to end.
    if (MaintenanceLock::held() && itemName != QLatin1String("mnuQUIT"))
        return;
    if (beforeCommand)
        beforeCommand();
    const auto it = m_commands.constFind(itemName);
    if (it != m_commands.constEnd() && *it)
        (*it)();
}

QAction* frmMAIN::item(const QString& itemName) const {
    return m_items.value(itemName);
}

void frmMAIN::refreshEnabled() {
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        const QString& name = it.key();
        QAction* a = it.value();
        const bool isMenu = a->menu() != nullptr;
        if (name == QLatin1String("mnuBAR"))
            continue;
        bool on = isMenu || m_commands.contains(name);
        if (kSwitched.contains(name))
            on = on && m_menusEnabled;
        a->setEnabled(on);
    }
}

void frmMAIN::MenusEnabled(bool flag) {
    m_menusEnabled = flag;
    item("mnuIMPORT")->setVisible(true);
    for (const char* name :
         {"mnuENTERBOWLER", "mnuMREPORTS", "mnuDELETE", "mnuRESTORE", "mnuBACKUP"})
        item(name)->setVisible(true);
    refreshEnabled();
}

void frmMAIN::setStatus(const QString& text) {
    lblSTATUS->setText(text);
}

QString frmMAIN::status() const {
    return lblSTATUS->text();
}

void frmMAIN::activate() {
    if (m_activating)
        return;
    m_activating = true;
    m_lastActivationFailed = false;
    int marker = 10;
    QString failure;
    MenusEnabled(true);
    marker = 20;
    const bool ok = !activationQuery || activationQuery(failure);
    if (ok) {
        marker = 30;
        const QString notice = takeStatusNotice();
        setStatus(notice.isEmpty() ? kIdle : notice);
        setWindowTitle(AppState.appTitle);
        if (lblLASTFORM->text() == QLatin1String("S") && hasCommand("mnuSELECTBOWLER")) {
            lblLASTFORM->setText(QStringLiteral("M"));
            runCommand("mnuSELECTBOWLER");
        }
        marker = 40;
        item("mnuIMPORT")->setVisible(true);
    }
    if (!ok) {
        showMessage(QStringLiteral("Problem with the filename, please check the data file path!") +
                        failure,
                    QString::number(marker), PromptIcon::Critical);
        MenusEnabled(false);
        m_lastActivationFailed = true;
    }
    m_activating = false;
}

bool frmMAIN::event(QEvent* e) {
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate) {
        // Every activation runs the steps again, except the one that comes
        // straight back from a failed activation's own message: that one
        // would fail and ask again, forever.
        const bool fromFailureBox = m_lastActivationFailed &&
                                    m_lastOtherWindow.startsWith(QLatin1String(kPromptWindowName));
        m_lastOtherWindow.clear();
        if (fromFailureBox)
            m_lastActivationFailed = false;
        else
            activate();
    }
    return handled;
}

void frmMAIN::closeEvent(QCloseEvent* e) {
    e->ignore();
    RequestShutdown();
}

void frmMAIN::ShowShopIdentity() {
    // These labels are plain text without an access key, so an "&" already
    // shows as itself and needs no doubling.
    lblBP_SNAME->setText(AppState.shopName);
    lblBP_SOWNER->setText(AppState.shopOwner);
}

void frmMAIN::showCompanyMenu(const CompanyMenu& menu) {
    mnuMCOMPANY->menuAction()->setVisible(menu.menuVisible);
    mnuBAR->setVisible(menu.barVisible);
    for (int i = 0; i < mnuCOMP.size() && i < menu.entries.size(); ++i) {
        const CompanyEntry& e = menu.entries[i];
        QAction* a = mnuCOMP[i];
        a->setVisible(e.visible);
        if (i > 0) {
            a->setText(LiteralMenuText(e.caption));
            a->setData(e.file);
        }
        a->setChecked(e.checked);
    }
}

#include "app/frmMAIN.h"

#include "app/frmABOUT.h"
#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Scaling.h"
#include "core/Screens.h"
#include "core/Shutdown.h"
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
const QString kIdle = QStringLiteral("Use ALT key to access menu bar");

// Items that MenusEnabled switches; Quit, About and Setup are never disabled.
const QStringList kSwitched = {"mnuMCOMPANY",  "mnuMBOWLER", "mnuMREPORTS", "mnuDIRECTORY",
                               "mnuDELETE",    "mnuRESTORE", "mnuBACKUP",   "mnuHELP",
                               "mnuHELPTOPIC", "mnuPROSHOP"};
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
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (w && w != windowHandle())
            m_lastOtherWindow = w->objectName();
    });
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("frmMAINCanvas"));
    setCentralWidget(m_canvas);
    buildMenus();
    buildLook();
    setFormSizeTwips(this, 9720, 6900);
    setFixedSize(size());
    ScaleForm(this, AppState.screenMode);
    CenterForm(this);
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
    setColours(m_canvas, QColor(0, 0, 192), Qt::white);
    QFont formFont = font();
    formFont.setPointSizeF(12);
    setFont(formFont);

    const QString word = QStringLiteral("ORB").repeated(51);
    for (int i = 0; i <= 30; ++i) {
        auto* l = new QLabel(word, m_canvas);
        l->setObjectName(QStringLiteral("lblORB(%1)").arg(i));
        setTwipFont(l, "MS Sans Serif", 8.25);
        setColours(l, QColor(0, 0, 192), Qt::white, true);
        placeTwips(l, 0, 200 * i, 10365, 285);
    }

    auto* title = new QLabel(QStringLiteral("Pro Shop"), m_canvas);
    title->setObjectName("Label1");
    title->setAlignment(Qt::AlignCenter);
    setTwipFont(title, "Times New Roman", 105, true);
    setColours(title, QColor(0, 0, 192), Qt::white, true);
    placeTwips(title, 555, 1620, 8880, 2625);

    auto identity = [this](const char* name, double top, double height) {
        auto* l = new QLabel(m_canvas);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);
        setTwipFont(l, "MS Sans Serif", 12, true);
        setColours(l, QColor(0, 0, 192), Qt::white);
        placeTwips(l, 2700, top, 4290, height);
        return l;
    };
    lblBP_SNAME = identity("lblBP_SNAME", 4005, 285);
    lblBP_SOWNER = identity("lblBP_SOWNER", 4275, 330);

    auto* bar = new ShapeWidget(m_canvas);
    bar->setObjectName("Shape1");
    bar->fillColour = Qt::black;
    placeTwips(bar, -90, 5940, 10005, 465, ControlKind::Shape);

    lblSTATUS = new QLabel(m_canvas);
    lblSTATUS->setObjectName("lblSTATUS");
    lblSTATUS->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblSTATUS->setTextFormat(Qt::PlainText);
    setTwipFont(lblSTATUS, "Arial", 11.25, true);
    setColours(lblSTATUS, Qt::black, Qt::white);
    placeTwips(lblSTATUS, 0, 5940, 9870, 600);

    lblLASTFORM = new QLabel(QStringLiteral("X"), m_canvas);
    lblLASTFORM->setObjectName("lblLASTFORM");
    lblLASTFORM->setVisible(false);
}

void frmMAIN::setCommand(const QString& itemName, std::function<void()> command) {
    m_commands.insert(itemName, std::move(command));
    refreshEnabled();
}

bool frmMAIN::hasCommand(const QString& itemName) const {
    return m_commands.contains(itemName);
}

void frmMAIN::runCommand(const QString& itemName) {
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
        setStatus(kIdle);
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
        if (!fromFailureBox)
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
            a->setText(e.caption);
            a->setData(e.file);
        }
        a->setChecked(e.checked);
    }
}

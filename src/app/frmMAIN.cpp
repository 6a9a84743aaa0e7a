/*
 * Builds and drives the hub window: a fixed-size main window whose menu bar is made from the
 * kMenus table and whose blue canvas holds the pattern, title, shop identity and status line. Menu
 * items trigger runCommand, and other layers attach what each item does through setCommand.
 * refreshEnabled enables an item only while m_menusEnabled is set and the item is a submenu or has
 * a command. Each window activation reaches activate(), which runs activationQuery and either
 * shows a status text or shows a failure message and disables the menus. Closing the window asks
 * for shutdown instead of closing it.
 */
#include "app/frmMAIN.h"
#include <utility>

#include "app/frmABOUT.h"
#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/MenuTable.h"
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
// Background of the canvas and of every label drawn on it.
const QColor kBlue(0, 0, 192);
// Shown on activation when there is neither a status notice nor a non-empty idleStatus text.
const QString kIdle = QStringLiteral("Use ALT key to access menu bar");

// MenusEnabled switches the menus and items of rule Screen; Quit, About and
// Setup are never disabled.
constexpr MenuRule kSwitched = MenuRule::Screen;

// The menu's keys work while the main window is the active one, as its menu
// does; other windows keep their own keys. The company items follow the table.
const MenuSpec kMenus[] = {
    menuRow("mnuMCOMPANY", "&Company       ", "", kSwitched),

    menuRow("mnuMBOWLER", "&Bowler         ", "", kSwitched),
    itemRow("mnuMBOWLER", "mnuENTERBOWLER", "Enter &Bowler", QKeySequence(Qt::CTRL | Qt::Key_E)),
    itemRow("mnuMBOWLER", "mnuSELECTBOWLER", "Select &Bowler", QKeySequence(Qt::CTRL | Qt::Key_B)),

    menuRow("mnuMREPORTS", "&Reports         ", "", kSwitched),
    itemRow("mnuMREPORTS", "mnuREPORTS", "&Reports/Labels", QKeySequence(Qt::CTRL | Qt::Key_R)),
    menuRow("mnuPRINTBLANK", "&Print Blank Forms", "mnuMREPORTS"),
    itemRow("mnuPRINTBLANK", "mnuBLANKHAND", "&Card Information"),
    itemRow("mnuPRINTBLANK", "mnuBLANKBALL", "&Ball Information"),
    itemRow("mnuPRINTBLANK", "mnuBLANKBOWLER", "Bowler &Information"),
    itemRow("mnuPRINTBLANK", "mnuBLANKALL", "&All Information"),

    menuRow("mnuMUTILITIES", "&Utilities         "),
    itemRow("mnuMUTILITIES", "mnuDIRECTORY", "Di&rectory", QKeySequence(Qt::Key_F2), kSwitched),
    itemRow("mnuMUTILITIES", "mnuDELETE", "&Delete Bowler", QKeySequence(Qt::CTRL | Qt::Key_D),
            kSwitched),
    itemRow("mnuMUTILITIES", "mnuBACKUP", "Back&up Database", QKeySequence(Qt::CTRL | Qt::Key_U),
            kSwitched),
    itemRow("mnuMUTILITIES", "mnuRESTORE", "Restore Database", QKeySequence(Qt::CTRL | Qt::Key_T),
            kSwitched),
    itemRow("mnuMUTILITIES", "mnuPROSHOP", "Pro Shop I&nformation",
            QKeySequence(Qt::CTRL | Qt::Key_N), kSwitched),
    {.name = "mnuBAR", .kind = MenuKind::Separator, .parent = "mnuMUTILITIES"},
    {.name = "mnuIMPORT",
     .parent = "mnuMUTILITIES",
     .caption = "Setup System Parameters",
     .visible = false},
    itemRow("mnuMUTILITIES", "mnuEXPORTCSV", "Export to CSV...", {}, kSwitched),
    itemRow("mnuMUTILITIES", "mnuIMPORTCSV", "Import Bowlers from CSV...", {}, kSwitched),

    menuRow("mnuMQUIT", "&Quit         "),
    itemRow("mnuMQUIT", "mnuQUIT", "&Quit ORB Pro Shop", QKeySequence(Qt::CTRL | Qt::Key_Q)),

    menuRow("mnuMHELP", "&Help         "),
    itemRow("mnuMHELP", "mnuHELP", "&Help", QKeySequence(Qt::Key_F1), kSwitched),
    itemRow("mnuMHELP", "mnuHELPTOPIC", "Help &Topics", {}, kSwitched),
    itemRow("mnuMHELP", "mnuABOUT", "&About ORB Pro Shop", QKeySequence(Qt::CTRL | Qt::Key_A)),
};
} // namespace

frmMAIN& mainWindow() {
    return Screens::single<frmMAIN>();
}

// Uninstalls only if this window is still the installed status line, so a line installed later is
// left in place.
frmMAIN::~frmMAIN() {
    if (&StatusLine::current() == this)
        StatusLine::install(nullptr);
}

// The canvas must exist before buildLook, which colours it and places every label on it; install
// and setHub come last, once the window is complete.
frmMAIN::frmMAIN() {
    setObjectName(QStringLiteral("frmMAIN"));
    setWindowTitle(AppState.appTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Remembers the object name of the last focused window other than this one; event() checks it
    // to tell whether this activation came straight back from the failure prompt.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (w && w != windowHandle())
            m_lastOtherWindow = w->objectName();
    });
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("frmMAINCanvas"));
    setCentralWidget(m_canvas);
    buildMenus();
    buildLook();
    // The same 9720 by 6900 twips that prepareRecordScreen gives the record screens.
    fixWindow(this, {.width = 9720, .height = 6900});
    StatusLine::install(this);
    Screens::setHub(this);
}

void frmMAIN::buildMenus() {
    // Every item's trigger goes through runCommand with the item's object name, so the maintenance
    // lock and beforeCommand apply to every menu item.
    buildMenuBar(menuBar(), kMenus, m_menu, [this](const QString& name) { runCommand(name); });
    mnuMCOMPANY = m_menu.menu(QStringLiteral("mnuMCOMPANY"));
    // Makes 21 checkable company items, indexes 0 to 20; only index 0 has a caption and starts
    // visible, and showCompanyMenu fills in the rest later.
    for (int i = 0; i <= 20; ++i)
        mnuCOMP << m_menu.add(mnuMCOMPANY,
                              {.name = QStringLiteral("mnuCOMP(%1)").arg(i),
                               .caption = i == 0 ? QStringLiteral("Dummy Company") : QString(),
                               .checkable = true,
                               .visible = i == 0});
    mnuBAR = m_menu.item(QStringLiteral("mnuBAR"));
    setCommand("mnuQUIT", [] { RequestShutdown(); });
    setCommand("mnuABOUT", [this] {
        frmABOUT about(this);
        about.exec();
    });
    // Applies the enable rule once after the whole bar is built, so items still without a command
    // start disabled.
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
    // Each pattern row is 51 copies of "ORB", 153 characters; rows 0 to 30 start 200 twips apart
    // and are 285 tall, so neighbours overlap by 85 and the last row ends at 6285.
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
    // Only the four labels other code changes later are kept as members; the rest are reached by
    // name through f, if at all.
    const FormFields f = buildFields(m_canvas, fields);
    lblBP_SNAME = f.get<QLabel>("lblBP_SNAME");
    lblBP_SOWNER = f.get<QLabel>("lblBP_SOWNER");
    lblSTATUS = f.get<QLabel>("lblSTATUS");
    lblLASTFORM = f.get<QLabel>("lblLASTFORM");
}

void frmMAIN::setCommand(const QString& itemName, std::function<void()> command) {
    // Refreshing right after attaching lets the item take its enabled state at once, still subject
    // to MenusEnabled.
    m_menu.attach(itemName, std::move(command));
    refreshEnabled();
}

bool frmMAIN::hasCommand(const QString& itemName) const {
    return m_menu.attached(itemName);
}

void frmMAIN::runCommand(const QString& itemName) {
    // While a backup or restore works on the database file nothing else may
    // start; Quit is only a request and waits for the work to end.
    if (MaintenanceLock::held() && itemName != QLatin1String("mnuQUIT"))
        return;
    // Runs before the item's own command on every call that passes the lock.
    if (beforeCommand)
        beforeCommand();
    m_menu.run(itemName);
}

QAction* frmMAIN::item(const QString& itemName) const {
    return m_menu.item(itemName);
}

void frmMAIN::refreshEnabled() {
    // The switched ones as the others, while the menus are enabled.
    m_menu.refresh([this](const QString& name) {
        // For example, mnuDELETE stays disabled while no command is attached, even when menus are
        // enabled, and every item is disabled after MenusEnabled(false).
        return m_menusEnabled && (m_menu.menu(name) || m_menu.attached(name));
    });
}

void frmMAIN::MenusEnabled(bool flag) {
    // Visibility is set on every call, whatever the flag; only the enabled state follows it.
    // mnuIMPORT starts hidden in the table and first shows here.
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
    // A guard against re-entry: the failure message or the Select Bowler command run below can
    // bring a new activation while this one is still running.
    if (m_activating)
        return;
    m_activating = true;
    m_lastActivationFailed = false;
    m_failureTold = false;
    // marker records the last step reached and becomes the failure message's title; a query
    // failure shows "20".
    int marker = 10;
    QString failure;
    MenusEnabled(true);
    marker = 20;
    // With no query attached, activation counts as successful.
    const bool ok = !activationQuery || activationQuery(failure);
    if (ok) {
        marker = 30;
        // A pending notice is preferred, then the idleStatus text, then kIdle.
        QString notice = takeStatusNotice();
        if (notice.isEmpty() && idleStatus)
            notice = idleStatus();
        setStatus(notice.isEmpty() ? kIdle : notice);
        setWindowTitle(AppState.appTitle);
        if (lblLASTFORM->text() == QLatin1String("S") && hasCommand("mnuSELECTBOWLER")) {
            // Set to "M" before running the command, so an activation during that command does not
            // run it a second time.
            lblLASTFORM->setText(QStringLiteral("M"));
            runCommand("mnuSELECTBOWLER");
        }
        marker = 40;
        item("mnuIMPORT")->setVisible(true);
    }
    if (!ok) {
        // A failure the query told in words of its own is not told again.
        if (!std::exchange(m_failureTold, false))
            showMessage(
                QStringLiteral("Problem with the filename, please check the data file path!") +
                    failure,
                QString::number(marker), PromptIcon::Critical);
        // m_lastActivationFailed lets event() skip the activation that comes back from this
        // message box.
        MenusEnabled(false);
        m_lastActivationFailed = true;
    }
    m_activating = false;
}

bool frmMAIN::event(QEvent* e) {
    // The base class handles the event first; its result is returned unchanged whatever activate()
    // does.
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate) {
        // Every activation runs the steps again, except the one that comes
        // straight back from a failed activation's own message: that one
        // would fail and ask again, forever.
        const bool fromFailureBox = m_lastActivationFailed &&
                                    m_lastOtherWindow.startsWith(QLatin1String(kPromptWindowName));
        // Cleared on each activation, so the next check only sees a window focused after this one.
        m_lastOtherWindow.clear();
        if (fromFailureBox)
            m_lastActivationFailed = false;
        else
            activate();
    }
    return handled;
}

void frmMAIN::closeEvent(QCloseEvent* e) {
    // Ignored, so the window stays open; RequestShutdown decides how the program ends, as Quit
    // does.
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
    // Bounded by both sizes: entries past index 20 are ignored, and items past the end of entries
    // keep their state.
    for (int i = 0; i < mnuCOMP.size() && i < menu.entries.size(); ++i) {
        const CompanyEntry& e = menu.entries[i];
        QAction* a = mnuCOMP[i];
        a->setVisible(e.visible);
        // Item 0 keeps its own caption and data; only its visibility and check mark follow the
        // entry.
        if (i > 0) {
            a->setText(LiteralMenuText(e.caption));
            a->setData(e.file);
        }
        a->setChecked(e.checked);
    }
}

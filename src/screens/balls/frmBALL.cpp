#include "screens/balls/frmBALL.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EntryConventions.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/TextHelpers.h"
#include "core/Twips.h"
#include "core/ValueHelpers.h"
#include "data/Schema.h"
#include "lookup/frmDIRECT.h"
#include "print/BallPrint.h"
#include "print/PrintEngine.h"
#include "screens/ScreenParts.h"
#include "screens/balls/frmBALLLIST.h"
#include "utilities/frmHELP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValidator>
#include <utility>

namespace {
using Roles = EntryConventions::Roles;
const Roles kEveryRole = EntryConventions::AllRoles;

const QString kNew = QStringLiteral("NEW");
// The Balls menu lists this many balls; a bowler with more reaches the rest
// through the list of all balls.
constexpr int kMenuBalls = 50;

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

FieldStyle captionStyle(bool underline = false) {
    return {.face = "Arial",
            .pointSize = 9.75,
            .bold = true,
            .underline = underline,
            .background = entrycolour::navy,
            .text = entrycolour::white,
            .transparent = true};
}

FieldStyle valueStyle() {
    return {.face = "MS Sans Serif",
            .pointSize = 9.75,
            .bold = true,
            .background = entrycolour::navy,
            .text = entrycolour::white,
            .transparent = true};
}

FieldSpec field(const char* name, QRectF rect, int tab, int limit, const char* prompt,
                Qt::Alignment align = kLeft) {
    return {.name = name,
            .kind = FieldKind::Text,
            .rect = rect,
            .prompt = prompt,
            .maxLength = limit,
            .align = align,
            .tab = tab,
            .roles = kEveryRole,
            .style = fieldstyle::recordField()};
}

FieldSpec check(const char* name, QRectF rect, const char* caption, int tab, const char* prompt,
                bool visible = true) {
    return {.name = name,
            .kind = FieldKind::Check,
            .rect = rect,
            .text = caption,
            .prompt = prompt,
            .tab = tab,
            .roles = kEveryRole,
            .style = captionStyle(),
            .visible = visible};
}

// The pin location's buttons take no part in the entry conventions.
FieldSpec option(const char* name, QRectF rect, const char* caption) {
    return {.name = name,
            .kind = FieldKind::Option,
            .rect = rect,
            .text = caption,
            .tab = 14,
            .style = captionStyle()};
}

FieldSpec caption(const char* name, QRectF rect, const char* text, Qt::Alignment align = kLeft,
                  bool underline = false) {
    return {
        .name = name, .rect = rect, .text = text, .align = align, .style = captionStyle(underline)};
}

FieldSpec value(const char* name, QRectF rect, Qt::Alignment align = kLeft) {
    return {.name = name, .rect = rect, .align = align, .style = valueStyle()};
}

FieldSpec line(const char* name, double x1, double y1, double x2, double y2) {
    return {.name = name, .kind = FieldKind::Line, .rect = {x1, y1, x2 - x1, y2 - y1}};
}

FieldSpec box(const char* name, QRectF rect) {
    return {.name = name, .kind = FieldKind::Shape, .rect = rect};
}

// The frames and rules, declared first so the fields lie on top of them.
const FieldSpec kDrawing[] = {
    box("shpUSED", {270, 720, 2535, 3975}),       line("linUSED", 270, 1200, 2805, 1200),
    line("linPLUGS", 270, 3555, 2805, 3555),      box("shpSPECS", {2970, 720, 3885, 3975}),
    line("linDRILL", 2970, 3780, 6855, 3780),     line("linWEIGHTS", 6930, 720, 6930, 4695),
    line("linWEIGHT(0)", 6930, 1440, 9720, 1440), line("linWEIGHT(1)", 6930, 2340, 9720, 2340),
    line("linWEIGHT(2)", 6930, 3330, 9720, 3330), line("linSTYLE(0)", 0, 5280, 9720, 5280),
    line("linSTYLE(1)", 0, 5760, 9720, 5760),
};

// Labels, fields and boxes in tab order: the used ball's plugs, the initial
// measurements, the weights after drilling, the note.
const FieldSpec kFields[] = {
    caption("lblNAMETITLE", {1800, 150, 6120, 285}, "Firstname Lastname - Right Handed", kCentre,
            true),

    // Left box: a used ball and its plugged holes.
    check("chkBP_BUSED", {390, 840, 2295, 255}, "Used/Plugged Ball", 1,
          "Check this box if this is a used ball"),
    check("chkBP_BPLTH", {510, 1380, 2175, 255}, "Thumb", 2, "Check this box if thumb was plugged",
          false),
    check("chkBP_BPLMF", {510, 1710, 2175, 255}, "Middle Finger", 3,
          "Check this box if middle finger was plugged", false),
    check("chkBP_BPLRF", {510, 2070, 2175, 255}, "Ring Finger", 4,
          "Check this box if ring finger was plugged", false),
    check("chkBP_BPLWH", {510, 2430, 2175, 255}, "Weight Hole", 5,
          "Check this box if weight hole was plugged", false),
    check("chkBP_BPLIF", {510, 2790, 2175, 255}, "Index Finger", 6,
          "Check this box if index finger was plugged", false),
    check("chkBP_BPLPF", {510, 3150, 2175, 255}, "Pinky Finger", 7,
          "Check this box if pinky hole was plugged", false),
    check("chkBP_BPLRS", {510, 3780, 2175, 255}, "Resurface", 8,
          "Check this box if ball was resurfaced", false),
    check("chkBP_BPLDB", {510, 4140, 2175, 255}, "Repair Ball", 9,
          "Check this box if ball was damaged and repaired", false),

    // Middle box: the initial measurements.
    caption("lblSPECS", {2970, 435, 3885, 255}, "Initial Specs", kCentre, true),
    caption("lblcapNAME", {3060, 1080, 1230, 255}, "Ball Name:"),
    field("txtBP_BNAME", {4320, 1080, 2445, 255}, 10, 25, "Enter the ball name"),
    caption("lblcapCOLOR", {3060, 1410, 1230, 255}, "Ball Color:"),
    field("txtBP_BCOLOR", {4320, 1410, 2445, 255}, 11, 25, "Enter color of ball"),
    caption("lblcapWEIGHT", {3060, 1740, 1230, 255}, "Weight:"),
    field("txtBP_BWEIGHT", {4320, 1740, 420, 255}, 12, 2, "Enter gross weight of ball"),
    caption("lblcapLBS", {4800, 1740, 600, 255}, "Lbs"),
    caption("lblcapTOPW", {3060, 2070, 1710, 255}, "Initial Top Wt.:"),
    // The screen once took any length here; the column holds 7.
    field("txtBP_BTOPW", {4800, 2070, 900, 255}, 13, 7, "Enter initial top weight of ball"),
    caption("lblcapPINLOC", {3060, 2400, 1950, 255}, "Initial Pin Location:"),
    option("optBP_BPINLOC(0)", {5040, 2400, 630, 255}, "In"),
    option("optBP_BPINLOC(1)", {5700, 2400, 750, 255}, "Out"),
    caption("lblcapPIND", {3060, 2730, 2100, 255}, "Pin Distance from CG:"),
    field("txtBP_BPIND", {5190, 2730, 900, 255}, 15, 7,
          "Enter distance from pin to center of gravity"),
    caption("lblcapSURF", {3060, 3060, 1230, 255}, "Surface:"),
    field("txtBP_BSURF", {4320, 3060, 2445, 255}, 16, 25, "Enter ball surface"),
    caption("lblcapSERNUM", {3060, 3390, 1230, 255}, "Serial #:"),
    // Limited to the column's 15 characters.
    field("txtBP_BSERNUM", {4320, 3390, 2445, 255}, 17, 15, "Enter serial # of ball"),
    caption("lblcapDRILL", {3060, 3900, 1230, 255}, "Drilling:"),
    field("txtBP_BDRILL", {4320, 3900, 2445, 255}, 18, 25, "Enter type of drilling used"),
    caption("lblcapCARDNO", {3060, 4335, 2100, 255}, "Card # Drilled with:"),
    value("lblBP_BCARDNO", {5190, 4335, 900, 255}),

    // Right column: the weights after drilling, drawn as the ball.
    caption("lblWEIGHTS", {6990, 435, 2640, 255}, "Weights after drilled", kCentre, true),
    caption("lblcapTOP", {7020, 735, 1080, 240}, "Top Wt.", kRight),
    field("txtBP_BTOP", {8160, 735, 840, 240}, 19, 7, "Enter top wieght after drilling", kCentre),
    caption("lblTOPBOT", {8160, 975, 840, 210}, "|", kCentre),
    caption("lblcapBOTTOM", {7020, 1185, 1080, 240}, "Bot Wt.", kRight),
    field("txtBP_BBOTTOM", {8160, 1185, 840, 240}, 20, 7, "Enter bottom weight after drilling",
          kCentre),
    caption("lblcapNEG", {7020, 1560, 900, 240}, "Neg Wt.", kRight),
    caption("lblNEGSIDE", {7950, 1560, 600, 240}, "<-->", kCentre),
    caption("lblcapSIDE", {8580, 1560, 960, 240}, "Side Wt."),
    field("txtBP_BNEG", {7020, 1890, 900, 240}, 21, 7, "Enter negative weight after drilling",
          kRight),
    field("txtBP_BSIDE", {8580, 1890, 900, 240}, 22, 7,
          "Enter positive side weight after drilling"),
    caption("lblcapFINGER", {7020, 2430, 1080, 240}, "Finger Wt.", kRight),
    field("txtBP_BFINGER", {8160, 2430, 840, 240}, 23, 7, "Enter finger weight after drilled",
          kCentre),
    caption("lblFINGERTHUMB", {8160, 2700, 840, 240}, "|", kCentre),
    caption("lblcapTHUMB", {7020, 2970, 1080, 240}, "Thumb Wt.", kRight),
    field("txtBP_BTHUMB", {8160, 2970, 840, 240}, 24, 7, "enter thumb weight after drilling",
          kCentre),
    caption("lblcapPIN", {6990, 3405, 1470, 240}, "Pin from PAP:", kRight),
    field("txtBP_BPIN", {8490, 3405, 1080, 240}, 25, 7,
          "Enter distance from pin to positive axis point"),
    caption("lblcapCG", {6990, 3645, 1470, 240}, "CG from PAP:", kRight),
    field("txtBP_BCG", {8490, 3645, 1080, 240}, 26, 7,
          "Enter distance from center of gravity to positive axis point"),
    caption("lblcapHOLE", {6990, 3885, 1470, 240}, "Wt. Hole - CG:", kRight),
    field("txtBP_BHOLE", {8490, 3885, 1080, 240}, 27, 7,
          "Enter distance from weight hole to center of grip"),
    caption("lblcapPINL", {6990, 4125, 1470, 240}, "Over Label Pin:", kRight),
    field("txtBP_BPINL", {8490, 4125, 1080, 240}, 28, 7, "Enter over label pin location"),
    caption("lblcapPRO", {6990, 4365, 1470, 240}, "Drilled By:", kRight),
    field("txtBP_BPRO", {8490, 4365, 1080, 240}, 29, 3, "Enter drillers initials"),
    caption("lblcapDATE", {6990, 4605, 1470, 240}, "Date:", kRight),
    field("txtBP_BDATE", {8490, 4605, 1080, 240}, 30, 0, ""),

    // The note, limited to the column's 50 characters.
    caption("lblcapNOTES", {270, 4875, 600, 255}, "Note:"),
    field("txtBP_BNOTES", {900, 4875, 8580, 255}, 31, 50, "Enter a note"),

    // The bowler's bowling style.
    caption("lblcapAVERG", {120, 5400, 900, 255}, "Average:"),
    value("lblBP_CAVERG", {1050, 5400, 600, 255}),
    caption("lblcapSPEED", {1770, 5400, 750, 255}, "Speed:"),
    value("lblBP_CSPEED", {2550, 5400, 1200, 255}),
    caption("lblcapBWEIGHT", {3870, 5400, 840, 255}, "Weight:"),
    value("lblBP_CWEIGHT", {4740, 5400, 450, 255}),
    caption("lblcapROLL", {5310, 5400, 570, 255}, "Roll:"),
    value("lblBP_CROLL", {5910, 5400, 1350, 255}),
    caption("lblcapSTYLE", {7380, 5400, 660, 255}, "Style:"),
    value("lblBP_CSTYLE", {8070, 5400, 1350, 255}),

    // State handed over by the card screen, and the ball on screen.
    {.name = "lblBP_BIDNUM", .kind = FieldKind::Hidden, .text = "-1"},
    {.name = "lblBP_HCARDNO", .kind = FieldKind::Hidden},
    {.name = "lblBP_BBALL", .kind = FieldKind::Hidden, .text = "NEW"},
    {.name = "lblBP_BHAND", .kind = FieldKind::Hidden, .text = "R"},
    {.name = "lblCONTROL", .kind = FieldKind::Hidden, .text = "X"},
};

const QStringList kPlugs = {"chkBP_BPLTH", "chkBP_BPLMF", "chkBP_BPLRF", "chkBP_BPLWH",
                            "chkBP_BPLIF", "chkBP_BPLPF", "chkBP_BPLRS", "chkBP_BPLDB"};
// Upper-cased when left.
const QStringList kUpperCase = {"txtBP_BNAME", "txtBP_BCOLOR", "txtBP_BSURF", "txtBP_BSERNUM",
                                "txtBP_BPRO"};

} // namespace

frmBALL::frmBALL() {
    setObjectName(QStringLiteral("frmBALL"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mnuBAR"));
    layout->setMenuBar(m_menuBar);
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("frmBALLCanvas"));
    layout->addWidget(m_canvas);

    entry = new EntryConventions(this, EntryConventions::recordScreen(true));
    buildWindow();
    buildMenus();
    wireRules();

    setFormSizeTwips(this, 9720, 6900);
    setFixedSize(size());
    prepareRecordScreen(this, QStringLiteral(" - Enter Ball Information"));
    setColours(m_canvas, entrycolour::navy, entrycolour::white);
    keepDesktopLook(m_menuBar);
    m_menuBar->setFont(QApplication::font(m_menuBar));

    ClearBall();
    showTitle();
    entry->setChanged(false);
}

void frmBALL::buildWindow() {
    m_fields = buildFields(m_canvas, kDrawing);
    for (QWidget* w : m_fields.all()) {
        if (auto* shape = qobject_cast<ShapeWidget*>(w)) {
            shape->form = ShapeWidget::Form::Rectangle;
            shape->fillColour = QColor();
            shape->borderColour = entrycolour::white;
            shape->borderWidth = 2;
            shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (auto* l = qobject_cast<LineWidget*>(w)) {
            l->colour = entrycolour::white;
            l->borderWidth = w->objectName() == QLatin1String("linDRILL") ? 4 : 2;
        }
    }

    const FormFields made = buildFields(m_canvas, kFields, entry);
    for (auto it = made.all().constBegin(); it != made.all().constEnd(); ++it)
        m_fields.insert(it.key(), it.value());

    for (const FieldSpec& f : kFields) {
        if (f.kind == FieldKind::Check || f.kind == FieldKind::Option) {
            // A white box with a black mark, as on the desktop.
            QWidget* b = m_fields.widget(f.name);
            QPalette p = b->palette();
            p.setColor(QPalette::Base, entrycolour::white);
            p.setColor(QPalette::Text, entrycolour::black);
            b->setPalette(p);
        }
        if (f.kind != FieldKind::Text || f.maxLength <= 0)
            continue;
        QLineEdit* edit = text(f.name);
        setTypingLimit(edit, f.maxLength);
    }
    for (QLineEdit* edit : m_canvas->findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    option(0)->installEventFilter(this);
    option(1)->installEventFilter(this);

    entry->promptLine = addPromptLine(m_canvas, 5940, 600);
    // Narrow enough to lie wholly outside the window, in every screen mode.
    QPushButton* tab = entry->addTabButton(QStringLiteral("TAB"), -630, 4050);
    setDesignGeometry(tab, QRectF(-630, 4050, 600, 375));
}

QAction* frmBALL::addItem(QMenu* menu, const QString& name, const QString& caption,
                          const QKeySequence& shortcut) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    m_items.insert(name, a);
    return a;
}

void frmBALL::buildMenus() {
    auto top = [this](const QString& name, const QString& caption) {
        QMenu* m = m_menuBar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        m_items.insert(name, m->menuAction());
        return m;
    };
    m_ballsMenu = top(QStringLiteral("mnuMBALLS"), QStringLiteral("&Balls         "));
    m_newBallItem = addItem(m_ballsMenu, QStringLiteral("mnuBALL(0)"), QStringLiteral("&New Ball"));
    m_newBallItem->setCheckable(true);
    connect(m_newBallItem, &QAction::triggered, this, [this] { chooseBall(0); });
    m_allBallsItem =
        addItem(m_ballsMenu, QStringLiteral("mnuBALLLIST"), QStringLiteral("All Balls..."));
    m_allBallsItem->setCheckable(true);
    m_allBallsItem->setVisible(false);
    connect(m_allBallsItem, &QAction::triggered, this, &frmBALL::chooseFromList);

    QMenu* save = top(QStringLiteral("mnuMSAVE"), QStringLiteral("&Save         "));
    addItem(save, QStringLiteral("mnuSAVE"), QStringLiteral("&Save Ball"),
            QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(save, QStringLiteral("mnuSAVENEW"), QStringLiteral("Save as New Ball"));

    QMenu* print = top(QStringLiteral("mnuMPRINT"), QStringLiteral("&Print         "));
    addItem(print, QStringLiteral("mnuPRINT"), QStringLiteral("&Print Current Ball"),
            QKeySequence(Qt::CTRL | Qt::Key_P));
    addItem(print, QStringLiteral("mnuPRINTALL"), QStringLiteral("Print All Balls"));

    QMenu* options = top(QStringLiteral("mnuMOPTION"), QStringLiteral("&Options         "));
    addItem(options, QStringLiteral("mnuDIRECTORY"), QStringLiteral("Di&rectory"),
            QKeySequence(Qt::Key_F2));
    addItem(options, QStringLiteral("mnuDELETE"), QStringLiteral("Delete Ball"),
            QKeySequence(Qt::CTRL | Qt::Key_D));

    QMenu* exit = top(QStringLiteral("mnuMEXIT"), QStringLiteral("&Exit         "));
    addItem(exit, QStringLiteral("mnuEXIT"), QStringLiteral("&Exit"),
            QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* help = top(QStringLiteral("mnuMHELP"), QStringLiteral("&Help         "));
    addItem(help, QStringLiteral("mnuHELP"), QStringLiteral("&Help"), QKeySequence(Qt::Key_F1));
    addItem(help, QStringLiteral("mnuHELPTOPIC"), QStringLiteral("Help &Topics"));
    addItem(help, QStringLiteral("mnuABOUT"), QStringLiteral("&About ORB Pro Shop"),
            QKeySequence(Qt::CTRL | Qt::Key_A));

    const QList<std::pair<const char*, std::function<void()>>> own = {
        {"mnuSAVE", [this] { saveCommand(QStringLiteral("SAVE")); }},
        {"mnuSAVENEW", [this] { saveCommand(QStringLiteral("SAVENEW")); }},
        {"mnuDIRECTORY", [this] { directoryCommand(); }},
        {"mnuDELETE", [this] { deleteCommand(); }},
        {"mnuPRINT", [this] { printCommand(); }},
        {"mnuPRINTALL", [this] { printAllCommand(); }},
        {"mnuEXIT", [this] { exitCommand(); }},
        {"mnuHELP", [] { ShowHelp(QStringLiteral("S"), QStringLiteral("BPBALL")); }},
        {"mnuHELPTOPIC", [] { ShowHelp(QStringLiteral("M"), QString()); }},
    };
    for (const auto& [name, command] : own)
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this, command);
    // The about box is attached from outside.
    connect(item(QStringLiteral("mnuABOUT")), &QAction::triggered, this, [this] {
        if (const auto c = m_commands.constFind(QStringLiteral("mnuABOUT"));
            c != m_commands.constEnd() && *c)
            (*c)();
    });
    refreshEnabled();
}

void frmBALL::setCommand(const QString& itemName, std::function<void()> command) {
    m_commands.insert(itemName, std::move(command));
    refreshEnabled();
}

QAction* frmBALL::item(const QString& itemName) const {
    return m_items.value(itemName);
}

void frmBALL::refreshEnabled() {
    item(QStringLiteral("mnuABOUT"))->setEnabled(m_commands.contains(QStringLiteral("mnuABOUT")));
}

void frmBALL::wireRules() {
    entry->onLeave = [this](QWidget* control) { leaveRules(control); };
    entry->exitCommand = [this] { exitCommand(); };
    entry->checkSave = [this] { CHECKSAVE(); };
    // Loading and clearing move the box too; the plugs follow it either way.
    connect(check(QStringLiteral("chkBP_BUSED")), &QCheckBox::toggled, this,
            [this] { showPlugs(); });
}

QLineEdit* frmBALL::text(const QString& name) const {
    return m_fields.get<QLineEdit>(name);
}

QCheckBox* frmBALL::check(const QString& name) const {
    return m_fields.get<QCheckBox>(name);
}

QLabel* frmBALL::label(const QString& name) const {
    return m_fields.get<QLabel>(name);
}

QRadioButton* frmBALL::option(int index) const {
    return m_fields.get<QRadioButton>(QStringLiteral("optBP_BPINLOC(%1)").arg(index));
}

bool frmBALL::isNewBall() const {
    return label(QStringLiteral("lblBP_BBALL"))->text() == kNew;
}

int frmBALL::ballNumber() const {
    return isNewBall() ? 0 : label(QStringLiteral("lblBP_BBALL"))->text().toInt();
}

int32_t frmBALL::bowlerId() const {
    bool ok = false;
    const int32_t id = label(QStringLiteral("lblBP_BIDNUM"))->text().trimmed().toInt(&ok);
    return ok ? id : -1;
}

QString frmBALL::hand() const {
    return label(QStringLiteral("lblBP_BHAND"))->text();
}

void frmBALL::showPlugs() {
    // Hiding a plug box keeps its value; it is stored as it is.
    const bool used = check(QStringLiteral("chkBP_BUSED"))->isChecked();
    for (const QString& name : kPlugs)
        check(name)->setVisible(used);
}

void frmBALL::showTitle() {
    label(QStringLiteral("lblNAMETITLE"))->setText(BallTitle(m_firstName, m_lastName, hand()));
}

void frmBALL::focusFirstField() {
    if (QWidget* last = entry->lastField(); last && entry->lastFieldKind() == QLatin1String("txt"))
        setColours(last, entrycolour::navy, entrycolour::yellow);
    check(QStringLiteral("chkBP_BUSED"))->setFocus(Qt::OtherFocusReason);
}

// ---- Record rules -------------------------------------------------------

void frmBALL::ClearBall() {
    label(QStringLiteral("lblBP_BBALL"))->setText(kNew);
    m_asLoaded = StoredRow();
    for (const FieldSpec& f : kFields) {
        if (f.kind == FieldKind::Text)
            text(f.name)->clear();
        else if (f.kind == FieldKind::Check)
            check(f.name)->setChecked(false);
    }
    label(QStringLiteral("lblBP_BHAND"))->setText(QStringLiteral("R"));
    option(0)->setChecked(true);
    text(QStringLiteral("txtBP_BDATE"))->setText(CardDateText(Clock::current().today()));
    label(QStringLiteral("lblBP_BCARDNO"))->setText(label(QStringLiteral("lblBP_HCARDNO"))->text());
}

void frmBALL::clearHeader() {
    for (const char* name :
         {"lblBP_CAVERG", "lblBP_CROLL", "lblBP_CSPEED", "lblBP_CWEIGHT", "lblBP_CSTYLE"})
        label(QString::fromLatin1(name))->clear();
    label(QStringLiteral("lblNAMETITLE"))->clear();
    m_firstName.clear();
    m_lastName.clear();
}

void frmBALL::showHeader(const CardBowler& bowler) {
    // What the bowler's row has no value for shows empty.
    clearHeader();
    if (bowler.has(QStringLiteral("BP_CHAND")))
        label(QStringLiteral("lblBP_BHAND"))->setText(bowler.value(QStringLiteral("BP_CHAND")));
    for (const char* column : {"BP_CAVERG", "BP_CROLL", "BP_CSPEED", "BP_CWEIGHT", "BP_CSTYLE"})
        label(QStringLiteral("lbl") + QLatin1String(column))
            ->setText(bowler.value(QString::fromLatin1(column)));
    m_lastName = ToTitleCase(bowler.value(QStringLiteral("BP_PLNAME")));
    m_firstName = ToTitleCase(bowler.value(QStringLiteral("BP_PFNAME")));
}

void frmBALL::showBall(const DrilledBall& ball) {
    for (const BallColumn& c : BallColumns()) {
        if (!ball.has(c.column))
            continue;
        const QString v = ball.value(c.column);
        switch (c.kind) {
        case BallValueKind::Text:
        case BallValueKind::Date:
            // Shown from its start, as a long note is read.
            text(c.control)->setText(v);
            text(c.control)->setCursorPosition(0);
            break;
        case BallValueKind::PinLocation:
            option(PinLocationIn(v) ? 0 : 1)->setChecked(true);
            break;
        case BallValueKind::Hand:
        case BallValueKind::CardNumber:
            label(c.control)->setText(v);
            break;
        case BallValueKind::Flag:
            check(c.control)->setChecked(BallFlagSet(v));
            break;
        }
    }
    label(QStringLiteral("lblBP_BBALL"))->setText(QString::number(ball.number));
}

DrilledBall frmBALL::ballFromScreen() const {
    DrilledBall ball;
    ball.bowlerId = bowlerId();
    ball.number = ballNumber();
    for (const BallColumn& c : BallColumns()) {
        switch (c.kind) {
        case BallValueKind::Text:
        case BallValueKind::Date:
            ball.values.insert(c.column, text(c.control)->text());
            break;
        case BallValueKind::PinLocation:
            ball.values.insert(c.column, PinLocationValue(option(0)->isChecked()));
            break;
        case BallValueKind::Hand:
        case BallValueKind::CardNumber:
            ball.values.insert(c.column, label(c.control)->text());
            break;
        case BallValueKind::Flag:
            ball.values.insert(c.column, BallFlagValue(check(c.control)->isChecked()));
            break;
        }
    }
    return ball;
}

bool frmBALL::StartNewBall() {
    ClearBall();
    CardBowler bowler;
    QString error;
    const RecordLookup found = ReadCardBowler(bowlerId(), bowler, &error);
    if (found == RecordLookup::Failed) {
        showMessage(QStringLiteral("The bowler could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
    if (found == RecordLookup::NotFound) {
        showMessage(QStringLiteral("Bowler Not Found"), AppState.appTitle);
        return false;
    }
    showHeader(bowler);
    showTitle();
    entry->setChanged(false);
    return true;
}

bool frmBALL::LoadBall(int32_t id, int number) {
    CardBowler bowler;
    DrilledBall ball;
    QString error;
    // Both rows are read before anything is shown, so a ball that is not
    // there leaves the screen (its header included) as it was.
    RecordLookup found = ReadCardBowler(id, bowler, &error);
    const bool bowlerFound = found == RecordLookup::Found;
    if (bowlerFound)
        found = ReadDrilledBall(id, number, ball, &error);
    if (found == RecordLookup::Failed) {
        showMessage(QStringLiteral("The ball could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
    if (found == RecordLookup::NotFound) {
        showMessage(bowlerFound ? QStringLiteral("Ball Not Found")
                                : QStringLiteral("Bowler Not Found"),
                    AppState.appTitle);
        return false;
    }
    showHeader(bowler);
    ClearBall();
    showBall(ball);
    m_asLoaded = ball.stored;
    showTitle(); // with the ball's own hand
    entry->setChanged(false);
    return true;
}

void frmBALL::leaveFocusedField() {
    // The field being typed in obeys its leave rule before it is stored.
    QWidget* last = entry->lastField();
    if (last && focusWidget() == last && entry->lastFieldKind() == QLatin1String("txt"))
        leaveRules(last);
}

void frmBALL::ensureDate() {
    // As leaving the field would: today when it holds no date.
    QLineEdit* date = text(QStringLiteral("txtBP_BDATE"));
    const QDate typed = ReadCardDate(date->text());
    const QString normal = CardDateText(typed.isValid() ? typed : Clock::current().today());
    if (normal != date->text())
        date->setText(normal);
}

QString frmBALL::captionOf(const QString& control) const {
    static const QHash<QString, QString> named = {
        {"lblBP_BHAND", "Hand"},
        {"lblBP_BCARDNO", "Card # Drilled with"},
        {"optBP_BPINLOC", "Initial Pin Location"},
    };
    if (named.contains(control))
        return named.value(control);
    if (const auto* box = qobject_cast<const QCheckBox*>(m_fields.widget(control)))
        return box->text();
    // A field's caption is the label "lblcap" + the column's name after "BP_B".
    const QString captionName = QStringLiteral("lblcap") + control.mid(7);
    for (const FieldSpec& f : kFields)
        if (f.name == captionName) {
            QString c = f.text;
            if (c.endsWith(QLatin1Char(':')))
                c.chop(1);
            return c;
        }
    return control;
}

bool frmBALL::reportMisfits(const DrilledBall& ball) {
    return ::reportMisfits(
        this, m_fields, BallColumnsThatDoNotFit(ball),
        {.table = QStringLiteral("BPBALL"),
         .record = QStringLiteral("ball"),
         .controlFor =
             [](const QString& column) {
                 const BallColumn* c = BallColumnFor(column);
                 return c ? QString(c->control) : QString();
             },
         .valueFor = [&](const QString& column) { return ball.value(column); },
         .captionFor = [this](const QString& control) { return captionOf(control); }});
}

bool frmBALL::SaveBall(const QString& mode) {
    leaveFocusedField();
    ensureDate();
    const bool saveNew = mode == QLatin1String("SAVENEW");
    DrilledBall ball = ballFromScreen();
    if (saveNew) {
        // The copy belongs to the card on the card screen now; the date was
        // put in the form "M/D/YYYY" above.
        ball.values.insert(QStringLiteral("BP_BCARDNO"),
                           label(QStringLiteral("lblBP_HCARDNO"))->text());
    }
    if (reportMisfits(ball))
        return false;
    QString error;
    const BallSaveMode saveMode = saveNew ? BallSaveMode::SaveNew : BallSaveMode::Save;
    SaveGuard guard;
    guard.asLoaded = m_asLoaded;
    const int number = saveMindingOtherStations(
        QStringLiteral("ball"), guard,
        [&] { return WriteDrilledBall(ball, saveMode, &error, &guard); },
        [&] {
            m_theirsLoaded = LoadBall(ball.bowlerId, ball.number);
            MarkCurrentBall();
        });
    if (guard.changedElsewhere)
        return false;
    if (number == 0) {
        showMessage(QStringLiteral("The ball could not be saved.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
    // Shown only now that the row is stored.
    if (saveNew)
        label(QStringLiteral("lblBP_BCARDNO"))->setText(ball.value(QStringLiteral("BP_BCARDNO")));
    label(QStringLiteral("lblBP_BBALL"))->setText(QString::number(number));
    m_asLoaded = guard.written;
    entry->setChanged(false);
    return true;
}

QString frmBALL::CHECKSAVE() {
    // An edit still in the field being typed in obeys its leave rule first;
    // a value as loaded is left as it is.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && edit->isModified())
        leaveFocusedField();
    m_theirsLoaded = false;
    if (!entry->changed())
        return QStringLiteral("NO");
    if (TrimmedLength(text(QStringLiteral("txtBP_BNAME"))->text()) == 0) {
        // Nothing can be saved without a name; the command that asked stops
        // and the edits stay on screen.
        showMessage(QStringLiteral("You must enter a ball name!"), QStringLiteral("Message"));
        text(QStringLiteral("txtBP_BNAME"))->setFocus(Qt::OtherFocusReason);
        return QStringLiteral("NOTSAVED");
    }
    const bool stored = !isNewBall();
    SaveQuestion q;
    q.message = stored ? QStringLiteral("Changes have been made to this ball, would you like to "
                                        "save these changes?")
                       : QStringLiteral("Save this new ball information?");
    q.mode = stored ? QStringLiteral("S") : QStringLiteral("N");
    q.saveCaption = QStringLiteral("&Save Ball");
    q.saveNewCaption = QStringLiteral("Save as &New Ball");
    const QString answer = askSaveChoice(q);
    if (answer != QLatin1String("SAVE") && answer != QLatin1String("SAVENEW"))
        return QStringLiteral("CANCEL");
    if (!SaveBall(answer)) {
        // The edits stay on screen and still count as unsaved, unless the
        // user chose to load what another station stored instead.
        entry->setChanged(!m_theirsLoaded);
        return QStringLiteral("NOTSAVED");
    }
    // A new ball saved is a new row, as Save as New makes.
    return stored ? answer : QStringLiteral("SAVENEW");
}

BallDeletion frmBALL::DeleteBallRecord(int32_t id, const QString& number) {
    if (number == kNew) {
        QApplication::beep();
        showMessage(QStringLiteral("Cannot delete a new ball, must be saved first!"),
                    QStringLiteral("Msg"));
        return BallDeletion::NotFound;
    }
    QString error;
    const BallDeletion result = DeleteDrilledBall(id, number.toInt(), &error);
    if (result == BallDeletion::Failed)
        showMessage(QStringLiteral("The ball could not be deleted.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
    return result;
}

void frmBALL::BuildBallMenu() {
    for (QAction* a : std::as_const(m_ballItems)) {
        m_items.remove(a->objectName());
        m_ballsMenu->removeAction(a);
        a->deleteLater();
    }
    m_ballItems.clear();
    QString error;
    if (!BallList(bowlerId(), m_balls, &error))
        showMessage(QStringLiteral("The balls could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
    for (int i = 0; i < m_balls.size() && i < kMenuBalls; ++i) {
        const int number = m_balls[i].number;
        auto* a = new QAction(LiteralMenuText(m_balls[i].caption), m_ballsMenu);
        a->setObjectName(QStringLiteral("mnuBALL(%1)").arg(i + 1));
        a->setCheckable(true);
        a->setData(number);
        connect(a, &QAction::triggered, this, [this, number] { chooseBall(number); });
        m_ballsMenu->insertAction(m_allBallsItem, a);
        m_items.insert(a->objectName(), a);
        m_ballItems << a;
    }
    m_allBallsItem->setVisible(m_balls.size() > kMenuBalls);
}

void frmBALL::MarkCurrentBall() {
    const int current = ballNumber();
    const bool stored = !m_balls.isEmpty() && !isNewBall();
    m_newBallItem->setChecked(!stored);
    bool listed = false;
    for (QAction* a : std::as_const(m_ballItems)) {
        const bool on = stored && a->data().toInt() == current;
        a->setChecked(on);
        listed = listed || on;
    }
    // A ball beyond the menu is marked on the list of all balls.
    m_allBallsItem->setChecked(stored && !listed && m_allBallsItem->isVisible());
}

void frmBALL::chooseBall(int number) {
    const QString answer = CHECKSAVE();
    if (answer == QLatin1String("NOTSAVED")) {
        MarkCurrentBall();
        return;
    }
    if (answer == QLatin1String("SAVENEW"))
        BuildBallMenu();
    if (number > 0) {
        // A ball another station deleted meanwhile leaves the list.
        if (!LoadBall(bowlerId(), number))
            BuildBallMenu();
    } else {
        StartNewBall();
        focusFirstField();
    }
    MarkCurrentBall();
    entry->setChanged(false);
}

void frmBALL::chooseFromList() {
    const int number = frmBALLLIST::choose(this, m_balls, ballNumber());
    if (number > 0)
        chooseBall(number);
    else
        MarkCurrentBall();
}

void frmBALL::leaveRules(QWidget* control) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (entry->lastFieldKind() != QLatin1String("txt") || !edit)
        return;
    const QString name = control->objectName();
    QString normal = edit->text();
    if (kUpperCase.contains(name)) {
        normal = normal.toUpper();
    } else if (name == QLatin1String("txtBP_BDATE")) {
        const QDate typed = ReadCardDate(normal);
        normal = CardDateText(typed.isValid() ? typed : Clock::current().today());
    }
    if (normal != edit->text())
        edit->setText(normal);
}

// ---- Commands -----------------------------------------------------------

void frmBALL::saveCommand(const QString& mode) {
    QLineEdit* name = text(QStringLiteral("txtBP_BNAME"));
    if (TrimmedLength(name->text()) == 0) {
        showMessage(QStringLiteral("You must enter a ball name!"), QStringLiteral("Msg"));
        name->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool saveNew = mode == QLatin1String("SAVENEW");
    if (!askYesNo(saveNew ? QStringLiteral("Save this ball information as a new ball?")
                          : QStringLiteral("Save this ball information?"),
                  QStringLiteral("Msg")))
        return;
    if (!SaveBall(mode))
        return;
    BuildBallMenu();
    MarkCurrentBall();
    showMessage(QStringLiteral("Ball: ") + name->text() + QStringLiteral(" Saved!"),
                QStringLiteral("Msg"));
}

void frmBALL::deleteCommand() {
    if (isNewBall()) {
        showMessage(QStringLiteral("Cannot delete a new ball!"), QStringLiteral("Msg"));
        return;
    }
    const QString name = text(QStringLiteral("txtBP_BNAME"))->text();
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this ball?"),
                  QStringLiteral("Ball: ") + name))
        return;
    switch (DeleteBallRecord(bowlerId(), label(QStringLiteral("lblBP_BBALL"))->text())) {
    case BallDeletion::Failed:
        return;
    case BallDeletion::NotFound:
        // Gone already (another station): the screen follows the file.
        showMessage(QStringLiteral("Ball Not Found"), AppState.appTitle);
        break;
    case BallDeletion::Deleted:
        showMessage(QStringLiteral("Ball: ") + name + QStringLiteral(" Deleted!"),
                    QStringLiteral("Msg"));
        break;
    }
    // The deleted ball's edits go with it: no question on the way to a new one.
    entry->setChanged(false);
    BuildBallMenu();
    chooseBall(0);
}

void frmBALL::exitCommand() {
    if (CHECKSAVE() == QLatin1String("NOTSAVED"))
        return;
    Screens::leave(this, QStringLiteral("frmHAND"));
}

// Printing leaves the ball on screen behind as a save would: asked about
// first, and a save that did not happen stops the print.
bool frmBALL::checkSaveBeforePrinting() {
    if (RefusePrintWhileJobRuns())
        return false;
    const QString answer = CHECKSAVE();
    if (answer == QLatin1String("NOTSAVED"))
        return false;
    if (answer == QLatin1String("SAVENEW")) {
        BuildBallMenu();
        MarkCurrentBall();
    }
    return true;
}

void frmBALL::printCommand() {
    if (!checkSaveBeforePrinting())
        return;
    if (isNewBall()) {
        showMessage(QStringLiteral("Cannot print a new ball.  Ball must be saved first."),
                    QStringLiteral("Msg"));
        return;
    }
    AppState.printToPreview = false;
    AppState.printUnits = PrintUnits::Fractions;
    PrintBallInformation(bowlerId(), ballNumber());
}

void frmBALL::printAllCommand() {
    if (!checkSaveBeforePrinting())
        return;
    AppState.printToPreview = false;
    PrintAllBalls(bowlerId());
}

void frmBALL::directoryCommand() {
    OpenDirectory();
}

// ---- Activation ---------------------------------------------------------

void frmBALL::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown by the card screen (never by the screen's own dialogs, which
    // leave it up).
    if (!event->spontaneous())
        activate();
}

void frmBALL::activate() {
    refreshEnabled();
    QLabel* control = label(QStringLiteral("lblCONTROL"));
    if (control->text() != QLatin1String("C"))
        return;
    control->setText(QStringLiteral("X"));
    // Another bowler: nothing of the last one's header stays.
    clearHeader();
    BuildBallMenu();
    StartNewBall();
    MarkCurrentBall();
    focusFirstField();
    entry->setChanged(false);
}

bool frmBALL::eventFilter(QObject* watched, QEvent* event) {
    // Every arrow key switches between "In" and "Out", whichever way the two
    // buttons stand.
    if (event->type() == QEvent::KeyPress && (watched == option(0) || watched == option(1))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
            key == Qt::Key_Right) {
            QRadioButton* other = watched == option(0) ? option(1) : option(0);
            other->setChecked(true);
            other->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // Typing stops at the field's limit, also in a field the program filled
    // beyond it (the validator only keeps a field within it).
    if (typingPastLimit(watched, event))
        return true;
    // The menu's keys (Ctrl+X, Ctrl+A, Ctrl+D, ...) win over the editing keys
    // of a text field.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* a : std::as_const(m_items))
            if (a->isEnabled() && a->isVisible() && !a->shortcut().isEmpty() &&
                a->shortcut() == pressed) {
                event->ignore();
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

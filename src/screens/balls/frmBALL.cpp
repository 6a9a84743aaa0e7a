/*
 * Runs the ball screen, where a bowler's drilled balls are entered, loaded, saved, deleted and
 * printed. The tables at the top lay out the drawing, the fields in tab order and the menus. The
 * hidden labels carry state between steps: the bowler id and card number handed over by the card
 * screen, the ball on screen or "NEW", the hand, and a flag that activate checks. Loading goes
 * through showHeader, ClearBall and showBall, and saving through ballFromScreen and SaveBall.
 * CHECKSAVE asks about unsaved edits before any command that would leave the ball on screen, and
 * the menu of the bowler's balls is rebuilt after saves and deletions.
 */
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
#include "screens/RecordForm.h"
#include "screens/ScreenParts.h"
#include "screens/balls/frmBALLLIST.h"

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
using namespace recordform;

// Marker kept in lblBP_BBALL while the ball on screen has no stored row; isNewBall compares
// against it, and ballNumber reads it as 0.
const QString kNew = QStringLiteral("NEW");

// The pin location's buttons take no part in the entry conventions.
FieldSpec option(const char* name, QRectF rect, const char* caption) {
    // Both pin buttons get tab 14, the gap between the top weight (13) and the pin distance (15),
    // so they sit together in the tab order.
    return {.name = name,
            .kind = FieldKind::Option,
            .rect = rect,
            .text = caption,
            .tab = 14,
            .style = captionStyle()};
}

// The frames and rules, declared first so the fields lie on top of them.
const FieldSpec kDrawing[] = {
    shape("shpUSED", {270, 720, 2535, 3975}),     line("linUSED", 270, 1200, 2805, 1200),
    line("linPLUGS", 270, 3555, 2805, 3555),      shape("shpSPECS", {2970, 720, 3885, 3975}),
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
          kEveryRole, false),
    check("chkBP_BPLMF", {510, 1710, 2175, 255}, "Middle Finger", 3,
          "Check this box if middle finger was plugged", kEveryRole, false),
    check("chkBP_BPLRF", {510, 2070, 2175, 255}, "Ring Finger", 4,
          "Check this box if ring finger was plugged", kEveryRole, false),
    check("chkBP_BPLWH", {510, 2430, 2175, 255}, "Weight Hole", 5,
          "Check this box if weight hole was plugged", kEveryRole, false),
    check("chkBP_BPLIF", {510, 2790, 2175, 255}, "Index Finger", 6,
          "Check this box if index finger was plugged", kEveryRole, false),
    check("chkBP_BPLPF", {510, 3150, 2175, 255}, "Pinky Finger", 7,
          "Check this box if pinky hole was plugged", kEveryRole, false),
    check("chkBP_BPLRS", {510, 3780, 2175, 255}, "Resurface", 8,
          "Check this box if ball was resurfaced", kEveryRole, false),
    check("chkBP_BPLDB", {510, 4140, 2175, 255}, "Repair Ball", 9,
          "Check this box if ball was damaged and repaired", kEveryRole, false),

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

    // State handed over by the card screen, and the ball on screen.
    {.name = "lblBP_BIDNUM", .kind = FieldKind::Hidden, .text = "-1"},
    {.name = "lblBP_HCARDNO", .kind = FieldKind::Hidden},
    {.name = "lblBP_BBALL", .kind = FieldKind::Hidden, .text = "NEW"},
    {.name = "lblBP_BHAND", .kind = FieldKind::Hidden, .text = "R"},
    {.name = "lblCONTROL", .kind = FieldKind::Hidden, .text = "X"},
};

// The "mnuBALL" entries under "mnuMBALLS" form the record menu set up in the constructor:
// "mnuBALL(0)" starts a new ball, and "mnuBALLLIST" starts out hidden.
const MenuSpec kMenus[] = {
    menuRow("mnuMBALLS", "&Balls         "),
    {.name = "mnuBALL(0)", .parent = "mnuMBALLS", .caption = "&New Ball", .checkable = true},
    {.name = "mnuBALLLIST",
     .parent = "mnuMBALLS",
     .caption = "All Balls...",
     .checkable = true,
     .visible = false},

    menuRow("mnuMSAVE", "&Save         "),
    itemRow("mnuMSAVE", "mnuSAVE", "&Save Ball", QKeySequence(Qt::CTRL | Qt::Key_S)),
    itemRow("mnuMSAVE", "mnuSAVENEW", "Save as New Ball"),

    menuRow("mnuMPRINT", "&Print         "),
    itemRow("mnuMPRINT", "mnuPRINT", "&Print Current Ball", QKeySequence(Qt::CTRL | Qt::Key_P)),
    itemRow("mnuMPRINT", "mnuPRINTALL", "Print All Balls"),

    menuRow("mnuMOPTION", "&Options         "),
    itemRow("mnuMOPTION", "mnuDIRECTORY", "Di&rectory", QKeySequence(Qt::Key_F2)),
    itemRow("mnuMOPTION", "mnuDELETE", "Delete Ball", QKeySequence(Qt::CTRL | Qt::Key_D)),
};

// The plug and repair boxes, shown only while "Used/Plugged Ball" is checked (see showPlugs).
const QStringList kPlugs = {"chkBP_BPLTH", "chkBP_BPLMF", "chkBP_BPLRF", "chkBP_BPLWH",
                            "chkBP_BPLIF", "chkBP_BPLPF", "chkBP_BPLRS", "chkBP_BPLDB"};
// Upper-cased when left.
const QStringList kUpperCase = {"txtBP_BNAME", "txtBP_BCOLOR", "txtBP_BSURF", "txtBP_BSERNUM",
                                "txtBP_BPRO"};

} // namespace

// The steps run in order: widgets first, then the menus and their commands, then the entry hooks.
// The window starts on a cleared new ball with its change flag reset, so the clearing itself does
// not count as an edit to ask about.
frmBALL::frmBALL() : RecordScreen(QStringLiteral("frmBALL"), QStringLiteral("BPBALL")) {
    buildWindow();
    buildMenus(kMenus);
    useRecordMenu(QStringLiteral("mnuMBALLS"), QStringLiteral("mnuBALL(0)"),
                  QStringLiteral("mnuBALLLIST"), QStringLiteral("mnuBALL"));
    // Binds each menu item name to its command; every save, delete, print and exit goes through
    // these.
    own({
        {"mnuSAVE", [this] { saveCommand(SaveMode::Save); }},
        {"mnuSAVENEW", [this] { saveCommand(SaveMode::SaveNew); }},
        {"mnuDIRECTORY", [this] { directoryCommand(); }},
        {"mnuDELETE", [this] { deleteCommand(); }},
        {"mnuPRINT", [this] { printCommand(); }},
        {"mnuPRINTALL", [this] { printAllCommand(); }},
        {"mnuEXIT", [this] { exitCommand(); }},
    });
    // Runs after the fields exist, because it connects to the "Used" check box.
    wireRules();
    finishWindow(QStringLiteral(" - Enter Ball Information"));

    ClearBall();
    showTitle();
    entry->setChanged(false);
}

void frmBALL::buildWindow() {
    // The drawing is built before the fields so the fields lie on top. The drill rule is then
    // drawn thicker than the others.
    buildDrawing(kDrawing, ShapeWidget::Form::Rectangle);
    m_fields.get<LineWidget>(QStringLiteral("linDRILL"))->borderWidth = 4;
    buildRecordFields(kFields);
    // Must follow buildRecordFields, because it limits the fields already placed on the canvas to
    // the BPBALL columns.
    keepFieldsToColumns(canvas(), QStringLiteral("BPBALL"));
    buildStyleHeader(5400, "lblcapBWEIGHT");
    // The filter lets eventFilter turn every arrow key on a pin button into a switch to the other
    // button.
    option(0)->installEventFilter(this);
    option(1)->installEventFilter(this);
}

void frmBALL::wireRules() {
    // Leaving a field runs leaveRules, which upper-cases names and normalises the date. The
    // entry's exit and save hooks lead to this screen's commands.
    entry->onLeave = [this](QWidget* control) { leaveRules(control); };
    entry->exitCommand = [this] { exitCommand(); };
    entry->checkSave = [this] { CHECKSAVE(); };
    // Loading and clearing move the box too; the plugs follow it either way.
    connect(check(QStringLiteral("chkBP_BUSED")), &QCheckBox::toggled, this,
            [this] { showPlugs(); });
}

// Index 0 is "In" and index 1 is "Out"; the name is built as, for example, "optBP_BPINLOC(1)".
QRadioButton* frmBALL::option(int index) const {
    return m_fields.get<QRadioButton>(QStringLiteral("optBP_BPINLOC(%1)").arg(index));
}

bool frmBALL::isNewBall() const {
    return label(QStringLiteral("lblBP_BBALL"))->text() == kNew;
}

// For example, "3" gives 3 and "NEW" gives 0, the number a ball not yet stored is written with.
int frmBALL::ballNumber() const {
    return isNewBall() ? 0 : label(QStringLiteral("lblBP_BBALL"))->text().toInt();
}

int32_t frmBALL::bowlerId() const {
    bool ok = false;
    // The text is trimmed and parsed: " 42 " gives 42, and text that is not a number gives -1, the
    // same as the label's default.
    const int32_t id = label(QStringLiteral("lblBP_BIDNUM"))->text().trimmed().toInt(&ok);
    return ok ? id : -1;
}

QString frmBALL::hand() const {
    return label(QStringLiteral("lblBP_BHAND"))->text();
}

// Runs on every toggle of the "Used" box, whether the user clicked it or ClearBall or showBall set
// it.
void frmBALL::showPlugs() {
    // Hiding a plug box keeps its value; it is stored as it is.
    const bool used = check(QStringLiteral("chkBP_BUSED"))->isChecked();
    for (const QString& name : kPlugs)
        check(name)->setVisible(used);
}

void frmBALL::showTitle() {
    // Uses the names that showHeader stored and the hand now in lblBP_BHAND, so it must run after
    // both are set.
    label(QStringLiteral("lblNAMETITLE"))->setText(BallTitle(m_firstName, m_lastName, hand()));
}

// ---- Record rules -------------------------------------------------------

void frmBALL::ClearBall() {
    // Marks the screen as a new ball and forgets the stored row read last. Text fields are emptied
    // and check boxes unchecked, but labels keep their text, apart from those reset below.
    label(QStringLiteral("lblBP_BBALL"))->setText(kNew);
    m_asLoaded = StoredRow();
    for (const FieldSpec& f : kFields) {
        if (f.kind == FieldKind::Text)
            text(f.name)->clear();
        else if (f.kind == FieldKind::Check)
            check(f.name)->setChecked(false);
    }
    label(QStringLiteral("lblBP_BHAND"))->setText(QStringLiteral("R"));
    // A new ball defaults to pin location "In", today's date and the card number the card screen
    // handed over.
    option(0)->setChecked(true);
    text(QStringLiteral("txtBP_BDATE"))->setText(CardDateText(Clock::current().today()));
    label(QStringLiteral("lblBP_BCARDNO"))->setText(label(QStringLiteral("lblBP_HCARDNO"))->text());
}

// Clears only the bowler's part of the screen; the ball's own fields are untouched.
void frmBALL::clearHeader() {
    clearStyleHeader();
    label(QStringLiteral("lblNAMETITLE"))->clear();
}

void frmBALL::showHeader(const CardBowler& bowler) {
    // What the bowler's row has no value for shows empty.
    clearHeader();
    // When the bowler's row has no hand, lblBP_BHAND keeps whatever it held. In StartNewBall that
    // is the "R" that ClearBall just put there.
    if (bowler.has(QStringLiteral("BP_CHAND")))
        label(QStringLiteral("lblBP_BHAND"))->setText(bowler.value(QStringLiteral("BP_CHAND")));
    // Each style value goes to the label named "lbl" plus its column, for example "lblBP_CAVERG".
    for (const char* column : {"BP_CAVERG", "BP_CROLL", "BP_CSPEED", "BP_CWEIGHT", "BP_CSTYLE"})
        label(QStringLiteral("lbl") + QLatin1String(column))
            ->setText(bowler.value(QString::fromLatin1(column)));
    // These names are stored rather than shown; showTitle builds the title from them.
    m_lastName = ToTitleCase(bowler.value(QStringLiteral("BP_PLNAME")));
    m_firstName = ToTitleCase(bowler.value(QStringLiteral("BP_PFNAME")));
}

// Columns the ball has no value for are skipped and keep the defaults ClearBall set. The ball
// number is written last, which turns isNewBall false for a loaded ball.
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
            // Any value PinLocationIn rejects selects "Out".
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

// Every column in BallColumns gets a value, read from its control by kind. The bowler comes from
// the hidden id label, and the number is 0 for a ball not yet stored.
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
    // The screen is cleared before the bowler is read. If the read fails, the method returns false
    // and leaves the cleared screen without a header.
    ClearBall();
    CardBowler bowler;
    if (!readBowler(bowlerId(), bowler, AppState.appTitle))
        return false;
    showHeader(bowler);
    showTitle();
    entry->setChanged(false);
    return true;
}

bool frmBALL::LoadBall(int32_t id, int number) {
    CardBowler bowler;
    DrilledBall ball;
    // Both rows are read before the screen is touched, so when either read fails the ball on
    // screen stays as it was.
    if (!readBowlerAndRecord(
            id, bowler, [&](QString* error) { return ReadDrilledBall(id, number, ball, error); },
            QStringLiteral("ball"), QStringLiteral("Ball Not Found"), AppState.appTitle))
        return false;
    // The header goes first and the hand it sets is then reset by ClearBall. showBall then puts in
    // the ball's own hand, so the ball's hand wins over the bowler's.
    showHeader(bowler);
    ClearBall();
    showBall(ball);
    // Must come after ClearBall, which resets the stored row; SaveBall's write checks against this
    // row to see changes made by other stations.
    m_asLoaded = ball.stored;
    showTitle(); // with the ball's own hand
    entry->setChanged(false);
    return true;
}

// Finds the caption to show for a control in messages. The name table covers controls with no
// caption label, and a check box uses its own text.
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
    // With no caption found, the control's own name is shown.
    return control;
}

bool frmBALL::SaveBall(SaveMode mode) {
    // The focused field is left first, so that its leave rules have run before the values are
    // read.
    leaveFocusedField();
    ensureDate(QStringLiteral("txtBP_BDATE"), true);
    const bool saveNew = mode == SaveMode::SaveNew;
    DrilledBall ball = ballFromScreen();
    if (saveNew) {
        // The copy belongs to the card on the card screen now; the date was
        // put in the form "M/D/YYYY" above.
        ball.values.insert(QStringLiteral("BP_BCARDNO"),
                           label(QStringLiteral("lblBP_HCARDNO"))->text());
    }
    // A true return means at least one value is wider than its column; the save stops there and
    // the edits stay on screen.
    if (reportMisfits(
            BallColumnsThatDoNotFit(ball), QStringLiteral("BPBALL"), QStringLiteral("ball"),
            [](const QString& column) {
                // Columns with no control on this screen map to an empty name.
                const BallColumn* c = BallColumnFor(column);
                return c ? QString(c->control) : QString();
            },
            [&](const QString& column) { return ball.value(column); }))
        return false;
    const BallSaveMode saveMode = saveNew ? BallSaveMode::SaveNew : BallSaveMode::Save;
    // The write goes through writeRecord, which is given a guard for changes by other stations. If
    // the user chooses to load the stored version instead, that version replaces the screen,
    // m_theirsLoaded records whether it loaded, and the menu mark follows it.
    const int number = writeRecord(
        QStringLiteral("ball"),
        [&](QString* error, SaveGuard* guard) {
            return WriteDrilledBall(ball, saveMode, error, guard);
        },
        [&] {
            m_theirsLoaded = LoadBall(ball.bowlerId, ball.number);
            MarkCurrentBall();
        });
    // A returned 0 means nothing was stored.
    if (number == 0)
        return false;
    // Shown only now that the row is stored.
    if (saveNew)
        label(QStringLiteral("lblBP_BCARDNO"))->setText(ball.value(QStringLiteral("BP_BCARDNO")));
    // A saved ball, either new or "Save as New", now shows the number its row was stored under.
    label(QStringLiteral("lblBP_BBALL"))->setText(QString::number(number));
    return true;
}

// Answers whether the edits on screen may be left behind. "No" means there is nothing to ask
// about. "NotSaved" means the calling command must stop. Otherwise the user's choice is returned
// after a successful save.
SaveAnswer frmBALL::CHECKSAVE() {
    if (!editsToAsk())
        return SaveAnswer::No;
    // A name of only spaces counts as empty.
    if (TrimmedLength(text(QStringLiteral("txtBP_BNAME"))->text()) == 0) {
        // Nothing can be saved without a name; the command that asked stops
        // and the edits stay on screen.
        showMessage(QStringLiteral("You must enter a ball name!"), QStringLiteral("Message"));
        text(QStringLiteral("txtBP_BNAME"))->setFocus(Qt::OtherFocusReason);
        return SaveAnswer::NotSaved;
    }
    const bool stored = !isNewBall();
    SaveQuestion q;
    q.message = stored ? QStringLiteral("Changes have been made to this ball, would you like to "
                                        "save these changes?")
                       : QStringLiteral("Save this new ball information?");
    // "S" offers both saving over the stored ball and saving as new; a ball not yet stored gets
    // "N".
    q.mode = stored ? QStringLiteral("S") : QStringLiteral("N");
    q.saveCaption = QStringLiteral("&Save Ball");
    q.saveNewCaption = QStringLiteral("Save as &New Ball");
    const SaveAnswer answer = saveAnswerOf(askSaveChoice(q));
    if (answer == SaveAnswer::Cancel)
        return SaveAnswer::Cancel;
    if (!SaveBall(answer == SaveAnswer::SaveNew ? SaveMode::SaveNew : SaveMode::Save)) {
        // The edits stay on screen and still count as unsaved, unless the
        // user chose to load what another station stored instead.
        entry->setChanged(!m_theirsLoaded);
        return SaveAnswer::NotSaved;
    }
    // A new ball saved is a new row, as Save as New makes.
    return stored ? answer : SaveAnswer::SaveNew;
}

BallDeletion frmBALL::DeleteBallRecord(int32_t id, const QString& number) {
    // A ball still marked "NEW" is reported as not found, with a beep and a message; no delete is
    // attempted.
    if (number == kNew) {
        QApplication::beep();
        showMessage(QStringLiteral("Cannot delete a new ball, must be saved first!"),
                    QStringLiteral("Msg"));
        return BallDeletion::NotFound;
    }
    QString error;
    const BallDeletion result = DeleteDrilledBall(id, number.toInt(), &error);
    // Only a failure shows the error; NotFound is left to the caller.
    if (result == BallDeletion::Failed)
        showMessage(QStringLiteral("The ball could not be deleted.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
    return result;
}

void frmBALL::BuildBallMenu() {
    QString error;
    // When the list cannot be read, the message is shown and the menu is still filled from
    // whatever m_balls holds.
    if (!BallList(bowlerId(), m_balls, &error))
        showMessage(QStringLiteral("The balls could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
    QList<std::pair<int, QString>> items;
    for (const BallListEntry& b : std::as_const(m_balls))
        items.append({b.number, LiteralMenuText(b.caption)});
    fillRecordMenu(items);
}

void frmBALL::MarkCurrentBall() {
    // A menu entry is marked only when the bowler has balls and the one on screen is stored.
    markRecordMenu(ballNumber(), !m_balls.isEmpty() && !isNewBall());
}

// A number above 0 loads that ball; 0 or less starts a new one. The unsaved-edit question comes
// first.
void frmBALL::chooseBall(int number) {
    const SaveAnswer answer = CHECKSAVE();
    // The save did not happen, so the screen stays; the menu mark is put back on the ball still
    // shown.
    if (answer == SaveAnswer::NotSaved) {
        MarkCurrentBall();
        return;
    }
    if (answer == SaveAnswer::SaveNew)
        BuildBallMenu();
    if (number > 0) {
        // A ball another station deleted meanwhile leaves the list.
        if (!LoadBall(bowlerId(), number))
            BuildBallMenu();
    } else {
        StartNewBall();
        focusFirst(check(QStringLiteral("chkBP_BUSED")));
    }
    MarkCurrentBall();
    // Loading and starting reset the flag themselves, but a failed load does not; this reset
    // covers every path.
    entry->setChanged(false);
}

int frmBALL::chooseFromList() {
    return frmBALLLIST::choose(this, m_balls, ballNumber());
}

void frmBALL::leaveRules(QWidget* control) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    // Only line edits whose last field kind is "txt" are normalised.
    if (entry->lastFieldKind() != QLatin1String("txt") || !edit)
        return;
    const QString name = control->objectName();
    QString normal = edit->text();
    if (kUpperCase.contains(name)) {
        normal = normal.toUpper();
    } else if (name == QLatin1String("txtBP_BDATE")) {
        // A date that cannot be read becomes today's date; any readable date is rewritten in the
        // screen's date form.
        const QDate typed = ReadCardDate(normal);
        normal = CardDateText(typed.isValid() ? typed : Clock::current().today());
    }
    // The text is set only when it changed, so a field already in its normal form is left
    // untouched.
    if (normal != edit->text())
        edit->setText(normal);
}

// ---- Commands -----------------------------------------------------------

void frmBALL::saveCommand(SaveMode mode) {
    // Same name rule as CHECKSAVE, but with a "Msg" caption and no save question.
    QLineEdit* name = text(QStringLiteral("txtBP_BNAME"));
    if (TrimmedLength(name->text()) == 0) {
        showMessage(QStringLiteral("You must enter a ball name!"), QStringLiteral("Msg"));
        name->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!askYesNo(mode == SaveMode::SaveNew
                      ? QStringLiteral("Save this ball information as a new ball?")
                      : QStringLiteral("Save this ball information?"),
                  QStringLiteral("Msg")))
        return;
    if (!SaveBall(mode))
        return;
    // A save can add a row or change a caption, so the menu is rebuilt and the ball on screen
    // marked again.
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
    // The number is passed as the label text; DeleteBallRecord turns "NEW" away before parsing it.
    switch (DeleteBallRecord(bowlerId(), label(QStringLiteral("lblBP_BBALL"))->text())) {
    case BallDeletion::Failed:
        return;
    // A ball already gone is handled the same way as one just deleted.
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
    // The menu is rebuilt before chooseBall(0), so the deleted ball is no longer listed when the
    // new blank ball is marked.
    BuildBallMenu();
    chooseBall(0);
}

void frmBALL::exitCommand() {
    // Only NotSaved keeps the screen open; every other answer goes on to frmHAND.
    if (CHECKSAVE() == SaveAnswer::NotSaved)
        return;
    Screens::leave(this, QStringLiteral("frmHAND"));
}

// Printing leaves the ball on screen behind as a save would: asked about
// first, and a save that did not happen stops the print.
bool frmBALL::checkSaveBeforePrinting() {
    // While a print job runs, nothing is asked and nothing prints.
    if (RefusePrintWhileJobRuns())
        return false;
    const SaveAnswer answer = CHECKSAVE();
    if (answer == SaveAnswer::NotSaved)
        return false;
    // A ball saved as a new row must appear in the menu before printing.
    if (answer == SaveAnswer::SaveNew) {
        BuildBallMenu();
        MarkCurrentBall();
    }
    return true;
}

void frmBALL::printCommand() {
    if (!checkSaveBeforePrinting())
        return;
    // Checked after the save question, so a new ball the user just saved can still print.
    if (isNewBall()) {
        showMessage(QStringLiteral("Cannot print a new ball.  Ball must be saved first."),
                    QStringLiteral("Msg"));
        return;
    }
    // Sets the shared print settings for this print: straight to the printer, with measurements in
    // fractions.
    AppState.printToPreview = false;
    AppState.printUnits = PrintUnits::Fractions;
    // Prints the stored row for this number; edits on screen that were not saved are not part of
    // it.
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

// Shown by the card screen.
void frmBALL::activate() {
    // The card screen sets this label to "C" when it hands over a bowler. Setting it back to "X"
    // makes a later activation with no new hand-over leave the screen as it was.
    QLabel* control = label(QStringLiteral("lblCONTROL"));
    if (control->text() != QLatin1String("C"))
        return;
    control->setText(QStringLiteral("X"));
    // Another bowler: nothing of the last one's header stays.
    clearHeader();
    // Both the menu and the new ball read the bowler id just handed over in lblBP_BIDNUM.
    BuildBallMenu();
    StartNewBall();
    MarkCurrentBall();
    focusFirst(check(QStringLiteral("chkBP_BUSED")));
    entry->setChanged(false);
}

// Only the two pin buttons are filtered here; every other event goes to RecordScreen's filter.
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
            // Returning true consumes the key, so the button's own arrow handling does not run as
            // well.
            return true;
        }
    }
    return RecordScreen::eventFilter(watched, event);
}

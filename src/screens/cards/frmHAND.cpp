/*
 * The drilling-card screen: one stored card of a bowler, or a blank new card, is laid over a
 * drawing of the finger and thumb holes, and can be saved, deleted, printed or turned into a
 * conversion table. The window is built from the drawing, picture, field and menu tables below.
 * CardColumns maps each stored column to its control, so showCard and cardFromScreen move values
 * both ways through one list. activate decides on each showing whether a new bowler was handed
 * over or the screen is coming back from the bowler or ball screen. Every move off a card goes
 * through CHECKSAVE, whose answer decides whether the move goes on and whether the card menu is
 * rebuilt.
 */
#include "screens/cards/frmHAND.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EntryConventions.h"
#include "core/Prompter.h"
#include "core/Scaling.h"
#include "core/Screens.h"
#include "core/TextHelpers.h"
#include "core/Twips.h"
#include "core/ValueHelpers.h"
#include "data/Schema.h"
#include "lookup/frmDIRECT.h"
#include "measure/Measurement.h"
#include "measure/frmCONVERT.h"
#include "print/CardPrint.h"
#include "print/PrintEngine.h"
#include "records/CardDisplay.h"
#include "records/CardRecord.h"
#include "records/StoredRow.h"
#include "screens/RecordForm.h"
#include "screens/ScreenParts.h"
#include "screens/cards/CardPicture.h"
#include "screens/cards/frmCARDLIST.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValidator>
#include <utility>

namespace {
using namespace recordform;
using Roles = EntryConventions::Roles;
// Only the Enter, key and change roles are given; these boxes get their effects from the toggled
// and clicked connections made in wireRules.
const Roles kNoLeave =
    EntryConventions::EnterRole | EntryConventions::KeyRole | EntryConventions::ChangeRole;

// Text colour of txtBP_HPRO in its field spec.
const QColor kOlive(192, 192, 0);
// The card-number label holds this text while the card is unsaved; isNewCard and setCardNumber
// both compare against it.
const QString kNew = QStringLiteral("NEW");

// The same control one font step (0.75 point) smaller.
FieldSpec smaller(FieldSpec f) {
    // Works on a copy, so only the entry wrapped in smaller() changes.
    f.style.pointSize -= 0.75;
    return f;
}

// The hand drawing: holes, spans, bridge and the panel's rules. Declared
// first so the fields lie on top of it.
const FieldSpec kDrawing[] = {
    shape("shpFINGER(0)", {1620, 810, 915, 915}), shape("shpFINGER(1)", {4500, 810, 915, 1005}),
    shape("shpTHUMB", {3060, 3600, 915, 915}),    line("linSPAN(0)", 2250, 1710, 3240, 3690),
    line("linSPAN(1)", 4770, 1710, 3790, 3690),   line("linBRIDGE", 2520, 1260, 4500, 1260),
    line("linPANEL", 6930, 0, 6930, 5430),        line("linOVAL(0)", 7860, 1230, 7860, 2010),
    line("linOVAL(1)", 7020, 1605, 8700, 1605),   line("linPANELRULE", 6930, 2790, 9810, 2790),
    line("linRULE(0)", 0, 5430, 9810, 5430),      line("linRULE(1)", 0, 5880, 9810, 5880),
};

// heading is used only for Kind::Head pictures and is handed to CardPicture unchanged, in degrees
// counter-clockwise from east.
struct PictureSpec {
    const char* name;
    CardPicture::Kind kind;
    QRectF rect;
    double heading = 0;
};

// Arrowheads sit with their tip on the end of their line.
QRectF headAt(double x, double y) {
    // A 240-twip square centred on the point; a Head picture puts its tip at its own centre, so
    // the tip lands on the line end. For example, headAt(2250, 1710) gives {2130, 1590, 240, 240}.
    return {x - 120, y - 120, 240, 240};
}

// The span headings follow their lines. linSPAN(0) runs from (2250, 1710) to (3240, 3690); seen
// from the thumb end, the finger end is 990 twips left and 1980 twips up, which gives 180 -
// atan(1980/990) = 180 - 63.4 = 116.6 degrees for imgSPANHEAD(0). The opposite end gets 116.6 -
// 180 = -63.4.
const PictureSpec kPictures[] = {
    {"imgLRARROW(0)", CardPicture::Kind::LeftRight, {1815, 420, 330, 135}},
    {"imgLRARROW(1)", CardPicture::Kind::LeftRight, {4815, 420, 330, 135}},
    {"imgUDARROW(0)", CardPicture::Kind::UpDown, {1125, 1065, 150, 375}},
    {"imgUDARROW(1)", CardPicture::Kind::UpDown, {5775, 1065, 150, 375}},
    {"imgUDARROW(2)", CardPicture::Kind::UpDown, {9095, 555, 150, 315}},
    {"imgCROSS", CardPicture::Kind::Cross, {915, 4035, 930, 540}},
    // Span ends: towards the finger hole and towards the thumb.
    {"imgSPANHEAD(0)", CardPicture::Kind::Head, headAt(2250, 1710), 116.6},
    {"imgSPANHEAD(1)", CardPicture::Kind::Head, headAt(3240, 3690), -63.4},
    {"imgSPANHEAD(2)", CardPicture::Kind::Head, headAt(4770, 1710), 63.7},
    {"imgSPANHEAD(3)", CardPicture::Kind::Head, headAt(3790, 3690), -116.3},
    {"imgBRIDGEHEAD(0)", CardPicture::Kind::Head, headAt(2535, 1260), 180},
    {"imgBRIDGEHEAD(1)", CardPicture::Kind::Head, headAt(4500, 1260), 0},
    // Placed on the offset and CLT rows by hand.
    {"imgOFFCLT(0)", CardPicture::Kind::Left, {5850, kOffsetArrowTop, 765, 150}},
    {"imgOFFCLT(1)", CardPicture::Kind::Right, {5850, kCltArrowTop, 765, 150}},
};

// The constructor hands mnuCARD(0) and mnuCARDLIST, which starts hidden, to useRecordMenu together
// with the "mnuCARD" prefix.
const MenuSpec kMenus[] = {
    menuRow("mnuMCARDS", "&Cards       "),
    {.name = "mnuCARD(0)", .parent = "mnuMCARDS", .caption = "&New Card", .checkable = true},
    {.name = "mnuCARDLIST",
     .parent = "mnuMCARDS",
     .caption = "All Cards...",
     .checkable = true,
     .visible = false},

    menuRow("mnuMSAVE", "&Save         "),
    itemRow("mnuMSAVE", "mnuSAVE", "&Save Card", QKeySequence(Qt::CTRL | Qt::Key_S)),
    itemRow("mnuMSAVE", "mnuSAVENEW", "Save as &New Card"),

    menuRow("mnuMPRINT", "&Print         "),
    itemRow("mnuMPRINT", "mnuPRINT", "&Print Card in Fractions",
            QKeySequence(Qt::CTRL | Qt::Key_P)),
    itemRow("mnuMPRINT", "mnuPRINTT", "&Print Card in Thousands"),

    menuRow("mnuMOPTION", "&Options         "),
    itemRow("mnuMOPTION", "mnuDIRECTORY", "&Directory", QKeySequence(Qt::Key_F2)),
    itemRow("mnuMOPTION", "mnuBALLS", "View/Edit Balls", QKeySequence(Qt::CTRL | Qt::Key_V),
            MenuRule::Screen),
    itemRow("mnuMOPTION", "mnuBOWLER", "View/Edit Personal Info",
            QKeySequence(Qt::CTRL | Qt::Key_I), MenuRule::Screen),
    itemRow("mnuMOPTION", "mnuCONVERT", "Conversion &Table", QKeySequence(Qt::CTRL | Qt::Key_T)),
    itemRow("mnuMOPTION", "mnuDELETE", "&Delete Card", QKeySequence(Qt::CTRL | Qt::Key_D)),
};

// Labels, fields and check boxes; tab order as the pro shop works through a
// card: left finger, bridge, right finger, spans, thumb, panel, note.
const FieldSpec kFields[] = {
    // Header.
    caption("lblCAPCARD", {120, 45, 1300, 255}, "*New Card*"),
    caption("lblBP_HCARD", {840, 45, 900, 255}, "NEW", Qt::AlignLeft | Qt::AlignVCenter, false,
            false),
    caption("lblNAMETITLE", {1500, 45, 4035, 285}, "", kCentre, true),

    // Left finger hole.
    field("txtBP_HMFLEFT", {1080, 360, 720, 255}, 0, 5, "Enter left lateral pitch for &FINGL",
          kRight),
    field("txtBP_HMFRIGH", {2160, 360, 720, 255}, 1, 5, "Enter right lateral pitch for &FINGL"),
    field("txtBP_HMFREV", {840, 780, 720, 255}, 2, 5, "Enter reverse pitch for &FINGL", kCentre),
    field("txtBP_HMFFOR", {840, 1470, 720, 255}, 3, 5, "Enter forward pitch for &FINGL", kCentre),
    field("txtBP_HMFSIZE", {1710, 1140, 735, 255}, 4, 0, "Enter size of &FINGL", kCentre),

    // Between the finger holes.
    value("lblBP_HGRIPTY", {2700, 630, 1635, 255}, Qt::AlignHCenter),
    value("lblBP_HNICKN", {2700, 900, 1635, 225}, Qt::AlignHCenter),
    field("txtBP_HBRIDGE", {3060, 1130, 915, 255}, 5, 5, "Enter bridge", kCentre),
    value("lblGRIPCAP", {2790, 1710, 1455, 255}, Qt::AlignHCenter),
    value("lblGRIPNAME", {2790, 1980, 1455, 255}, Qt::AlignHCenter, false),

    // Right finger hole.
    field("txtBP_HRFSIZE", {4590, 1185, 735, 255}, 6, 0, "Enter size of &FINGR", kCentre),
    field("txtBP_HRFLEFT", {4080, 360, 720, 255}, 7, 5, "Enter left lateral pitch for &FINGR",
          kRight),
    field("txtBP_HRFRIGH", {5160, 360, 720, 255}, 8, 5, "Enter right lateral pitch for &FINGR"),
    field("txtBP_HRFREV", {5490, 780, 720, 255}, 9, 5, "Enter reverse pitch for &FINGR", kCentre),
    field("txtBP_HRFFOR", {5490, 1470, 720, 255}, 10, 5, "Enter forward pitch for &FINGR", kCentre),

    // Spans, with their drop marks.
    field("txtBP_HSPANL", {2160, 2520, 975, 255}, 11, 7, "&SPANMSGL", kCentre),
    field("txtBP_HSPANR", {3870, 2520, 975, 255}, 12, 7, "&SPANMSGR", kCentre),
    caption("lblLDROP", {2340, 2730, 600, 255}, "Drop", Qt::AlignLeft | Qt::AlignVCenter, false,
            false),
    caption("lblRDROP", {4290, 2745, 600, 255}, "Drop", Qt::AlignLeft | Qt::AlignVCenter, false,
            false),

    // Thumb.
    caption("lblTHUMBPITCH", {540, 3510, 1500, 255}, "Thumb Pitches",
            Qt::AlignLeft | Qt::AlignVCenter, true),
    field("txtBP_HTSIZE", {3150, 3960, 735, 255}, 13, 0, "Enter size of thumb", kCentre),
    field("txtBP_HTFOR", {1080, 3780, 600, 255}, 14, 5, "Enter forward pitch of thumb", kCentre),
    field("txtBP_HTLEFT", {270, 4185, 630, 255}, 15, 5, "Enter left lateral pitch for thumb",
          kRight),
    field("txtBP_HTRIGHT", {1890, 4185, 720, 255}, 16, 5, "Enter right lateral pitch for thumb"),
    field("txtBP_HTREV", {1080, 4590, 600, 255}, 17, 5, "Enter reverse pitch for thumb", kCentre),
    value("lblTHUMBTEXT(0)", {3060, 4500, 2640, 255}),
    caption("lblTHUMBTEXT(1)", {2790, 3780, 1455, 255}, "No Thumb Hole", kCentre, false, false),
    caption("lblOFFSET", {5010, 3690, 780, 255}, "Offset:", kRight),
    field("txtBP_HOFFSET", {5850, 3690, 840, 255}, 18, 0, "Enter thumb offset"),
    caption("lblCLT", {5010, 4140, 780, 255}, "CLT:", kRight),
    field("txtBP_HCLT", {5850, 4140, 840, 255}, 19, 0, "Enter center line transposition"),

    // Right panel: positive axis point and thumb oval.
    caption("lblPAP", {7050, 90, 630, 255}, "PAP:", kRight),
    field("txtBP_HPAP", {7740, 90, 840, 255}, 20, 7, "Enter left/right positive axis point"),
    caption("lblPAPUD", {7200, 585, 1500, 255}, "PAP U/D:", kRight),
    field("txtBP_HPAPUP", {8780, 270, 780, 255}, 21, 7, "Enter positive axis point verticle up",
          kCentre),
    field("txtBP_HPAPDN", {8780, 900, 780, 255}, 22, 7, "Enter positive axis point verticle down",
          kCentre),
    caption("lblOVAL", {7200, 990, 1500, 255}, "Thumb Oval", Qt::AlignLeft | Qt::AlignVCenter,
            true),
    field("txtBP_HOVALR1", {7110, 1260, 720, 255}, 23, 5, "Enter top thumb ovalness", kRight),
    field("txtBP_HOVALR2", {7920, 1710, 720, 255}, 24, 5, "Enter bottom thumb ovalness"),
    field("txtBP_HOVALL1", {7920, 1260, 720, 255}, 25, 5, "Enter top thumb ovalness",
          Qt::AlignLeft | Qt::AlignVCenter, false),
    field("txtBP_HOVALL2", {7110, 1710, 720, 255}, 26, 5, "Enter bottom thumb ovalness", kRight,
          false),
    caption("lblAN", {7050, 2160, 390, 255}, "An:", kRight),
    field("txtBP_HOVALA", {7470, 2160, 735, 255}, 27, 6, "Enter oval angle of thumb"),
    caption("lblEMILL", {8235, 2160, 390, 255}, "Em:", kRight),
    field("txtBP_HMILL", {8640, 2160, 690, 255}, 28, 5, "Enter end mill"),

    // Finger oval: cut and end mill at the outer side of each finger hole.
    check("chkBP_HFOVAL", {7100, 2475, 1800, 255}, "Finger Oval", 29,
          "Check if bowler uses end mill for his fingers"),
    caption("lblCT(0)", {480, 1800, 450, 255}, "Ct:", kRight, false, false),
    field("txtBP_HMFCT", {960, 1800, 840, 255}, 30, 7, "Enter the cut for &FINGL",
          Qt::AlignLeft | Qt::AlignVCenter, false),
    caption("lblEM(0)", {480, 2055, 450, 255}, "Em:", kRight, false, false),
    field("txtBP_HMFEM", {960, 2055, 840, 255}, 31, 7, "Enter the end mill for &FINGL",
          Qt::AlignLeft | Qt::AlignVCenter, false),
    caption("lblCT(1)", {5400, 1830, 450, 255}, "Ct:", kRight, false, false),
    field("txtBP_HRFCT", {5880, 1830, 840, 255}, 32, 7, "Enter the cut for &FINGR",
          Qt::AlignLeft | Qt::AlignVCenter, false),
    caption("lblEM(1)", {5400, 2085, 450, 255}, "Em:", kRight, false, false),
    field("txtBP_HRFEM", {5880, 2085, 840, 255}, 33, 7, "Enter the end mill for &FINGR",
          Qt::AlignLeft | Qt::AlignVCenter, false),

    // Extra hole drawn on the left.
    check("chkBP_HINDEX", {7100, 2880, 1300, 255}, "Index", 34,
          "Check if bowler uses &INDEX finger"),
    caption("lblBP_HINDEX", {540, 2340, 900, 255}, "Index", Qt::AlignLeft | Qt::AlignVCenter, true,
            false),
    caption("lblSZ(0)", {180, 2640, 450, 255}, "Sz:", kRight, false, false),
    field("txtBP_HINDXSZ", {690, 2640, 840, 255}, 35, 7, "Enter &INDEX hole size",
          Qt::AlignLeft | Qt::AlignVCenter, false),
    caption("lblFH(0)", {180, 2910, 450, 255}, "FH:", kRight, false, false),
    field("txtBP_HINDXFH", {690, 2910, 840, 255}, 36, 7,
          "Enter distance from finger hole to &INDEX hole", Qt::AlignLeft | Qt::AlignVCenter,
          false),
    caption("lblTH(0)", {180, 3180, 450, 255}, "TH:", kRight, false, false),
    field("txtBP_HINDXTH", {690, 3180, 840, 255}, 37, 7,
          "Enter distance from thumb hole to &INDEX hole", Qt::AlignLeft | Qt::AlignVCenter, false),

    // Extra hole drawn on the right.
    check("chkBP_HPINKY", {8550, 2895, 1050, 255}, "Pinky", 38,
          "Check if bowler uses &PINKY finger"),
    caption("lblBP_HPINKY", {5310, 2340, 900, 255}, "Pinky", Qt::AlignLeft | Qt::AlignVCenter, true,
            false),
    caption("lblSZ(1)", {5130, 2640, 450, 255}, "Sz:", kRight, false, false),
    field("txtBP_HPNKYSZ", {5640, 2640, 840, 255}, 39, 7, "Enter &PINKY hole size",
          Qt::AlignLeft | Qt::AlignVCenter, false),
    caption("lblFH(1)", {5130, 2910, 450, 255}, "FH:", kRight, false, false),
    field("txtBP_HPNKYFH", {5640, 2910, 840, 255}, 40, 7,
          "Enter distance from finger hole to &PINKY hole", Qt::AlignLeft | Qt::AlignVCenter,
          false),
    caption("lblTH(1)", {5130, 3180, 450, 255}, "TH:", kRight, false, false),
    field("txtBP_HPNKYTH", {5640, 3180, 840, 255}, 41, 7,
          "Enter distance from thumb hole to &PINKY hole", Qt::AlignLeft | Qt::AlignVCenter, false),

    // Name on the ball, grips, thumb work.
    caption("lblNAME", {7100, 3200, 700, 255}, "Name:"),
    field("txtBP_HNICKN", {7830, 3200, 1770, 255}, 42, 14, "Enter name to be put on ball"),
    check("chkBP_HGRIP", {7100, 3510, 1400, 255}, "Use Grips", 43,
          "Check if bowler uses finger grips", kNoLeave),
    check("chkBP_HFGRIP", {8550, 3510, 900, 255}, "Full", 44, "Check if bowler uses a full grip",
          kEveryRole, false),
    caption("lblGRIPS", {7100, 3780, 630, 255}, "Grips:", Qt::AlignLeft | Qt::AlignVCenter, false,
            false),
    field("txtBP_HGRIPN", {7740, 3780, 1620, 255}, 45, 12, "Enter the name of the grips",
          Qt::AlignLeft | Qt::AlignVCenter, false),
    check("chkBP_HSLUG", {7100, 4100, 800, 255}, "Slug", 46, "Check if bowler uses a thumb slug",
          kNoLeave),
    check("chkBP_HINSERT", {7920, 4100, 880, 255}, "Insert", 47,
          "Check if bowler uses a thumb insert", kNoLeave),
    // At the window's right edge: one font step smaller so the caption stays clear of it.
    smaller(check("chkBP_HBEVEL", {8820, 4100, 800, 255}, "Bevel", 48,
                  "Check if bowler has thumb beveled")),
    // Its prompt is never shown: the box takes no part in the entry conventions.
    check("chkBP_HNOTHMB", {7100, 4410, 2400, 255}, "Doesn't use thumb", 49,
          "Check if bowler does NOT use a thumb hole", {}),

    // Measurer, date, note.
    caption("lblMEASURED", {7100, 4695, 1320, 255}, "Measured By:"),
    {.name = "txtBP_HPRO",
     .kind = FieldKind::Text,
     .rect = {8460, 4695, 600, 255},
     .prompt = "Enter initials of measurer",
     .maxLength = 3,
     .tab = 50,
     .roles = kEveryRole,
     // Olive until it has had focus once.
     .style = {.face = "MS Sans Serif",
               .pointSize = 9.75,
               .bold = true,
               .background = entrycolour::navy,
               .text = kOlive}},
    caption("lblDATE", {7100, 4965, 520, 255}, "Date: "),
    field("txtBP_HDATE", {7635, 4965, 1350, 255}, 51, 0, ""),
    caption("lblNOTE", {120, 4975, 660, 255}, "Note:"),
    field("txtBP_HNOTE", {810, 4975, 5865, 255}, 52, 0, "Enter a note"),

    // State handed over by the openers.
    {.name = "lblBP_HIDNUM", .kind = FieldKind::Hidden, .text = "-1"},
    {.name = "lblBP_HHAND", .kind = FieldKind::Hidden, .text = "R"},
    {.name = "lblCONTROL", .kind = FieldKind::Hidden, .text = "X"},
};

// Groups that come and go together.
const QStringList kFingerOval = {"lblCT(0)", "txtBP_HMFCT", "lblEM(0)", "txtBP_HMFEM",
                                 "lblCT(1)", "txtBP_HRFCT", "lblEM(1)", "txtBP_HRFEM"};
// Each group here is shown or hidden as one by applyVisibility; a name without a control is
// skipped there.
const QStringList kIndexGroup = {"lblBP_HINDEX",  "lblSZ(0)", "txtBP_HINDXSZ", "lblFH(0)",
                                 "txtBP_HINDXFH", "lblTH(0)", "txtBP_HINDXTH"};
const QStringList kPinkyGroup = {"lblBP_HPINKY",  "lblSZ(1)", "txtBP_HPNKYSZ", "lblFH(1)",
                                 "txtBP_HPNKYFH", "lblTH(1)", "txtBP_HPNKYTH"};
const QStringList kGripGroup = {"chkBP_HFGRIP", "lblGRIPS", "txtBP_HGRIPN"};
// Hidden together when "Doesn't use thumb" is checked. The four oval entry fields are not in this
// group, because only the pair for the card's hand may show.
const QStringList kThumbGroup = {
    "lblTHUMBTEXT(0)", "lblTHUMBPITCH", "txtBP_HTSIZE",  "txtBP_HTFOR", "txtBP_HTREV",
    "txtBP_HTLEFT",    "txtBP_HTRIGHT", "txtBP_HOFFSET", "txtBP_HCLT",  "lblOFFSET",
    "lblCLT",          "imgCROSS",      "shpTHUMB",      "linOVAL(0)",  "linOVAL(1)",
    "lblOVAL",         "txtBP_HOVALA",  "txtBP_HMILL",   "lblAN",       "lblEMILL"};

// Moves a placed control to a design rectangle, in the window's present scale.
void moveTo(QWidget* w, const QRectF& design) {
    // The design rectangle is stored first, so any later rescaling starts from it. Twip geometry
    // is set now only when the present screen mode scales; with a size factor of 2, a 765-wide
    // design would be placed 1530 twips wide.
    setDesignGeometry(w, design);
    const ScreenModeFactors k = factorsForMode(AppState.screenMode);
    if (k.scales)
        setTwipGeometry(w, QRectF(design.x() * k.size, design.y() * k.size, design.width() * k.size,
                                  design.height() * k.size));
}

} // namespace

// The order matters: fields exist before menus and rules are wired, and the card is cleared,
// mirrored and refreshed only once the window is finished. Clearing the change mark at the end
// makes the freshly built screen count as unedited.
frmHAND::frmHAND() : RecordScreen(QStringLiteral("frmHAND"), QStringLiteral("BPHAND")) {
    buildWindow();
    buildMenus(kMenus);
    useRecordMenu(QStringLiteral("mnuMCARDS"), QStringLiteral("mnuCARD(0)"),
                  QStringLiteral("mnuCARDLIST"), QStringLiteral("mnuCARD"));
    // Menu names are bound to their commands; the two save items share saveCommand and differ only
    // in the SaveMode passed.
    own({
        {"mnuSAVE", [this] { saveCommand(SaveMode::Save); }},
        {"mnuSAVENEW", [this] { saveCommand(SaveMode::SaveNew); }},
        {"mnuDIRECTORY", [this] { directoryCommand(); }},
        {"mnuBALLS", [this] { ballsCommand(); }},
        {"mnuBOWLER", [this] { personalInfoCommand(); }},
        {"mnuCONVERT", [this] { conversionTableCommand(); }},
        {"mnuDELETE", [this] { deleteCommand(); }},
        {"mnuEXIT", [this] { exitCommand(); }},
    });
    wireRules();

    // The screen's own font: the conversion table is lined up in it.
    m_padFont = QFont(mapFontFace(QStringLiteral("MS Sans Serif")));
    m_padFont.setPointSizeF(8.25);
    m_padFont.setBold(true);

    finishWindow(QStringLiteral(" - Enter Bowler's Card Information"));

    ClearCard();
    mirrorByHand();
    RefreshCardDisplay();
    entry->setChanged(false);
}

void frmHAND::buildWindow() {
    // The drawing comes first so the fields placed afterwards lie on top of it. The pictures go
    // onto the same canvas and into m_fields, so they can be looked up and hidden by name like any
    // field; kThumbGroup, for example, lists imgCROSS.
    buildDrawing(kDrawing, ShapeWidget::Form::Ellipse);
    for (const PictureSpec& p : kPictures) {
        auto* picture = new CardPicture(p.kind, canvas(), p.heading);
        picture->setObjectName(QString::fromLatin1(p.name));
        placeTwips(picture, p.rect.x(), p.rect.y(), p.rect.width(), p.rect.height(),
                   ControlKind::Image);
        m_fields.insert(picture->objectName(), picture);
    }
    // The offset and CLT arrows start hidden; placeOffsetArrows shows one only when its field
    // holds text.
    m_fields.widget(QStringLiteral("imgOFFCLT(0)"))->hide();
    m_fields.widget(QStringLiteral("imgOFFCLT(1)"))->hide();

    buildRecordFields(kFields);
    keepFieldsToColumns(canvas(), QStringLiteral("BPHAND"));
    buildStyleHeader(5520, "lblcapWEIGHT");

    // The number follows the caption "Card #" closely.
    QLabel* cap = label(QStringLiteral("lblCAPCARD"));
    QLabel* number = label(QStringLiteral("lblBP_HCARD"));
    // The caption font's pixel width of "Card #" is turned into twips, and the number is placed 60
    // twips past it. At 15 twips per pixel, a 40-pixel advance puts the number 600 + 60 = 660
    // twips right of the caption's left edge.
    const double captionWidth =
        twips::fromPixelsX(qCeil(QFontMetricsF(cap->font()).horizontalAdvance("Card #")));
    const QRectF c = designGeometry(cap);
    QRectF n = designGeometry(number);
    n.moveLeft(c.left() + captionWidth + 60);
    setDesignGeometry(number, n);
}

// Apart from mnuBALLS, every item asked about depends on frmBOWLER being registered.
bool frmHAND::itemAvailable(const QString& itemName) const {
    // The hand-overs work once the screens they open are there.
    if (itemName == QLatin1String("mnuBALLS"))
        return Screens::isRegistered(QStringLiteral("frmBALL"));
    return Screens::isRegistered(QStringLiteral("frmBOWLER"));
}

void frmHAND::wireRules() {
    // Each prompt from the tables goes through CardPrompt with the card's current hand, so one
    // table text can read differently for a right-handed and a left-handed card.
    entry->rewritePrompt = [this](QWidget*, const QString& prompt) {
        return CardPrompt(prompt, hand());
    };
    entry->onLeave = [this](QWidget* control) { leaveRules(control); };
    entry->exitCommand = [this] { exitCommand(); };
    entry->checkSave = [this] { CHECKSAVE(); };

    // toggled also fires on setChecked, so clearing or loading a card re-runs applyVisibility and
    // the groups follow the loaded boxes.
    for (const FieldSpec& f : kFields)
        if (f.kind == FieldKind::Check)
            connect(check(f.name), &QCheckBox::toggled, this, [this] { applyVisibility(); });
    // Turning grips off also unchecks Full; that toggle runs applyVisibility once more.
    connect(check(QStringLiteral("chkBP_HGRIP")), &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            check(QStringLiteral("chkBP_HFGRIP"))->setChecked(false);
    });
    // clicked fires only for user clicks, not for setChecked, so RefreshCardDisplay can write the
    // insert and slug boxes back without calling itself again.
    for (const char* name :
         {"chkBP_HGRIP", "chkBP_HFGRIP", "chkBP_HINSERT", "chkBP_HSLUG", "chkBP_HBEVEL"})
        connect(check(QString::fromLatin1(name)), &QCheckBox::clicked, this,
                [this] { RefreshCardDisplay(); });
}

bool frmHAND::isNewCard() const {
    return label(QStringLiteral("lblBP_HCARD"))->text() == kNew;
}

// 0 stands for a new card; a label that is not a number also reads as 0.
int frmHAND::cardNumber() const {
    return isNewCard() ? 0 : label(QStringLiteral("lblBP_HCARD"))->text().toInt();
}

// -1 when the hidden label holds no number; "-1" is also its starting text.
int32_t frmHAND::bowlerId() const {
    bool ok = false;
    const int32_t id = label(QStringLiteral("lblBP_HIDNUM"))->text().trimmed().toInt(&ok);
    return ok ? id : -1;
}

QString frmHAND::hand() const {
    return label(QStringLiteral("lblBP_HHAND"))->text();
}

// Every text other than "NEW" counts as a stored number. "3" shows the caption "Card #" with the
// number beside it; "NEW" hides the number and shows "*New Card*".
void frmHAND::setCardNumber(const QString& number) {
    // The caption and the number change together.
    QLabel* n = label(QStringLiteral("lblBP_HCARD"));
    n->setText(number);
    const bool stored = number != kNew;
    label(QStringLiteral("lblCAPCARD"))
        ->setText(stored ? QStringLiteral("Card #") : QStringLiteral("*New Card*"));
    n->setVisible(stored);
}

// ---- Record rules -------------------------------------------------------

void frmHAND::ClearCard() {
    // Only the card is reset. The bowler's id, header labels and names are left, so a cleared card
    // still belongs to the same bowler. Hand and grip type go back to their defaults, the stored
    // row is emptied, and the date becomes today's.
    for (const FieldSpec& f : kFields) {
        if (f.kind == FieldKind::Text)
            text(f.name)->clear();
        else if (f.kind == FieldKind::Check)
            check(f.name)->setChecked(false);
    }
    label(QStringLiteral("lblBP_HHAND"))->setText(QStringLiteral("R"));
    label(QStringLiteral("lblBP_HGRIPTY"))->setText(QStringLiteral("Convent."));
    setCardNumber(kNew);
    m_asLoaded = StoredRow();
    text(QStringLiteral("txtBP_HDATE"))->setText(CardDateText(Clock::current().today()));
}

// Only columns the bowler row has are copied; a missing column leaves its label as it was.
// activate therefore clears the style header before a new bowler is shown.
void frmHAND::showHeader(const CardBowler& bowler, bool newCard) {
    auto copy = [&bowler](const char* column, QLabel* target) {
        if (bowler.has(QString::fromLatin1(column)))
            target->setText(bowler.value(QString::fromLatin1(column)));
    };
    copy("BP_CHAND", label(QStringLiteral("lblBP_HHAND")));
    if (bowler.has(QStringLiteral("BP_CGRIPTY"))) {
        // A new card keeps the grip type in its own, narrower column.
        const QString grip = bowler.value(QStringLiteral("BP_CGRIPTY"));
        label(QStringLiteral("lblBP_HGRIPTY"))->setText(newCard ? CardGripType(grip) : grip);
    }
    copy("BP_CAVERG", label(QStringLiteral("lblBP_CAVERG")));
    copy("BP_CROLL", label(QStringLiteral("lblBP_CROLL")));
    copy("BP_CSPEED", label(QStringLiteral("lblBP_CSPEED")));
    copy("BP_CWEIGHT", label(QStringLiteral("lblBP_CWEIGHT")));
    copy("BP_CSTYLE", label(QStringLiteral("lblBP_CSTYLE")));
    // The title-cased names are kept for the title line that mirrorByHand writes.
    if (bowler.has(QStringLiteral("BP_PLNAME")))
        m_lastName = ToTitleCase(bowler.value(QStringLiteral("BP_PLNAME")));
    if (bowler.has(QStringLiteral("BP_PFNAME")))
        m_firstName = ToTitleCase(bowler.value(QStringLiteral("BP_PFNAME")));
}

// CardColumns drives this loop and cardFromScreen alike, so a column listed there is both read in
// and written out. Columns the card lacks keep what ClearCard left.
void frmHAND::showCard(const DrillCard& card) {
    for (const CardColumn& c : CardColumns()) {
        if (!card.has(c.column))
            continue;
        const QString v = card.value(c.column);
        switch (c.kind) {
        case CardValueKind::Flag:
            check(c.control)->setChecked(CardFlagSet(v));
            break;
        case CardValueKind::Text:
        case CardValueKind::Date:
            // Shown from its start, as a long note is read.
            text(c.control)->setText(v);
            text(c.control)->setCursorPosition(0);
            break;
        case CardValueKind::Hand:
        case CardValueKind::GripType:
            label(c.control)->setText(v);
            break;
        }
    }
    // The number is set last; this turns the caption from "*New Card*" to "Card #".
    setCardNumber(QString::number(card.number));
}

// Every column is written, even empty ones, so a save stores the whole screen. A new card carries
// number 0.
DrillCard frmHAND::cardFromScreen() const {
    DrillCard card;
    card.bowlerId = bowlerId();
    card.number = cardNumber();
    for (const CardColumn& c : CardColumns()) {
        switch (c.kind) {
        case CardValueKind::Flag:
            card.values.insert(c.column, CardFlagValue(check(c.control)->isChecked()));
            break;
        case CardValueKind::Text:
        case CardValueKind::Date:
            card.values.insert(c.column, text(c.control)->text());
            break;
        case CardValueKind::Hand:
        case CardValueKind::GripType:
            card.values.insert(c.column, label(c.control)->text());
            break;
        }
    }
    return card;
}

// When the bowler or the card cannot be read, the screen is left untouched and false is returned;
// the failure texts are handed to readBowlerAndRecord.
bool frmHAND::LoadCard(int32_t bowlerId, int cardNumber) {
    CardBowler bowler;
    DrillCard card;
    if (!readBowlerAndRecord(
            bowlerId, bowler,
            [&](QString* error) { return ReadDrillCard(bowlerId, cardNumber, card, error); },
            QStringLiteral("card"), QStringLiteral("Card Not Found"), QStringLiteral("Msg")))
        return false;
    // The header fills the bowler labels and names. ClearCard then resets hand and grip type to
    // "R" and "Convent.", and showCard sets them again from the card's own Hand and GripType
    // columns where the card has them.
    showHeader(bowler, false);
    ClearCard();
    showCard(card);
    // Kept as the stored row behind the screen; ClearCard empties it again.
    m_asLoaded = card.stored;
    mirrorByHand();
    RefreshCardDisplay();
    entry->setChanged(false);
    return true;
}

// The card is cleared before the bowler is read, so a failed read still leaves a blank card. A new
// card takes the bowler's hand and a grip type passed through CardGripType.
bool frmHAND::StartNewCard() {
    ClearCard();
    CardBowler bowler;
    if (!readBowler(bowlerId(), bowler, QStringLiteral("Msg")))
        return false;
    showHeader(bowler, true);
    mirrorByHand();
    entry->setChanged(false);
    return true;
}

// Names a control in plain words. Controls in the fixed table get a set name. Others get their
// hand-specific prompt without a leading "Enter the " or "Enter ", with the first letter
// capitalised: "Enter bridge" becomes "Bridge". "Enter the " is tried first, so both words go from
// "Enter the cut for …". An empty result falls back to the control name.
QString frmHAND::captionOf(const QString& control) const {
    static const QHash<QString, QString> named = {
        {"txtBP_HNOTE", "Note"},           {"txtBP_HDATE", "Date"},
        {"lblBP_HGRIPTY", "Grip type"},    {"txtBP_HNICKN", "Name to be put on the ball"},
        {"txtBP_HGRIPN", "Grips"},         {"txtBP_HPRO", "Measured By"},
        {"txtBP_HOVALA", "Oval angle"},    {"txtBP_HMILL", "Thumb end mill"},
        {"txtBP_HOFFSET", "Thumb offset"}, {"txtBP_HCLT", "Center line transposition"},
    };
    if (named.contains(control))
        return named.value(control);
    const QWidget* w = m_fields.widget(control);
    QString c = CardPrompt(promptOf(w), hand());
    for (const char* lead : {"Enter the ", "Enter "})
        if (c.startsWith(QLatin1String(lead))) {
            c = c.mid(int(qstrlen(lead)));
            break;
        }
    if (!c.isEmpty())
        c[0] = c[0].toUpper();
    return c.isEmpty() ? control : c;
}

// The focused field is left first so its leave rules (measurement form, date) run before the
// screen is read. Values too long for their BPHAND columns are reported, mapped back to their
// controls, and stop the save before anything is written.
bool frmHAND::SaveCard(SaveMode mode) {
    leaveFocusedField();
    ensureDate(QStringLiteral("txtBP_HDATE"), false);
    const DrillCard card = cardFromScreen();
    if (reportMisfits(
            CardColumnsThatDoNotFit(card), QStringLiteral("BPHAND"), QStringLiteral("card"),
            [](const QString& column) {
                const CardColumn* c = CardColumnFor(column);
                return c ? QString(c->control) : QString();
            },
            [&](const QString& column) { return card.value(column); }))
        return false;
    const CardSaveMode saveMode =
        mode == SaveMode::SaveNew ? CardSaveMode::SaveNew : CardSaveMode::Save;
    // writeRecord gives the stored card's number, or 0 when nothing was stored. Its last callback
    // reloads the card from the file and records in m_theirsLoaded whether that worked; CHECKSAVE
    // reads it to decide whether the edits still count.
    const int number = writeRecord(
        QStringLiteral("card"),
        [&](QString* error, SaveGuard* guard) {
            return SaveDrillCard(card, saveMode, error, guard);
        },
        [&] { m_theirsLoaded = LoadCard(card.bowlerId, card.number); });
    if (number == 0)
        return false;
    // Shown only now that the row is stored.
    setCardNumber(QString::number(number));
    return true;
}

// A read error is reported, but the menu is still rebuilt from m_cards as CardNumbers left it.
void frmHAND::BuildCardMenu() {
    m_cards.clear();
    QString error;
    if (!CardNumbers(bowlerId(), m_cards, &error))
        showMessage(QStringLiteral("The cards could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
    QList<std::pair<int, QString>> items;
    for (const int number : std::as_const(m_cards))
        items.append({number, QStringLiteral("Card #") + QString::number(number)});
    fillRecordMenu(items);
}

// Nothing is marked for a new card or for a bowler without cards.
void frmHAND::MarkCurrentCard() {
    markRecordMenu(cardNumber(), !m_cards.isEmpty() && !isNewCard());
}

// Answers No without asking when there is nothing to ask about. For a stored card, any answer
// except Cancel saves, either over it or as a new card. For a new card, Save is turned into
// SaveNew, so callers rebuild the card menu and the new number appears. saveChoice is set to
// "SAVENEW" to match.
SaveAnswer frmHAND::CHECKSAVE() {
    if (!editsToAsk())
        return SaveAnswer::No;
    const bool stored = !isNewCard();
    SaveQuestion q;
    q.message = stored ? QStringLiteral("Changes have been made to this card, would you like to "
                                        "save these changes?")
                       : QStringLiteral("Save this new card information?");
    q.mode = stored ? QStringLiteral("S") : QStringLiteral("N");
    SaveAnswer answer = saveAnswerOf(askSaveChoice(q));
    bool saved = true;
    if (stored) {
        if (answer != SaveAnswer::Cancel)
            saved = SaveCard(answer == SaveAnswer::SaveNew ? SaveMode::SaveNew : SaveMode::Save);
    } else if (answer == SaveAnswer::Save) {
        // A new card saved is a new row.
        answer = SaveAnswer::SaveNew;
        AppState.saveChoice = QStringLiteral("SAVENEW");
        saved = SaveCard(SaveMode::Save);
    }
    if (!saved) {
        // The edits stay on screen and still count as unsaved, unless the
        // user chose to load what another station stored instead.
        entry->setChanged(!m_theirsLoaded);
        return SaveAnswer::NotSaved;
    }
    entry->setChanged(false);
    return answer;
}

// On NotSaved the shown card stays, and only the menu mark is put back on it. After a SaveNew the
// menu is rebuilt first, so the new card is listed. A number of 0 starts a new card for the same
// bowler. Afterwards the focused control, if it is one of this screen's fields, is entered again
// through the entry conventions.
void frmHAND::chooseCard(int number) {
    const SaveAnswer answer = CHECKSAVE();
    if (answer == SaveAnswer::NotSaved) {
        MarkCurrentCard();
        return;
    }
    if (answer == SaveAnswer::SaveNew)
        BuildCardMenu();
    if (number > 0) {
        LoadCard(bowlerId(), number);
    } else {
        StartNewCard();
        focusFirst(text(QStringLiteral("txtBP_HMFLEFT")));
    }
    RefreshCardDisplay();
    MarkCurrentCard();
    if (QWidget* f = focusWidget(); f && f->window() == this && m_fields.widget(f->objectName()))
        entry->EnterField(f);
    entry->setChanged(false);
}

// Uses m_cards as last read by BuildCardMenu; 0 comes back when the list is cancelled.
int frmHAND::chooseFromList() {
    return frmCARDLIST::choose(this, m_cards, cardNumber());
}

// ---- Display rules ------------------------------------------------------

void frmHAND::mirrorByHand() {
    // Any hand other than "R" counts as left. A right-handed card calls its left extra hole Index
    // and its right one Pinky; a left-handed card swaps the names while the controls stay where
    // they are.
    const bool right = hand() == QLatin1String("R");
    label(QStringLiteral("lblNAMETITLE"))
        ->setText(m_firstName + QLatin1Char(' ') + m_lastName +
                  (right ? QStringLiteral(" - Right Handed") : QStringLiteral(" - Left Handed")));
    const QString left = right ? QStringLiteral("Index") : QStringLiteral("Pinky");
    const QString other = right ? QStringLiteral("Pinky") : QStringLiteral("Index");
    check(QStringLiteral("chkBP_HINDEX"))->setText(left);
    label(QStringLiteral("lblBP_HINDEX"))->setText(left);
    check(QStringLiteral("chkBP_HPINKY"))->setText(other);
    label(QStringLiteral("lblBP_HPINKY"))->setText(other);
    applyVisibility();
}

// Runs on every check-box toggle. Checking "Doesn't use thumb" hides the thumb group and shows "No
// Thumb Hole" instead. The R1/R2 oval fields show only for a right hand and L1/L2 only for a left
// hand, and neither pair shows without a thumb.
void frmHAND::applyVisibility() {
    auto show = [this](const QStringList& names, bool on) {
        for (const QString& n : names)
            if (QWidget* w = m_fields.widget(n))
                w->setVisible(on);
    };
    auto on = [this](const char* box) { return check(QString::fromLatin1(box))->isChecked(); };
    show(kFingerOval, on("chkBP_HFOVAL"));
    show(kIndexGroup, on("chkBP_HINDEX"));
    show(kPinkyGroup, on("chkBP_HPINKY"));
    show(kGripGroup, on("chkBP_HGRIP"));
    const bool thumb = !on("chkBP_HNOTHMB");
    show(kThumbGroup, thumb);
    label(QStringLiteral("lblTHUMBTEXT(1)"))->setVisible(!thumb);
    const bool right = hand() == QLatin1String("R");
    show({"txtBP_HOVALR1", "txtBP_HOVALR2"}, thumb && right);
    show({"txtBP_HOVALL1", "txtBP_HOVALL2"}, thumb && !right);
    placeOffsetArrows();
}

// OffsetArrowsFor picks, by hand, which of the two arrow pictures (left- or right-pointing) stands
// for the offset and which for CLT. Both are hidden first, so a picture not chosen stays hidden,
// and each chosen one is moved to its row.
void frmHAND::placeOffsetArrows() {
    const OffsetArrows a = OffsetArrowsFor(hand());
    QWidget* pictures[2] = {m_fields.widget(QStringLiteral("imgOFFCLT(0)")),
                            m_fields.widget(QStringLiteral("imgOFFCLT(1)"))};
    pictures[0]->hide();
    pictures[1]->hide();
    QWidget* offset = pictures[a.offsetRow];
    QWidget* clt = pictures[a.cltRow];
    QRectF r = designGeometry(offset);
    r.moveTop(kOffsetArrowTop);
    moveTo(offset, r);
    r = designGeometry(clt);
    r.moveTop(kCltArrowTop);
    moveTo(clt, r);
    // An arrow goes with its field, which a card without thumb hole hides.
    const bool thumb = !check(QStringLiteral("chkBP_HNOTHMB"))->isChecked();
    offset->setVisible(thumb && m_offsetArrow);
    clt->setVisible(thumb && m_cltArrow);
}

// ExcludeInsertOrSlug settles the insert and slug boxes when both are checked, and its result is
// written back. Turning grips off empties the grip name before it is copied to lblGRIPNAME, so the
// drawing shows no stale name.
void frmHAND::RefreshCardDisplay() {
    QCheckBox* insert = check(QStringLiteral("chkBP_HINSERT"));
    QCheckBox* slug = check(QStringLiteral("chkBP_HSLUG"));
    QCheckBox* bevel = check(QStringLiteral("chkBP_HBEVEL"));
    const ThumbWork work = ExcludeInsertOrSlug(insert->isChecked(), slug->isChecked());
    insert->setChecked(work.insert);
    slug->setChecked(work.slug);
    label(QStringLiteral("lblTHUMBTEXT(0)"))
        ->setText(ThumbText(work.insert, work.slug, bevel->isChecked()));

    const bool grips = check(QStringLiteral("chkBP_HGRIP"))->isChecked();
    QLabel* gripName = label(QStringLiteral("lblGRIPNAME"));
    gripName->setVisible(grips);
    if (!grips)
        text(QStringLiteral("txtBP_HGRIPN"))->clear();
    label(QStringLiteral("lblGRIPCAP"))
        ->setText(GripCaption(grips, check(QStringLiteral("chkBP_HFGRIP"))->isChecked()));
    gripName->setText(text(QStringLiteral("txtBP_HGRIPN"))->text());
    label(QStringLiteral("lblBP_HNICKN"))->setText(text(QStringLiteral("txtBP_HNICKN"))->text());

    const DropMark drop = DropMarkFor(hand(), text(QStringLiteral("txtBP_HSPANL"))->text(),
                                      text(QStringLiteral("txtBP_HSPANR"))->text());
    label(QStringLiteral("lblLDROP"))->setVisible(drop == DropMark::Left);
    label(QStringLiteral("lblRDROP"))->setVisible(drop == DropMark::Right);

    // An arrow shows only for text other than blanks: "  " in the offset field gives no arrow.
    m_offsetArrow = TrimmedLength(text(QStringLiteral("txtBP_HOFFSET"))->text()) > 0;
    m_cltArrow = TrimmedLength(text(QStringLiteral("txtBP_HCLT"))->text()) > 0;
    placeOffsetArrows();

    QLineEdit* initials = text(QStringLiteral("txtBP_HPRO"));
    const QString upper = initials->text().toUpper();
    // The text is rewritten only when upper-casing changes it.
    if (upper != initials->text())
        initials->setText(upper);
}

// lastFieldKind is the kind of control being left; check boxes only refresh the drawing. Any other
// text field not named below is treated as a measurement and rewritten in the "FRA" form with 7
// passed to ConvertMeasurement. Typing a pitch clears its partner named by PairPartner, but
// emptying a field leaves the partner alone.
void frmHAND::leaveRules(QWidget* control) {
    const QString kind = entry->lastFieldKind();
    if (kind == QLatin1String("chk")) {
        RefreshCardDisplay();
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (kind != QLatin1String("txt") || !edit)
        return;
    const QString name = control->objectName();
    if (name == QLatin1String("txtBP_HNICKN")) {
        label(QStringLiteral("lblBP_HNICKN"))->setText(edit->text());
        RefreshCardDisplay();
        return;
    }
    if (name == QLatin1String("txtBP_HGRIPN")) {
        RefreshCardDisplay();
        return;
    }
    // Kept as typed.
    if (name == QLatin1String("txtBP_HOVALA") || name == QLatin1String("txtBP_HMILL") ||
        name == QLatin1String("txtBP_HNOTE") || name == QLatin1String("txtBP_HPRO"))
        return;
    if (name == QLatin1String("txtBP_HDATE")) {
        // An unreadable date becomes today's date rather than staying as typed.
        const QDate typed = ReadCardDate(edit->text());
        edit->setText(CardDateText(typed.isValid() ? typed : Clock::current().today()));
        return;
    }
    const QString normal = ConvertMeasurement(edit->text(), QStringLiteral("FRA"), 7);
    if (normal != edit->text())
        edit->setText(normal);
    if (name == QLatin1String("txtBP_HSPANL") || name == QLatin1String("txtBP_HSPANR") ||
        name == QLatin1String("txtBP_HOFFSET") || name == QLatin1String("txtBP_HCLT"))
        RefreshCardDisplay();
    // A pitch is kept on one side only.
    const QString partner = PairPartner(name);
    if (!partner.isEmpty() && !edit->text().isEmpty())
        text(partner)->clear();
}

// ---- Conversion table ---------------------------------------------------

QString frmHAND::STRING_PADR(const QString& text, double widthTwips) const {
    // Pads in m_padFont, the font the conversion dialog shows the table in.
    return ::STRING_PADR(text, widthTwips, m_padFont);
}

// Every text field with a "txt" name is read in table order with its maximum length, and
// CardConversionEntries turns them into fraction and thousandths pairs padded to 1000 and 700
// twips. A purpose starting with 'D' shows frmCONVERT modally and returns an empty string; any
// other purpose, such as "P" when printing, returns the table text.
QString frmHAND::BuildCardConversionTable(const QString& purpose) {
    QList<std::pair<QString, int>> fields;
    for (const FieldSpec& f : kFields)
        if (f.kind == FieldKind::Text && f.name.startsWith(QLatin1String("txt")))
            fields.append({text(f.name)->text(), f.maxLength});
    const QList<ConversionEntry> entries = CardConversionEntries(fields);
    QStringList lines;
    for (const ConversionEntry& e : entries)
        lines << STRING_PADR(e.fraction, 1000) + QStringLiteral(" -   ") +
                     STRING_PADR(e.thousandths, 700);
    if (!purpose.startsWith(QLatin1Char('D')))
        return CardConversionText(lines);
    frmCONVERT& table = Screens::single<frmCONVERT>();
    table.setCardScreen(this);
    table.setLines(lines);
    table.exec();
    return {};
}

// ---- Commands -----------------------------------------------------------

void frmHAND::saveCommand(SaveMode mode) {
    // The menu is rebuilt after every save, so a card saved as new is listed and marked at once.
    if (!SaveCard(mode))
        return;
    BuildCardMenu();
    MarkCurrentCard();
    showMessage(QStringLiteral("Card #") + QString::number(cardNumber()) +
                    QStringLiteral(" Saved!"),
                QStringLiteral("Msg"));
}

// BallsExist and Failed leave the card on screen as it was. NotFound and Deleted clear the change
// mark first, so chooseCard(0) does not offer to save the card that is gone; the menu is then
// rebuilt and a new card started.
void frmHAND::deleteCommand() {
    if (isNewCard()) {
        showMessage(QStringLiteral("Cannot delete a new card!"), QStringLiteral("Msg"));
        return;
    }
    const int number = cardNumber();
    const QString title = QStringLiteral("Card #") + QString::number(number);
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this card?"), title))
        return;
    QString error;
    switch (DeleteDrillCard(bowlerId(), number, &error)) {
    case CardDeletion::BallsExist:
        showMessage(QStringLiteral("Cannot Delete Card!  Balls exist under this card which must "
                                   "be deleted first."),
                    QStringLiteral("Msg"));
        return;
    case CardDeletion::Failed:
        showMessage(QStringLiteral("The card could not be deleted.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    case CardDeletion::NotFound:
        // Gone already (another station): the screen follows the file.
        entry->setChanged(false);
        showMessage(QStringLiteral("Card Not Found"), QStringLiteral("Msg"));
        break;
    case CardDeletion::Deleted:
        entry->setChanged(false);
        showMessage(title + QStringLiteral(" Deleted!"), QStringLiteral("Msg"));
        break;
    }
    BuildCardMenu();
    chooseCard(0);
    entry->setChanged(false);
}

// Opened with code "C", the label now reads "X" and the main window's lblLASTFORM becomes "S".
// Opened with "P", it reads "Y" and lblLASTFORM becomes "X". Any other code leaves the main
// window's label unchanged.
void frmHAND::exitCommand() {
    if (CHECKSAVE() == SaveAnswer::NotSaved)
        return;
    // From the main window's bowler selection the next bowler is asked for at
    // once; from the bowler screen the main window just comes back.
    const QString code = label(QStringLiteral("lblCONTROL"))->text();
    if (QWidget* main = Screens::hub()) {
        if (code == QLatin1String("X"))
            Screens::setLabels(main, {{QStringLiteral("lblLASTFORM"), QStringLiteral("S")}});
        else if (code == QLatin1String("Y"))
            Screens::setLabels(main, {{QStringLiteral("lblLASTFORM"), QStringLiteral("X")}});
    }
    Screens::leave(this, QStringLiteral("frmMAIN"));
}

// m_handedOver makes activate reload the card when this screen is shown again. The bowler screen
// receives the bowler id and lblLASTFORM "H".
void frmHAND::personalInfoCommand() {
    const SaveAnswer answer = CHECKSAVE();
    if (answer == SaveAnswer::NotSaved)
        return;
    if (answer == SaveAnswer::SaveNew) {
        BuildCardMenu();
        MarkCurrentCard();
    }
    m_handedOver = true;
    hide();
    Screens::open(QStringLiteral("frmBOWLER"),
                  {{QStringLiteral("lblBP_PIDNUM"), QString::number(bowlerId())},
                   {QStringLiteral("lblLASTFORM"), QStringLiteral("H")}});
}

void frmHAND::ballsCommand() {
    // Read before CHECKSAVE, which may clear the change mark; a cancelled question on a new card
    // restores it.
    const bool hadEdits = entry->changed();
    const SaveAnswer answer = CHECKSAVE();
    if (answer == SaveAnswer::NotSaved)
        return;
    if (answer == SaveAnswer::SaveNew) {
        BuildCardMenu();
        MarkCurrentCard();
    }
    // Balls are stored under a card number, so a card that was never saved cannot take them.
    if (isNewCard()) {
        // The edits stay on screen, so they still count as unsaved.
        if (answer == SaveAnswer::Cancel)
            entry->setChanged(hadEdits);
        showMessage(QStringLiteral("New card must be saved first!"), QStringLiteral("Msg"));
        return;
    }
    m_handedOver = true;
    hide();
    Screens::open(QStringLiteral("frmBALL"),
                  {{QStringLiteral("lblCONTROL"), QStringLiteral("C")},
                   {QStringLiteral("lblBP_BIDNUM"), QString::number(bowlerId())},
                   {QStringLiteral("lblBP_HCARDNO"), QString::number(cardNumber())},
                   {QStringLiteral("lblBP_BHAND"), hand()}});
}

// The card must be stored because the printout is read from the file. The conversion table is
// offered only with fractions. It is built from the fields on screen and passed to
// PrintCardInformation as text, and printing goes straight out rather than to a preview.
void frmHAND::printCardCommand(CardUnits units) {
    if (isNewCard()) {
        showMessage(QStringLiteral("New card must be saved first"), QStringLiteral("Msg"));
        return;
    }
    if (RefusePrintWhileJobRuns())
        return;
    const bool thousandths = units == CardUnits::Thousandths;
    if (!askYesNo(thousandths ? QStringLiteral("Print this card in thousands?")
                              : QStringLiteral("Print this card in fractions?"),
                  QStringLiteral("Msg")))
        return;
    QString table;
    if (!thousandths &&
        askYesNo(QStringLiteral("Would you like to print a conversion table with this card?"),
                 QStringLiteral("Msg")))
        table = BuildCardConversionTable(QStringLiteral("P"));
    // The stored card is printed; the table comes from the fields on screen.
    AppState.printToPreview = false;
    AppState.printUnits = thousandths ? PrintUnits::Thousandths : PrintUnits::Fractions;
    PrintCardInformation(bowlerId(), cardNumber(), table);
}

void frmHAND::conversionTableCommand() {
    BuildCardConversionTable(QStringLiteral("DISPLAY"));
}

void frmHAND::directoryCommand() {
    OpenDirectory();
}

// ---- Activation ---------------------------------------------------------

// Shown by an opener: a hand-over from another screen.
void frmHAND::activate() {
    // "C" and "P" are one-time hand-over codes. They are rewritten at once to "X" and "Y", so a
    // later showing does not load the bowler again, and exitCommand reads the rewritten code. The
    // last number in m_cards is loaded, or a new card is started when the bowler has none. Any
    // other showing that is not a return from a hand-over returns early and leaves the change mark
    // untouched.
    QLabel* control = label(QStringLiteral("lblCONTROL"));
    const QString code = control->text();
    if (code == QLatin1String("C") || code == QLatin1String("P")) {
        control->setText(code == QLatin1String("C") ? QStringLiteral("X") : QStringLiteral("Y"));
        m_handedOver = false;
        // Another bowler: nothing of the last one's header stays, also where
        // this one has no value.
        clearStyleHeader();
        BuildCardMenu();
        if (!m_cards.isEmpty())
            LoadCard(bowlerId(), m_cards.last());
        else
            StartNewCard();
        RefreshCardDisplay();
        MarkCurrentCard();
        text(QStringLiteral("txtBP_HMFLEFT"))->setFocus(Qt::OtherFocusReason);
    } else if (m_handedOver) {
        // Back from the bowler or ball screen: read the card again.
        m_handedOver = false;
        // chooseCard runs CHECKSAVE again before reloading. A new card gives number 0, which
        // chooseCard treats as a fresh new card.
        chooseCard(cardNumber());
        RefreshCardDisplay();
    } else {
        return;
    }
    entry->setChanged(false);
}

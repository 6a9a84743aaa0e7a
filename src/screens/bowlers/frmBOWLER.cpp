/*
 * Shows the personal information of one bowler at a time, either to enter bowlers or to view and
 * edit one. The constructor builds the window from kFields and kMenus. showBowler puts a stored
 * Bowler on the fields, and bowlerOnScreen reads them back for SAVE_BOWLER. Each command that
 * moves away from the bowler on screen first calls saveBeforeLeaving (CHECKSAVE, then SAVE_BOWLER)
 * and stops when a save the user asked for fails. When lblLASTFORM is "H" the screen is in
 * view/edit mode: Next, Previous, New, Select and Delete are disabled and Exit returns to frmHAND
 * rather than frmMAIN. m_asLoaded keeps the row as it was read, so a save can detect a change
 * stored elsewhere in the meantime.
 */
#include "screens/bowlers/frmBOWLER.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"
#include "data/RecordServices.h"
#include "lookup/BowlerCommands.h"
#include "lookup/frmDIRECT.h"
#include "lookup/frmSELECT.h"
#include "records/BowlerOrder.h"
#include "screens/ScreenParts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Digit masks with a blank for each position not yet typed.
const QString kDateMask = QStringLiteral("00/00/0000; ");
const QString kZipMask = QStringLiteral("00000-0000; ");
const QString kPhoneMask = QStringLiteral("(000) 000-0000; ");
// Room for a stored value shown without its mask: a phone fills its column,
// a free-text date is cut to its column when saved (or reported).
constexpr int kPhoneColumn = 14;
// A free-text zip takes no more than its column keeps, so what is shown is
// what is stored.
constexpr int kZipColumn = 10;
// This is the largest length a QLineEdit accepts, so a date of birth shown without its mask is
// never cut on screen.
constexpr int kFreeText = 32767;

// These suffixes are appended to AppState.appTitle by activate. The first is used on the entry
// path, the second when the screen is opened from the card screen ("H").
const QString kEnterPurpose = QStringLiteral(" - Enter Bowler's Personal Information");
const QString kViewEditPurpose = QStringLiteral(" - View/Edit Bowler's Personal Information");

const FieldStyle kCaption = fieldstyle::caption(entrycolour::navy);
const FieldStyle kHeading{.face = "MS Sans Serif",
                          .pointSize = 12,
                          .bold = true,
                          .background = entrycolour::navy,
                          .text = entrycolour::white,
                          .transparent = true};
const FieldStyle kValue{.face = "MS Sans Serif",
                        .pointSize = 9.75,
                        .bold = true,
                        .background = entrycolour::navy,
                        .text = entrycolour::yellow};
const FieldStyle kField = fieldstyle::recordField();
const FieldStyle kPick{.face = "MS Sans Serif",
                       .pointSize = 8.25,
                       .bold = true,
                       .background = entrycolour::navy,
                       .text = entrycolour::yellow};
const FieldStyle kChoice{.face = "MS Sans Serif",
                         .pointSize = 8.25,
                         .bold = true,
                         .background = entrycolour::navy,
                         .text = entrycolour::white};
const FieldStyle kButton = fieldstyle::font(8.25, true);
// Used by the constructor for the text of disabled command buttons.
const QColor kDisabledText{128, 128, 128};

// kNoChange keeps the Enter, Leave and Key roles but none of the other roles in AllRoles. The
// command buttons use it as well as the date of birth.
constexpr EntryConventions::Roles kAll = EntryConventions::AllRoles;
// The date of birth sets the changed flag itself, when left with another text.
constexpr EntryConventions::Roles kNoChange =
    EntryConventions::EnterRole | EntryConventions::LeaveRole | EntryConventions::KeyRole;

// Design of the window, in twips of the area below the menu bar.
const FieldSpec kFields[] = {
    {.name = "Shape1", .kind = FieldKind::Shape, .rect = {60, 60, 9480, 5700}},
    {.name = "Line1", .kind = FieldKind::Line, .rect = {7650, 60, 0, 5070}},
    {.name = "Line2", .kind = FieldKind::Line, .rect = {60, 5130, 7590, 0}},
    {.name = "Label1",
     .rect = {2070, 180, 4500, 375},
     .text = "Bowler's Personal Information",
     .style = kHeading},

    {.name = "Label2", .rect = {360, 660, 1215, 240}, .text = "Bowler Id#", .style = kCaption},
    {.name = "lblBP_PIDNUM", .rect = {360, 900, 1215, 315}, .text = "*New*", .style = kValue},
    {.name = "Label3", .rect = {3900, 660, 1335, 240}, .text = "Date Entered", .style = kCaption},
    {.name = "txtBP_PDATE",
     .kind = FieldKind::Text,
     .rect = {3900, 900, 1335, 315},
     .tab = 27,
     .roles = kAll,
     .style = kField},

    {.name = "Label4", .rect = {360, 1290, 2115, 240}, .text = "Last Name", .style = kCaption},
    {.name = "txtBP_PLNAME",
     .kind = FieldKind::Text,
     .rect = {360, 1530, 2115, 315},
     .prompt = "Enter Bowler's last name",
     .maxLength = 20,
     .tab = 1,
     .roles = kAll,
     .style = kField},
    {.name = "Label5", .rect = {2610, 1290, 1935, 240}, .text = "First Name", .style = kCaption},
    {.name = "txtBP_PFNAME",
     .kind = FieldKind::Text,
     .rect = {2610, 1530, 1935, 315},
     .prompt = "Enter Bowler's first name",
     .maxLength = 15,
     .tab = 2,
     .roles = kAll,
     .style = kField},
    {.name = "Label6", .rect = {4770, 1290, 1275, 240}, .text = "DOB", .style = kCaption},
    {.name = "txtBP_PDOB",
     .kind = FieldKind::Masked,
     .rect = {4770, 1530, 1275, 315},
     .prompt = "Enter Bowler's date of birth",
     .mask = kDateMask,
     .tab = 3,
     .roles = kNoChange,
     .style = kField},
    {.name = "Label7", .rect = {6300, 1290, 615, 240}, .text = "Age", .style = kCaption},
    {.name = "lblBP_PAGE", .rect = {6300, 1530, 615, 315}, .text = "0", .style = kValue},

    {.name = "Label8", .rect = {360, 1920, 3615, 240}, .text = "Address", .style = kCaption},
    {.name = "txtBP_PADDR1",
     .kind = FieldKind::Text,
     .rect = {360, 2160, 3615, 315},
     .prompt = "Enter Bowler's address",
     .maxLength = 30,
     .tab = 4,
     .roles = kAll,
     .style = kField},
    {.name = "txtBP_PADDR2",
     .kind = FieldKind::Text,
     .rect = {360, 2460, 3615, 315},
     .prompt = "Enter Bowler's address",
     .maxLength = 30,
     .tab = 5,
     .roles = kAll,
     .style = kField},
    {.name = "Label9", .rect = {360, 2820, 2340, 240}, .text = "City", .style = kCaption},
    {.name = "txtBP_PCITY",
     .kind = FieldKind::Text,
     .rect = {360, 3060, 2340, 315},
     .prompt = "Enter city bowler lives In",
     .maxLength = 25,
     .tab = 6,
     .roles = kAll,
     .style = kField},
    {.name = "Label10", .rect = {2880, 2820, 615, 240}, .text = "State", .style = kCaption},
    {.name = "txtBP_PSTATE",
     .kind = FieldKind::Text,
     .rect = {2880, 3060, 555, 315},
     .prompt = "Enter state bowler lives in",
     .maxLength = 2,
     .tab = 7,
     .roles = kAll,
     .style = kField},
    {.name = "Label11", .rect = {3690, 2820, 1335, 240}, .text = "Zip", .style = kCaption},
    {.name = "txtBP_PZCODE",
     .kind = FieldKind::Masked,
     .rect = {3690, 3060, 1335, 315},
     .prompt = "Enter zip code",
     .mask = kZipMask,
     .tab = 8,
     .roles = kAll,
     .style = kField},

    {.name = "Label12", .rect = {360, 3450, 1650, 240}, .text = "Home Phone", .style = kCaption},
    {.name = "txtBP_PTNUM1",
     .kind = FieldKind::Masked,
     .rect = {360, 3690, 1650, 315},
     .prompt = "Enter telephone number",
     .mask = kPhoneMask,
     .tab = 9,
     .roles = kAll,
     .style = kField},
    {.name = "Label13", .rect = {2160, 3450, 1650, 240}, .text = "Work Phone", .style = kCaption},
    {.name = "txtBP_PTNUM2",
     .kind = FieldKind::Masked,
     .rect = {2160, 3690, 1650, 315},
     .prompt = "Enter work number",
     .mask = kPhoneMask,
     .tab = 10,
     .roles = kAll,
     .style = kField},
    {.name = "Label14",
     .rect = {3870, 3450, 3615, 240},
     .text = "Email Address",
     .style = kCaption},
    {.name = "txtBP_PEMAILNO",
     .kind = FieldKind::Text,
     .rect = {3870, 3690, 3615, 315},
     .prompt = "Enter email address",
     .maxLength = 40,
     .tab = 11,
     .roles = kAll,
     .style = kField},

    {.name = "Label15", .rect = {360, 4190, 945, 240}, .text = "Average:", .style = kCaption},
    {.name = "txtBP_CAVERG",
     .kind = FieldKind::Text,
     .rect = {1350, 4160, 555, 315},
     .prompt = "Enter Bowler's average",
     .maxLength = 3,
     .tab = 12,
     .roles = kAll,
     .style = kField},
    {.name = "optBP_CHAND(0)",
     .kind = FieldKind::Option,
     .rect = {2700, 4100, 1935, 255},
     .text = "Right Handed",
     .prompt = "Select this option if bowler is right handed",
     .tab = 13,
     .roles = kAll,
     .style = kChoice},
    {.name = "optBP_CHAND(1)",
     .kind = FieldKind::Option,
     .rect = {2700, 4350, 1935, 255},
     .text = "Left Handed",
     .prompt = "Select this option if bowler is left handed",
     .tab = 14,
     .roles = kAll,
     .style = kChoice},
    {.name = "chkBP_PMAILLIST",
     .kind = FieldKind::Check,
     .rect = {5040, 4140, 2760, 315},
     .text = "Include bowler on mailing list",
     .prompt = "Check to include bowler on email list",
     .tab = 15,
     .roles = kAll,
     .style = kChoice},
    {.name = "Label16", .rect = {360, 4710, 585, 240}, .text = "Note:", .style = kCaption},
    {.name = "txtBP_PNOTE",
     .kind = FieldKind::Text,
     .rect = {990, 4680, 6495, 315},
     .prompt = "Enter any additional notes for this bowler",
     .maxLength = 60,
     .tab = 16,
     .roles = kAll,
     .style = kField},

    {.name = "Label17", .rect = {7830, 480, 1575, 240}, .text = "Type of Grip", .style = kCaption},
    {.name = "cboBP_CGRIPTY",
     .kind = FieldKind::Combo,
     .rect = {7830, 720, 1575, 315},
     .prompt = "Select type of grip that bowler uses",
     .tab = 17,
     .roles = kAll,
     .style = kPick},
    {.name = "Label18", .rect = {7830, 1470, 1575, 240}, .text = "Bowler Style", .style = kCaption},
    {.name = "cboBP_CSTYLE",
     .kind = FieldKind::Combo,
     .rect = {7830, 1710, 1575, 315},
     .prompt = "Select bowler's style",
     .tab = 18,
     .roles = kAll,
     .style = kPick},
    {.name = "Label19", .rect = {7830, 2460, 1575, 240}, .text = "Ball Roll", .style = kCaption},
    {.name = "cboBP_CROLL",
     .kind = FieldKind::Combo,
     .rect = {7830, 2700, 1575, 315},
     .prompt = "Select type of ball roll",
     .tab = 19,
     .roles = kAll,
     .style = kPick},
    {.name = "Label20", .rect = {7830, 3450, 1575, 240}, .text = "Bowler Speed", .style = kCaption},
    {.name = "cboBP_CSPEED",
     .kind = FieldKind::Combo,
     .rect = {7830, 3690, 1575, 315},
     .prompt = "Select bowler's ball speed",
     .tab = 20,
     .roles = kAll,
     .style = kPick},
    {.name = "Label21", .rect = {7830, 4440, 1575, 240}, .text = "Ball Weight", .style = kCaption},
    {.name = "cboBP_CWEIGHT",
     .kind = FieldKind::Combo,
     .rect = {7830, 4680, 1575, 315},
     .prompt = "Weight of ball that bowler uses",
     .tab = 21,
     .roles = kAll,
     .style = kPick},

    {.name = "cmdNEXT",
     .kind = FieldKind::Button,
     .rect = {360, 5280, 1215, 375},
     .text = "&Next",
     .prompt = "Advance to next record on file",
     .tab = 22,
     .roles = kNoChange,
     .style = kButton},
    {.name = "cmdPREVIOUS",
     .kind = FieldKind::Button,
     .rect = {1800, 5275, 1215, 375},
     .text = "&Previous",
     .prompt = "Advance to previous record on file",
     .tab = 23,
     .roles = kNoChange,
     .style = kButton},
    {.name = "cmdNEW",
     .kind = FieldKind::Button,
     .rect = {3240, 5275, 1215, 375},
     .text = "N&ew",
     .prompt = "Enter a new bowler",
     .tab = 24,
     .roles = kNoChange,
     .style = kButton},
    {.name = "cmdSELECT",
     .kind = FieldKind::Button,
     .rect = {4680, 5275, 1215, 375},
     .text = "&Select",
     .prompt = "Select bowler",
     .tab = 25,
     .roles = kNoChange,
     .style = kButton},
    {.name = "cmdDELETE",
     .kind = FieldKind::Button,
     .rect = {6135, 5275, 1215, 375},
     .text = "&Delete",
     .prompt = "Delete current bowler",
     .tab = 26,
     .roles = kNoChange,
     .style = kButton},

    {.name = "lblLASTFORM", .kind = FieldKind::Hidden, .text = "M"},
};

// Pick lists: items in order; the default text is the first item except for
// the ball weight.
struct PickList {
    // The objectName of the combo box. FillPickLists looks the box up by this name, so it must
    // match a name in kFields.
    const char* name;
    QStringList items;
    // The text shown after the list is filled. It need not be the first item.
    const char* defaultText;
};
// The ball weight defaults to "16", its last item. Every other list defaults to its first item.
const PickList kPickLists[] = {
    {"cboBP_CGRIPTY", {"Convent.", "Fing. Tip", "Semi Tip", "Collier", "Modified"}, "Convent."},
    {"cboBP_CSTYLE",
     {"Straight", "Stroker", "Cranker", "Backup", "Down & In", "Tweener"},
     "Straight"},
    {"cboBP_CROLL",
     {"Spinner", "Low 3/4", "3/4 Roll", "High 3/4", "Full Rlr", "Inverted", "Ovr. Thumb"},
     "Spinner"},
    {"cboBP_CSPEED", {"Slow", "Slow/Med", "Medium", "Med/Fast", "Fast"}, "Slow"},
    {"cboBP_CWEIGHT", {"8", "9", "10", "11", "12", "13", "14", "15", "16"}, "16"},
};

// Only spaces are removed, and only from the end, so leading blanks and mask literals stay. For
// example, "(123) 456-    " becomes "(123) 456-".
QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// Mask literals such as "/", "(" and "-" and blank positions are not letters or digits. An
// untouched masked field therefore counts as not typed.
bool anyTyped(const QString& text) {
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

// What a field holds for storing: a masked field its text with the mask's
// characters in place (blanks left for positions not typed), or nothing when
// no position was typed at all.
QString storedText(const QLineEdit* edit) {
    // An unmasked field is stored exactly as typed. This covers a zip code when MULTIPLE_ZIPCODES
    // is "Y" and a stored value that putStored showed without its mask.
    if (edit->inputMask().isEmpty())
        return edit->text();
    if (!anyTyped(edit->text()))
        return QStringLiteral("");
    // displayText keeps the literals and a blank for each untyped position, so the typed digits
    // stay in their places; only the trailing blanks are then cut.
    return rightTrimmed(edit->displayText());
}

// The mask is removed before clearing, so clear() empties the field completely rather than leaving
// the old mask's literals. With no mask the free text is limited to unmaskedLength; with a mask
// the mask's own length applies.
void resetMask(QLineEdit* edit, const QString& mask, int unmaskedLength) {
    edit->setInputMask(QString());
    edit->clear();
    if (mask.isEmpty())
        edit->setMaxLength(unmaskedLength);
    else
        edit->setInputMask(mask);
}

// A stored value goes into its masked field only when the mask keeps it as it
// is; otherwise the field shows it without the mask, so that nothing another
// station stored is lost or altered by the next save.
void putStored(QLineEdit* edit, const QString& stored, int unmaskedLength) {
    // A blank or all-space stored value leaves the field as clearFields left it: empty, with its
    // mask.
    if (trimSpaces(stored).isEmpty())
        return;
    if (!edit->inputMask().isEmpty()) {
        // This is a trial: the text is set under the mask and what the mask displays is compared
        // with the stored text, ignoring trailing spaces. When the mask would move or drop any
        // character, the mask is removed and the value is set again as stored, limited to
        // unmaskedLength.
        edit->setText(stored);
        if (rightTrimmed(edit->displayText()) == rightTrimmed(stored))
            return;
        resetMask(edit, QString(), unmaskedLength);
    }
    edit->setText(stored);
}

// A pick list's text with its list position: Up and Down go on from the
// value shown. A text that is no item leaves no item current.
void showPickText(QComboBox* combo, const QString& text) {
    // findText gives -1 for a text that is not an item, so no item becomes current. setEditText
    // still shows the text in the editable box. Moving the cursor to 0 shows the text from its
    // start.
    combo->setCurrentIndex(combo->findText(text));
    combo->setEditText(text);
    combo->lineEdit()->setCursorPosition(0);
}

// The age shown for a date of birth; none for a date still to come.
std::optional<QString> ageText(const QDate& dob) {
    // Callers show "0" when no age is returned.
    if (dob > Clock::current().today())
        return std::nullopt;
    return QString::number(AgeInYears(dob));
}

const MenuSpec kMenus[] = {
    menuRow("mnuMSAVE", "&Save         "),
    itemRow("mnuMSAVE", "mnuSAVE", "&Save Bowler", QKeySequence(Qt::CTRL | Qt::Key_S)),
    // Printing needs the print call; the directory is for entering bowlers.
    menuRow("mnuMPRINT", "&Print         ", {}, MenuRule::Screen),
    itemRow("mnuMPRINT", "mnuPRINT", "&Print Bowler Information",
            QKeySequence(Qt::CTRL | Qt::Key_P), MenuRule::Screen),
    menuRow("mnuMOPTIONS", "&Options         ", {}, MenuRule::Screen),
    itemRow("mnuMOPTIONS", "mnuDIRECTORY", "&Directory", QKeySequence(Qt::Key_F2),
            MenuRule::Screen),
};
} // namespace

// The order matters. The fields exist before the pointers are fetched. Filters are installed on
// every QLineEdit once they all exist. Column limits apply after the window is finished. The
// changed flag is cleared last, because filling the pick lists and clearing the fields come before
// it.
frmBOWLER::frmBOWLER() : RecordScreen(QStringLiteral("frmBOWLER"), QStringLiteral("BPBOWLER")) {
    buildMenus(kMenus);
    own({
        {"mnuSAVE", [this] { saveCommand(); }},
        {"mnuPRINT", [this] { printCommand(); }},
        {"mnuDIRECTORY", [this] { directoryCommand(); }},
        {"mnuEXIT", [this] { exitCommand(); }},
    });
    // buildFields creates each kFields entry on the canvas, tied to the entry conventions. The get
    // calls below look the widgets up by the names in kFields.
    m_fields = buildFields(canvas(), kFields, entry);
    const FormFields& f = m_fields;
    lblBP_PIDNUM = f.get<QLabel>("lblBP_PIDNUM");
    lblBP_PAGE = f.get<QLabel>("lblBP_PAGE");
    lblLASTFORM = f.get<QLabel>("lblLASTFORM");
    txtBP_PDATE = f.get<QLineEdit>("txtBP_PDATE");
    txtBP_PLNAME = f.get<QLineEdit>("txtBP_PLNAME");
    txtBP_PFNAME = f.get<QLineEdit>("txtBP_PFNAME");
    txtBP_PDOB = f.get<QLineEdit>("txtBP_PDOB");
    txtBP_PADDR1 = f.get<QLineEdit>("txtBP_PADDR1");
    txtBP_PADDR2 = f.get<QLineEdit>("txtBP_PADDR2");
    txtBP_PCITY = f.get<QLineEdit>("txtBP_PCITY");
    txtBP_PSTATE = f.get<QLineEdit>("txtBP_PSTATE");
    txtBP_PZCODE = f.get<QLineEdit>("txtBP_PZCODE");
    txtBP_PTNUM1 = f.get<QLineEdit>("txtBP_PTNUM1");
    txtBP_PTNUM2 = f.get<QLineEdit>("txtBP_PTNUM2");
    txtBP_PEMAILNO = f.get<QLineEdit>("txtBP_PEMAILNO");
    txtBP_CAVERG = f.get<QLineEdit>("txtBP_CAVERG");
    txtBP_PNOTE = f.get<QLineEdit>("txtBP_PNOTE");
    // The two entries of the option array become the right-hand and left-hand buttons. clearFields
    // checks the right one, and a stored hand other than "R" checks the left one.
    optRight = f.get<QRadioButton>("optBP_CHAND(0)");
    optLeft = f.get<QRadioButton>("optBP_CHAND(1)");
    chkBP_PMAILLIST = f.get<QCheckBox>("chkBP_PMAILLIST");
    cboBP_CGRIPTY = f.get<QComboBox>("cboBP_CGRIPTY");
    cboBP_CSTYLE = f.get<QComboBox>("cboBP_CSTYLE");
    cboBP_CROLL = f.get<QComboBox>("cboBP_CROLL");
    cboBP_CSPEED = f.get<QComboBox>("cboBP_CSPEED");
    cboBP_CWEIGHT = f.get<QComboBox>("cboBP_CWEIGHT");
    cmdNEXT = f.get<QPushButton>("cmdNEXT");
    cmdPREVIOUS = f.get<QPushButton>("cmdPREVIOUS");
    cmdNEW = f.get<QPushButton>("cmdNEW");
    cmdSELECT = f.get<QPushButton>("cmdSELECT");
    cmdDELETE = f.get<QPushButton>("cmdDELETE");

    auto* frame = f.get<ShapeWidget>("Shape1");
    // An empty QColor is used as the fill, with a white border. Mouse events pass through the
    // frame to the fields drawn inside it.
    frame->fillColour = QColor();
    frame->borderColour = entrycolour::white;
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (const char* line : {"Line1", "Line2"})
        f.get<LineWidget>(QString::fromLatin1(line))->colour = entrycolour::white;
    for (QComboBox* c : {cboBP_CGRIPTY, cboBP_CSTYLE, cboBP_CROLL, cboBP_CSPEED, cboBP_CWEIGHT}) {
        // A typed value is kept as typed: never completed, never added to the list.
        c->setInsertPolicy(QComboBox::NoInsert);
        // Clearing the completer keeps a partly typed value from being completed to a list item.
        c->setCompleter(nullptr);
    }
    // Down to the window's bottom edge in every screen mode.
    lblSTATUS = addPromptLine(canvas(), 5880, 660);
    // The entry conventions are given this line as their prompt line.
    entry->promptLine = lblSTATUS;
    entry->addTabButton(QStringLiteral("TAB"), -2000, 0);
    // The date of birth does not mark the bowler changed through its roles. Its display text on
    // entry is kept so normaliseField can tell on leaving whether it was edited.
    entry->onEnter = [this](QWidget* w) {
        if (w == txtBP_PDOB)
            m_dobAtFocus = txtBP_PDOB->displayText();
    };
    // Each field left gets upper-cased, or its date reworked, by normaliseField.
    entry->onLeave = [this](QWidget* w) { normaliseField(w); };
    entry->exitCommand = [this] { exitCommand(); };
    // The bool returned by saveBeforeLeaving is dropped in this hook.
    entry->checkSave = [this] { saveBeforeLeaving(); };
    connect(cmdNEXT, &QPushButton::clicked, this, &frmBOWLER::nextCommand);
    connect(cmdPREVIOUS, &QPushButton::clicked, this, &frmBOWLER::previousCommand);
    connect(cmdNEW, &QPushButton::clicked, this, &frmBOWLER::newCommand);
    connect(cmdSELECT, &QPushButton::clicked, this, &frmBOWLER::selectCommand);
    connect(cmdDELETE, &QPushButton::clicked, this, &frmBOWLER::deleteCommand);
    // The two hand buttons stand one above the other: Left, Right and Space
    // switch between them (Up and Down move between fields).
    optRight->installEventFilter(this);
    optLeft->installEventFilter(this);
    // The menu keys win over a text field's own use of them (Ctrl+X, Ctrl+A).
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    // beep is a replaceable member. normaliseField only calls it when it is set.
    beep = [] { QApplication::beep(); };

    // Starts with the entry title; activate sets the title again on every showing.
    finishWindow(kEnterPurpose);
    // The navy background is the work area's; the menu bar keeps the desktop's.
    setPalette(QPalette());
    setAutoFillBackground(false);
    for (QPushButton* b : {cmdNEXT, cmdPREVIOUS, cmdNEW, cmdSELECT, cmdDELETE}) {
        // An unavailable command looks unavailable.
        QPalette p = b->palette();
        // Only the disabled text colour changes; the rest of each button's palette is kept.
        p.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
        b->setPalette(p);
    }

    // Typing and pasting stop at what each column stores.
    keepFieldsToColumns(canvas(), QStringLiteral("BPBOWLER"));
    // Filling first and clearing after leaves every pick box blank on a fresh screen. newCommand
    // uses the opposite order, so a new bowler shows the default picks.
    FillPickLists();
    clearFields();
    entry->setChanged(false);
}

// An empty function leaves the print items unavailable. Refreshing the menus lets itemAvailable
// re-read whether a call is set.
void frmBOWLER::setPrintCall(std::function<void(int32_t)> print) {
    m_printPersonalInformation = std::move(print);
    refreshMenus();
}

// The print items depend only on a print call being set, in both modes. Every other item asked
// about is unavailable in view/edit mode.
bool frmBOWLER::itemAvailable(const QString& itemName) const {
    if (itemName == QLatin1String("mnuMPRINT") || itemName == QLatin1String("mnuPRINT"))
        return static_cast<bool>(m_printPersonalInformation);
    return !m_viewEditMode;
}

// The same mode rule that itemAvailable gives the menus is applied to the five command buttons.
void frmBOWLER::refreshCommands() {
    refreshMenus();
    for (QPushButton* b : {cmdNEXT, cmdPREVIOUS, cmdNEW, cmdSELECT, cmdDELETE})
        b->setEnabled(!m_viewEditMode);
}

bool frmBOWLER::isNewBowler() const {
    // The comparison ignores case, so kNewBowlerText in any case means a bowler not yet stored.
    return lblBP_PIDNUM->text().toUpper() == QString::fromLatin1(kNewBowlerText).toUpper();
}

QString frmBOWLER::callerScreen() const {
    // Any value other than "H", including the "M" set in kFields, leads back to frmMAIN.
    return lblLASTFORM->text() == QLatin1String("H") ? QStringLiteral("frmHAND")
                                                     : QStringLiteral("frmMAIN");
}

void frmBOWLER::activate() {
    // The setting is read again on every activation. With "Y" the zip mask is removed and the free
    // text is limited to the zip column. Any other value lets the next clearFields restore the
    // mask.
    m_zipSetting =
        ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                    QStringLiteral("MULTIPLE_ZIPCODES"));
    if (m_zipSetting == QLatin1String("Y"))
        resetMask(txtBP_PZCODE, QString(), kZipColumn);
    // In view/edit mode the pick lists are refilled before the bowler is loaded over them. In
    // entry mode the changed flag is cleared first.
    m_viewEditMode = lblLASTFORM->text() == QLatin1String("H");
    if (m_viewEditMode) {
        FillPickLists();
        setWindowTitle(AppState.appTitle + kViewEditPurpose);
    } else {
        setWindowTitle(AppState.appTitle + kEnterPurpose);
        entry->setChanged(false);
    }
    refreshCommands();

    // Clearing the flag before newCommand keeps its saveBeforeLeaving from asking anything.
    // Clearing it after leaves the new bowler unchanged.
    if (isNewBowler()) {
        // Whatever was left unsaved in an earlier visit was asked about then.
        entry->setChanged(false);
        newCommand();
        entry->setChanged(false);
    } else {
        bool isNumber = false;
        // An identifier that is not a number is treated as a failed load, without reading
        // anything.
        const int32_t id = lblBP_PIDNUM->text().toInt(&isNumber);
        const BowlerLoad load = isNumber ? LoadBowler(id) : BowlerLoad::Failed;
        if (load != BowlerLoad::Found) {
            // Nothing of another bowler may pass for this one: back to the
            // screen that opened this one, as Exit does.
            if (load == BowlerLoad::NotFound)
                showMessage(QStringLiteral("Bowler Not Found"), QStringLiteral("Msg"));
            else
                showMessage(QStringLiteral("Problem with the filename!"), QString(),
                            PromptIcon::Critical);
            entry->setChanged(false);
            // Returning here skips the focus below, because the screen has been left.
            Screens::leave(this, callerScreen());
            return;
        }
    }
    txtBP_PLNAME->setFocus();
}

// Each list is emptied before its items are added, so refilling never doubles them. The default
// text is then shown through showPickText.
void frmBOWLER::FillPickLists() {
    for (const PickList& p : kPickLists) {
        auto* combo = findChild<QComboBox*>(QString::fromLatin1(p.name));
        combo->clear();
        combo->addItems(p.items);
        showPickText(combo, QString::fromLatin1(p.defaultText));
    }
}

// The masks are restored on every clear, because putStored may have removed one for the previous
// bowler. The zip follows m_zipSetting. The identifier label and m_asLoaded are left untouched.
void frmBOWLER::clearFields() {
    for (QLineEdit* e : {txtBP_PLNAME, txtBP_PFNAME, txtBP_PADDR1, txtBP_PADDR2, txtBP_PCITY,
                         txtBP_PSTATE, txtBP_PEMAILNO, txtBP_PNOTE, txtBP_PDATE})
        e->clear();
    resetMask(txtBP_PDOB, kDateMask, kFreeText);
    resetMask(txtBP_PZCODE, m_zipSetting == QLatin1String("Y") ? QString() : kZipMask, kZipColumn);
    resetMask(txtBP_PTNUM1, kPhoneMask, kPhoneColumn);
    resetMask(txtBP_PTNUM2, kPhoneMask, kPhoneColumn);
    chkBP_PMAILLIST->setChecked(false);
    optRight->setChecked(true);
    txtBP_CAVERG->setText(QStringLiteral("0"));
    lblBP_PAGE->setText(QStringLiteral("0"));
    // A column without a value shows as empty, never as the previous bowler's.
    for (QComboBox* c : {cboBP_CGRIPTY, cboBP_CSTYLE, cboBP_CROLL, cboBP_CSPEED, cboBP_CWEIGHT})
        c->setEditText(QString());
}

void frmBOWLER::showBowler(const Bowler& b) {
    // Clearing first brings back any mask removed for an earlier bowler before putStored tries the
    // new value under it.
    clearFields();
    lblBP_PIDNUM->setText(QString::number(b.id));
    txtBP_PDATE->setText(b.dateEntered);
    txtBP_PLNAME->setText(b.lastName);
    txtBP_PFNAME->setText(b.firstName);
    txtBP_PADDR1->setText(b.address1);
    txtBP_PADDR2->setText(b.address2);
    txtBP_PCITY->setText(b.city);
    txtBP_PSTATE->setText(b.state);
    putStored(txtBP_PZCODE, b.zip, kZipColumn);
    putStored(txtBP_PTNUM1, b.homePhone, kPhoneColumn);
    putStored(txtBP_PTNUM2, b.workPhone, kPhoneColumn);
    putStored(txtBP_PDOB, b.dateOfBirth, kFreeText);
    // The age is shown only for a date of birth that ReadScreenDate can read. A future date shows
    // "0", and an unreadable one keeps the "0" set by clearFields.
    if (const std::optional<QDate> dob = ReadScreenDate(b.dateOfBirth))
        lblBP_PAGE->setText(ageText(*dob).value_or(QStringLiteral("0")));
    txtBP_PNOTE->setText(b.note);
    txtBP_PEMAILNO->setText(b.email);
    chkBP_PMAILLIST->setChecked(b.mailingList);
    txtBP_CAVERG->setText(b.average);
    showPickText(cboBP_CROLL, b.roll);
    showPickText(cboBP_CSTYLE, b.style);
    showPickText(cboBP_CSPEED, b.speed);
    showPickText(cboBP_CGRIPTY, b.gripType);
    showPickText(cboBP_CWEIGHT, b.weight);
    (b.hand == QLatin1String("R") ? optRight : optLeft)->setChecked(true);
    // Every field shows its text from the start, as a long name is read.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setCursorPosition(0);
    // Keeping the shown date of birth means leaving that field without editing it neither beeps
    // nor marks the bowler changed.
    m_dobAtFocus = txtBP_PDOB->displayText();
    // The row as read is kept so SAVE_BOWLER can detect a change made elsewhere since.
    m_asLoaded = b.stored;
    // Cleared last, because setting the fields above may have marked the bowler changed.
    entry->setChanged(false);
}

Bowler frmBOWLER::bowlerOnScreen() const {
    Bowler b;
    // A new bowler's label text does not parse, so toInt gives 0 here. SAVE_BOWLER parses the
    // identifier again for a stored bowler.
    b.id = lblBP_PIDNUM->text().toInt();
    b.dateEntered = txtBP_PDATE->text();
    b.lastName = txtBP_PLNAME->text();
    b.firstName = txtBP_PFNAME->text();
    b.address1 = txtBP_PADDR1->text();
    b.address2 = txtBP_PADDR2->text();
    b.city = txtBP_PCITY->text();
    b.state = txtBP_PSTATE->text();
    // Cut to ten characters, the same size as kZipColumn.
    b.zip = storedText(txtBP_PZCODE).left(10);
    b.homePhone = storedText(txtBP_PTNUM1);
    b.workPhone = storedText(txtBP_PTNUM2);
    b.dateOfBirth = storedText(txtBP_PDOB);
    b.note = txtBP_PNOTE->text();
    b.email = txtBP_PEMAILNO->text();
    b.mailingList = chkBP_PMAILLIST->isChecked();
    b.average = txtBP_CAVERG->text();
    // An editable combo's currentText is its edit text, so a value typed outside the list is
    // stored as typed.
    b.roll = cboBP_CROLL->currentText();
    b.style = cboBP_CSTYLE->currentText();
    b.speed = cboBP_CSPEED->currentText();
    b.gripType = cboBP_CGRIPTY->currentText();
    b.weight = cboBP_CWEIGHT->currentText();
    b.hand = optRight->isChecked() ? QStringLiteral("R") : QStringLiteral("L");
    return b;
}

// Only line edits whose kind is "txt" are handled. The others, such as the phones and the zip
// code, are left as they are.
void frmBOWLER::normaliseField(QWidget* field) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit || fieldKind(edit->objectName()) != QLatin1String("txt"))
        return;
    // Masked fields hold digits only, so only free text is upper-cased.
    if (edit != txtBP_PEMAILNO && edit != txtBP_PNOTE && edit->inputMask().isEmpty()) {
        // Names go through NameKey and other free text is upper-cased. An unmasked date of birth
        // counts as free text here.
        const QString upper = edit == txtBP_PLNAME || edit == txtBP_PFNAME ? NameKey(edit->text())
                                                                           : edit->text().toUpper();
        if (upper != edit->text())
            edit->setText(upper);
    }
    // The age is updated whenever the date can be read. The beep comes for a future date or for
    // any edit. Only an edit marks the bowler changed, and the new text becomes the reference for
    // the next leave.
    if (edit == txtBP_PDOB) {
        bool warn = false;
        if (const std::optional<QDate> dob = ReadScreenDate(edit->displayText())) {
            // A date still to come is no birthday: no age, and a beep.
            const std::optional<QString> age = ageText(*dob);
            lblBP_PAGE->setText(age.value_or(QStringLiteral("0")));
            warn = !age;
        }
        if (edit->displayText() != m_dobAtFocus) {
            m_dobAtFocus = edit->displayText();
            warn = true;
            entry->markChanged();
        }
        if (warn && beep)
            beep();
    } else if (edit == txtBP_PDATE) {
        // A readable date is rewritten in the screen's date form. An unreadable or empty one is
        // replaced by today's short date.
        const std::optional<QDate> date = ReadScreenDate(edit->text());
        const QString shown =
            date ? ScreenDateText(*date) : ShortDateText(Clock::current().today());
        if (shown != edit->text())
            edit->setText(shown);
    }
}

// The screen changes only on Found. On NotFound or Failed the bowler on screen and its edits stay.
BowlerLoad frmBOWLER::LoadBowler(int32_t id, QString* error) {
    Bowler b;
    const BowlerLoad result = ::LoadBowler(id, &b, error);
    if (result == BowlerLoad::Found)
        showBowler(b);
    return result;
}

// Returns the code of the outcome. The blank-name check comes first, and its code is returned
// before anything else runs. A stored bowler whose label does not parse gives NoId. The guard
// carries m_asLoaded for a stored bowler only, so a new one is never checked against an earlier
// row.
QString frmBOWLER::SAVE_BOWLER() {
    const QString blank = BlankNameCheck(txtBP_PLNAME->text(), txtBP_PFNAME->text());
    if (!blank.isEmpty())
        return blank;
    // The field still holding focus gets its upper-casing or date form first.
    if (QWidget* last = entry->lastField())
        normaliseField(last);
    const bool isNew = isNewBowler();
    Bowler b = bowlerOnScreen();
    if (!isNew) {
        bool isNumber = false;
        b.id = lblBP_PIDNUM->text().toInt(&isNumber);
        if (!isNumber)
            return bowlersave::NoId;
    }
    SaveGuard guard;
    if (!isNew)
        guard.asLoaded = m_asLoaded;
    // When the stored row differs from m_asLoaded, the user is asked what to do. Overwrite retries
    // with the guard set. LoadTheirs reloads the stored bowler. Cancel keeps the edits. Both of
    // the last two return the ChangedElsewhere code.
    BowlerSaveResult r = SaveBowler(b, isNew, &guard);
    if (r.code == bowlersave::ChangedElsewhere) {
        switch (askAboutStoredChange(QStringLiteral("bowler"))) {
        case StoredChangeAnswer::Overwrite:
            guard.overwrite = true;
            r = SaveBowler(b, isNew, &guard);
            break;
        case StoredChangeAnswer::LoadTheirs:
            // Only on this choice are the edits on screen dropped.
            LoadBowler(b.id);
            return r.code;
        case StoredChangeAnswer::Cancel:
            return r.code;
        }
    }
    // reportSave reads this error for NotSaved.
    m_lastSaveError = r.error;
    if (r.code != bowlersave::Saved && r.code != bowlersave::Updated)
        return r.code;
    // Only a stored bowler shows its identifier.
    lblBP_PIDNUM->setText(QString::number(r.id));
    // The next save compares against the row just written, not the one first loaded.
    m_asLoaded = guard.written;
    entry->setChanged(false);
    if (!r.notStored.isEmpty()) {
        showMessage(QStringLiteral("These fields were not stored, their values do not fit:\n\n") +
                        r.notStored.join(QLatin1Char('\n')),
                    QStringLiteral("Msg"), PromptIcon::Warning);
        // What the screen shows is what was stored, never the refused text.
        LoadBowler(r.id);
    }
    return r.code;
}

// Returns true only when the bowler was changed and the user answers yes. The question differs
// between a new bowler and a stored one.
bool frmBOWLER::CHECKSAVE() {
    // An edit still in the field being typed in counts: its leave rule runs
    // first (a date of birth marks the bowler changed only then). A value as
    // loaded is left as it is.
    if (auto* edit = qobject_cast<QLineEdit*>(entry->lastField());
        edit && focusWidget() == edit && edit->isModified())
        normaliseField(edit);
    if (!entry->changed())
        return false;
    if (isNewBowler())
        return askYesNo(QStringLiteral("Save this bowler information?"), QStringLiteral("Save"));
    return askYesNo(
        QStringLiteral(
            "Changes have been made to this bowler.  Would you like to save these changes?"),
        QStringLiteral("Changes Made to bowler #") + lblBP_PIDNUM->text());
}

// Returns true when there is nothing to save, the user declines, or the save succeeds. Any other
// code, including ChangedElsewhere after LoadTheirs or Cancel, returns false and the caller stays.
bool frmBOWLER::saveBeforeLeaving() {
    if (!CHECKSAVE())
        return true;
    const QString code = SAVE_BOWLER();
    if (code == bowlersave::Saved || code == bowlersave::Updated)
        return true;
    // A save the user asked for and did not get is never passed over: the
    // reason is shown and the bowler stays on screen with the edits.
    reportSave(code);
    return false;
}

// Saved has no message here; saveCommand handles it itself. Updated shows a success message, and
// any other code is passed over silently.
void frmBOWLER::reportSave(const QString& code) {
    const QString msg = QStringLiteral("Msg");
    if (code == bowlersave::BlankLast) {
        showMessage(QStringLiteral("Last name field cannot be blank!"), msg);
        txtBP_PLNAME->setFocus();
    } else if (code == bowlersave::BlankFirst) {
        showMessage(QStringLiteral("First name field cannot be blank!"), msg);
        txtBP_PFNAME->setFocus();
    } else if (code == bowlersave::NameExists) {
        showMessage(QStringLiteral("Bowler's Name exist already, cannot save as a new bowler!"),
                    msg);
    } else if (code == bowlersave::NoId) {
        Prompter::current().ask(QStringLiteral("Error: Can't find bowler Id"),
                                QStringLiteral("Error"), PromptButtons::OkCancel,
                                PromptIcon::Critical);
    } else if (code == bowlersave::NotSaved) {
        showMessage(QStringLiteral("The bowler could not be saved.  ") + m_lastSaveError,
                    QStringLiteral("Error"), PromptIcon::Critical);
    } else if (code == bowlersave::Updated) {
        showMessage(QStringLiteral("Bowler Successfully Updated!"),
                    QStringLiteral("Bowler #") + lblBP_PIDNUM->text());
    }
}

void frmBOWLER::saveCommand() {
    const QString code = SAVE_BOWLER();
    // Updated, as well as every failure, goes through reportSave. Only a newly stored bowler
    // continues below.
    if (code != bowlersave::Saved) {
        reportSave(code);
        return;
    }
    const QString id = lblBP_PIDNUM->text();
    // Recorded as "LAST, FIRST" through NameKey, from the names as saved.
    AppState.currentBowlerName =
        NameKey(txtBP_PLNAME->text()) + QStringLiteral(", ") + NameKey(txtBP_PFNAME->text());
    // The offer to enter the card hands over to the card screen; until that
    // screen is part of the program there is nothing to offer, so no question.
    if (!Screens::isRegistered(QStringLiteral("frmHAND")))
        return;
    if (!askYesNo(QStringLiteral("New Bowler Saved!  Would you like to enter the ") + QChar(13) +
                      QStringLiteral("bowler's card information at this time?"),
                  QStringLiteral("Bowler #") + id))
        return;
    // The card screen is given the new identifier and "P" in lblCONTROL before the screen is left
    // for it.
    if (QWidget* card = Screens::screen(QStringLiteral("frmHAND"))) {
        Screens::setLabels(card, {{QStringLiteral("lblBP_HIDNUM"), id},
                                  {QStringLiteral("lblCONTROL"), QStringLiteral("P")}});
        Screens::leave(this, QStringLiteral("frmHAND"));
    }
}

void frmBOWLER::printCommand() {
    if (!m_printPersonalInformation)
        return;
    if (isNewBowler()) {
        showMessage(QStringLiteral("New bowler must be saved first"), QStringLiteral("Msg"));
        return;
    }
    if (!askYesNo(QStringLiteral("Print this bowler information?"),
                  QStringLiteral("Bowler #") + lblBP_PIDNUM->text()))
        return;
    // Straight to the printer; what is printed is what is stored.
    AppState.printToPreview = false;
    m_printPersonalInformation(lblBP_PIDNUM->text().toInt());
}

// A new bowler on screen always moves to the first bowler in name order, in either direction. On
// Found the next bowler is loaded; a load returning NotFound leaves the screen as it was and only
// clears the changed flag.
void frmBOWLER::navigate(bool forward) {
    if (!saveBeforeLeaving())
        return;
    NameOrderStep step;
    if (isNewBowler())
        step = FirstBowlerByName();
    else
        step = forward ? NextBowlerByName(lblBP_PIDNUM->text().toInt())
                       : PreviousBowlerByName(lblBP_PIDNUM->text().toInt());
    switch (step.status) {
    case NameOrderStep::Status::Failed:
        showMessage(QStringLiteral("The bowlers could not be read.  ") + step.error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    case NameOrderStep::Status::NotFound:
        // No bowlers at all, or the one on screen is gone: a blank new bowler.
        // The edits were asked about above; New does not ask a second time.
        entry->setChanged(false);
        newCommand();
        return;
    case NameOrderStep::Status::Found:
        break;
    }
    QString error;
    if (LoadBowler(step.id, &error) == BowlerLoad::Failed) {
        showMessage(QStringLiteral("The bowlers could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    }
    entry->setChanged(false);
}

void frmBOWLER::nextCommand() {
    navigate(true);
}

void frmBOWLER::previousCommand() {
    navigate(false);
}

// Clearing first and filling after leaves the pick boxes on their defaults. The date entered
// becomes today, and the date-of-birth reference is reset so an untouched field doesn't mark a
// change.
void frmBOWLER::newCommand() {
    if (!saveBeforeLeaving())
        return;
    clearFields();
    FillPickLists();
    lblBP_PIDNUM->setText(QString::fromLatin1(kNewBowlerText));
    m_asLoaded = StoredRow();
    txtBP_PDATE->setText(ShortDateText(Clock::current().today()));
    m_dobAtFocus = txtBP_PDOB->displayText();
    entry->setChanged(false);
    txtBP_PLNAME->setFocus();
}

void frmBOWLER::selectCommand() {
    if (!saveBeforeLeaving())
        return;
    const int32_t id = SelectBowlerDialog(QStringLiteral("Select Bowler"));
    // A negative identifier means the selection was cancelled. A load that finds nothing is not
    // reported.
    if (id < 0)
        return;
    QString error;
    if (LoadBowler(id, &error) == BowlerLoad::Failed)
        showMessage(QStringLiteral("The bowlers could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
}

// A pending edit is saved or dropped before the deletion is asked about, so a failed save stops
// the deletion.
void frmBOWLER::deleteCommand() {
    if (!saveBeforeLeaving())
        return;
    if (isNewBowler()) {
        showMessage(QStringLiteral("Cannot delete!"), QStringLiteral("Msg"));
        return;
    }
    const QString id = lblBP_PIDNUM->text();
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this bowler?"),
                  QStringLiteral("Bowler #") + id + QStringLiteral(" - ") + txtBP_PLNAME->text() +
                      QStringLiteral(", ") + txtBP_PFNAME->text()))
        return;
    // TellBowlerDeletion tells the user the outcome and returns whether the bowler was deleted.
    // Only then is the screen reset to a new bowler.
    const bool deleted = TellBowlerDeletion(DeleteBowler(id.toInt()));
    // Deleted or refused, what is on screen is no longer an edit to ask about.
    entry->setChanged(false);
    if (!deleted)
        return;
    showMessage(QStringLiteral("Bowler Deleted!"), QStringLiteral("Msg"));
    newCommand();
}

// A failed save keeps the user on this screen with the edits.
void frmBOWLER::exitCommand() {
    if (!saveBeforeLeaving())
        return;
    Screens::leave(this, callerScreen());
}

void frmBOWLER::directoryCommand() {
    OpenDirectory();
}

bool frmBOWLER::eventFilter(QObject* watched, QEvent* event) {
    // Only unmodified Left, Right and Space on a hand button are taken. They check the other
    // button, focus it, and return true so the key goes no further. Every other key, including
    // those on the line edits, goes to RecordScreen's filter.
    if (event->type() == QEvent::KeyPress && (watched == optRight || watched == optLeft)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
             key->key() == Qt::Key_Space)) {
            QRadioButton* other = watched == optRight ? optLeft : optRight;
            other->setChecked(true);
            other->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return RecordScreen::eventFilter(watched, event);
}

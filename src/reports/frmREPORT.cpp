/*
 * Builds the Reports/Labels dialog from a field table and turns its controls into a BowlerCriteria
 * plus a report choice, then includes the small copies dialog that drives the blank forms. The
 * constructor creates the widgets, puts the radio buttons into three exclusive groups, sets the
 * defaults, fills the label-sheet list and wires the signals. kindChosen and sheetChosen keep the
 * include boxes and the label-sheet controls enabled to match the chosen kind and sheet. print
 * first normalises every line edit through leaveField, then sets the global preview and unit
 * flags, reads the criteria and calls one range report or label printer. frmCOPY receives a kind
 * code from OpenBlankForms in a hidden label and passes the typed copy count to PrintBlankForms;
 * both windows come from Screens::single.
 */
#include "reports/frmREPORT.h"

#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "core/TextHelpers.h"
#include "core/ValueHelpers.h"
#include "lookup/frmSELECT.h"
#include "lookup/frmSELWIN.h"
#include "records/BowlerRecord.h"
#include "reports/Reports.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
using Roles = EntryConventions::Roles;
// Text fields carry the leave role, so leaving one runs onLeave and leaveField; the radio buttons
// and check boxes do not.
constexpr Roles kFieldRoles =
    EntryConventions::EnterRole | EntryConventions::LeaveRole | EntryConventions::KeyRole;
constexpr Roles kControlRoles = EntryConventions::EnterRole | EntryConventions::KeyRole;

const FieldStyle kCaption = fieldstyle::caption(entrycolour::purple);
FieldStyle underlinedCaption() {
    FieldStyle s = fieldstyle::caption(entrycolour::purple);
    s.underline = true;
    return s;
}
// The underlined style marks the three section headings.
const FieldStyle kUnderlined = underlinedCaption();
const FieldStyle kText = fieldstyle::font(8.25, true);
FieldStyle dash() {
    FieldStyle s = fieldstyle::caption(entrycolour::purple);
    s.pointSize = 12;
    return s;
}
// A larger dash between a range's two fields; its rect in DASH is moved up 60 and made taller so
// it lines up with the fields.
const FieldStyle kDash = dash();

const QString kRangePrompt =
    QStringLiteral("Include all bowlers, right handed, left handed, or one bowler in report");
const QString kKindPrompt = QStringLiteral("Select the type of report you wish to print");

// Range options form one column at x 120, each 240 high, stacked by y.
#define OPTION(n, caption, y, t, p)                                                                \
    {                                                                                              \
        .name = n, .kind = FieldKind::Option, .rect = {120, y, 2500, 240}, .text = caption,        \
        .prompt = p, .tab = t, .roles = kControlRoles, .style = kCaption                           \
    }
// Report kinds form the middle column at x 2950 and all share one prompt.
#define KIND(n, caption, y, t)                                                                     \
    {                                                                                              \
        .name = n, .kind = FieldKind::Option, .rect = {2950, y, 2300, 240}, .text = caption,       \
        .prompt = kKindPrompt, .tab = t, .roles = kControlRoles, .style = kCaption                 \
    }
// Include boxes form the right-hand column at x 5500.
#define CHECK(n, caption, y, t, p)                                                                 \
    {                                                                                              \
        .name = n, .kind = FieldKind::Check, .rect = {5500, y, 2400, 240}, .text = caption,        \
        .prompt = p, .tab = t, .roles = kControlRoles, .style = kCaption                           \
    }
#define CAPTION(n, caption, y)                                                                     \
    { .name = n, .rect = {120, y, 1050, 255}, .text = caption, .style = kCaption }
// Text fields share height 285, the 8.25 point font and the leave role that triggers
// normalisation.
#define FIELD(n, x, y, w, initial, max, p, t)                                                      \
    {                                                                                              \
        .name = n, .kind = FieldKind::Text, .rect = {x, y, w, 285}, .text = initial, .prompt = p,  \
        .maxLength = max, .tab = t, .roles = kFieldRoles, .style = kText                           \
    }
// Placed 60 above the row's y so the taller 12 point dash centres on the fields beside it.
#define DASH(n, x, y)                                                                              \
    { .name = n, .rect = {x, y - 60, 150, 345}, .text = "-", .style = kDash }

const QString kNamePrompt = QStringLiteral("Include bowlers in a specific alphabet range");
const QString kAvgPrompt = QStringLiteral("Include bowlers in a specific average range");
const QString kDatePrompt =
    QStringLiteral("Include bowlers who were entered into system within a specific date range");
const QString kAgePrompt = QStringLiteral("Include bowlers in a specific age range");
const QString kDobPrompt =
    QStringLiteral("Include bowlers whose date of birth falls within a specific month/day range");
const QString kYearPrompt =
    QStringLiteral("Include bowlers whose date of birth falls within a specific year range");
const QString kStartPrompt =
    QStringLiteral("The first label to print on: 1 is the top left label of the sheet");
const QString kOffsetPrompt =
    QStringLiteral("Move every label right and down for a printer that feeds a little off");

// Every widget is found later by the name given here (findChild, f.get and the option, check and
// field helpers), so renaming an entry means changing those string lookups too. The hidden
// lblBP_PIDNUM holds the chosen bowler's id, and "-1" means none.
const FieldSpec kFields[] = {
    {.name = "lblRANGE",
     .rect = {120, 60, 2500, 255},
     .text = "Range of Bowlers",
     .style = kUnderlined},
    OPTION("optALL", "All Bowlers", 330, 0, kRangePrompt),
    OPTION("optRIGHT", "Right Handed Only", 570, 1, kRangePrompt),
    OPTION("optLEFT", "Left Handed Only", 810, 2, kRangePrompt),
    OPTION("optINDIVIDUAL", "Individual Bowler", 1050, 3, kRangePrompt),
    {.name = "lblBP_PIDNUM", .kind = FieldKind::Hidden, .text = "-1"},
    CAPTION("lblCAPNAMES", "Last Name:", 1380),
    FIELD("txtNAMEMIN", 1200, 1380, 600, "AA", 2, kNamePrompt, 4),
    DASH("lblDASH1", 1830, 1380),
    FIELD("txtNAMEMAX", 2010, 1380, 600, "ZZ", 2, kNamePrompt, 5),
    CAPTION("lblCAPZIP", "Zip:", 1680),
    FIELD("txtZCODE", 1200, 1680, 900, "", 5, "Include bowlers in a specific zip code", 6),
    CAPTION("lblCAPAREA", "Area Code:", 1980),
    FIELD("txtACODE", 1200, 1980, 600, "", 3, "Include bowlers in a specific area code", 7),
    CAPTION("lblCAPAVG", "Average:", 2280),
    FIELD("txtAVGMIN", 1200, 2280, 600, "0", 3, kAvgPrompt, 8),
    DASH("lblDASH2", 1830, 2280),
    FIELD("txtAVGMAX", 2010, 2280, 600, "300", 3, kAvgPrompt, 9),
    CAPTION("lblCAPDATE", "Date Entered", 2580),
    FIELD("txtMINDATE", 1200, 2580, 1020, "", 10, kDatePrompt, 10),
    DASH("lblDASH3", 2240, 2580),
    FIELD("txtMAXDATE", 2400, 2580, 1020, "", 10, kDatePrompt, 11),
    CAPTION("lblCAPAGE", "Age:", 2880),
    FIELD("txtAGEMIN", 1200, 2880, 600, "0", 3, kAgePrompt, 12),
    DASH("lblDASH4", 1830, 2880),
    FIELD("txtAGEMAX", 2010, 2880, 600, "150", 3, kAgePrompt, 13),
    CAPTION("lblCAPDOB", "D.O.B:", 3180),
    FIELD("txtMINDOB", 1200, 3180, 600, "", 5, kDobPrompt, 14),
    DASH("lblDASH5", 1830, 3180),
    FIELD("txtMAXDOB", 2010, 3180, 600, "", 5, kDobPrompt, 15),
    CAPTION("lblCAPYR", "Yr:", 3480),
    FIELD("txtMINDOBYR", 1200, 3480, 600, "", 4, kYearPrompt, 16),
    DASH("lblDASH6", 1830, 3480),
    FIELD("txtMAXDOBYR", 2010, 3480, 600, "", 4, kYearPrompt, 17),

    {.name = "lblCAPINDIV", .rect = {3500, 60, 600, 255}, .text = "Name:", .style = kCaption},
    {.name = "lblNAME", .rect = {4100, 60, 3900, 255}, .style = kCaption},
    {.name = "lblKIND",
     .rect = {2950, 360, 2300, 255},
     .text = "Type of Report",
     .style = kUnderlined},
    KIND("optBASIC", "Basic Report", 630, 18),
    KIND("optPERSONAL", "Personal Info.", 870, 19),
    KIND("optCARDSPEC", "Card Spec Report", 1110, 20),
    KIND("optBALLSPEC", "Ball Spec Report", 1350, 21),
    KIND("optCOMPLETE", "Complete Report", 1590, 22),
    KIND("optLABEL1", "Label 1 Column", 1830, 23),
    KIND("optLABEL2", "Label 2 Column", 2070, 24),
    KIND("optLABEL3", "Label 3 Column", 2310, 25),
    {.name = "optFRAC",
     .kind = FieldKind::Option,
     .rect = {2950, 2760, 1000, 240},
     .text = "Frac",
     .prompt = "Print all card information in fractions (default)",
     .tab = 26,
     .roles = kControlRoles,
     .style = kCaption},
    {.name = "optTHOU",
     .kind = FieldKind::Option,
     .rect = {4000, 2760, 1000, 240},
     .text = "Thou",
     .prompt = "Print all card information in thousandths",
     .tab = 27,
     .roles = kControlRoles,
     .style = kCaption},

    {.name = "lblINCLUDE",
     .rect = {5500, 360, 2400, 255},
     .text = "Include in Report",
     .style = kUnderlined},
    CHECK("chkINCNAME", "Name", 630, 28, "Check to include name in basic report"),
    CHECK("chkINCADDRESS", "Address", 870, 29, "Check to include address in basic report"),
    CHECK("chkINCAVG", "Average", 1110, 30, "Check to include average in basic report"),
    CHECK("chkINCAGE", "Age", 1350, 31, "Check to include age in basic report"),
    CHECK("chkINCDOB", "Date of Birth", 1590, 32, ""),
    CHECK("chkINCDE", "Date Entered", 1830, 33, ""),
    CHECK("chkINCEMAIL", "Email Address", 2070, 34,
          "Check to include email address in basic report"),
    CHECK("chkINCPHONE", "Telephone", 2310, 35, "Check to include telephone in basic report"),

    // The label stock, for the three label kinds; after the boxes above in
    // the tab order (they are disabled while labels are chosen).
    {.name = "lblLABELSHEET",
     .rect = {2950, 3090, 1500, 255},
     .text = "&Label sheet:",
     .style = kCaption},
    {.name = "cboLABELSHEET",
     .kind = FieldKind::List,
     .rect = {4500, 3030, 3400, 315},
     .prompt = "Select the sheet of labels to print on",
     .tab = 35,
     .roles = kControlRoles,
     .style = kText},
    {.name = "lblSTARTAT",
     .rect = {2950, 3390, 1500, 255},
     .text = "&Start at label",
     .style = kCaption},
    FIELD("txtSTARTAT", 4500, 3360, 500, "1", 3, kStartPrompt, 35),
    {.name = "lblOFFSET",
     .rect = {2950, 3690, 3000, 255},
     .text = "&Move all labels right/down by",
     .style = kCaption},
    FIELD("txtOFFSETX", 5950, 3660, 550, "0", 6, kOffsetPrompt, 35),
    FIELD("txtOFFSETY", 6550, 3660, 550, "0", 6, kOffsetPrompt, 35),
    {.name = "lblOFFSETUNIT", .rect = {7150, 3690, 500, 255}, .text = "in", .style = kCaption},

    {.name = "cmdPRINT(0)",
     .kind = FieldKind::Button,
     .rect = {1500, 4020, 1500, 420},
     .text = "&Display",
     .prompt = "Display report/label to screen",
     .tab = 36,
     .roles = EntryConventions::EnterRole},
    {.name = "cmdPRINT(1)",
     .kind = FieldKind::Button,
     .rect = {3300, 4020, 1500, 420},
     .text = "&Print",
     .prompt = "Print the report/label selected to default printer",
     .tab = 37,
     .roles = EntryConventions::EnterRole},
    {.name = "cmdEXIT",
     .kind = FieldKind::Button,
     .rect = {5100, 4020, 1500, 420},
     .text = "Cancel/&Exit",
     .prompt = "Exit reports",
     .tab = 38,
     .roles = kControlRoles},
};
#undef OPTION
#undef KIND
#undef CHECK
#undef CAPTION
#undef FIELD
#undef DASH

// Column codes in the order the listing receives them.
const std::pair<const char*, char> kIncludes[] = {
    {"chkINCNAME", 'N'}, {"chkINCADDRESS", 'A'}, {"chkINCAVG", 'V'},   {"chkINCAGE", 'G'},
    {"chkINCDOB", 'D'},  {"chkINCDE", 'T'},      {"chkINCEMAIL", 'E'}, {"chkINCPHONE", 'P'},
};

const char* const kRanges[] = {"optALL", "optRIGHT", "optLEFT", "optINDIVIDUAL"};
// Each of these options has its toggled signal connected to kindChosen in the constructor.
const char* const kKinds[] = {"optBASIC",    "optPERSONAL", "optCARDSPEC", "optBALLSPEC",
                              "optCOMPLETE", "optLABEL1",   "optLABEL2",   "optLABEL3"};

// The group is owned by the window. A QButtonGroup is exclusive by default, so each call makes an
// independent set in which one option is checked.
void group(QWidget* owner, const FormFields& f, std::initializer_list<const char*> names) {
    auto* g = new QButtonGroup(owner);
    for (const char* n : names)
        g->addButton(f.get<QRadioButton>(QString::fromLatin1(n)));
}
} // namespace

frmREPORT::frmREPORT() {
    // Made first because buildWindow needs it to attach the entry roles to the fields it creates.
    entry = new EntryConventions(
        this, EntryConventions::reduced(false, EntryConventions::PromptTarget::MainStatusLine));
    // Made before the window is scaled, so it stays outside it in every mode.
    entry->addTabButton(QStringLiteral("NOTHING"), 9000, 6000);
    // The returned FormFields is used for the one-off lookups below; later code finds widgets by
    // name instead.
    const FormFields f = buildWindow(this,
                                     {.name = "frmREPORT",
                                      .title = "Reports/Labels",
                                      .width = 8100,
                                      .height = 4920,
                                      .background = entrycolour::purple,
                                      .modal = false},
                                     kFields, entry);
    group(this, f, {"optALL", "optRIGHT", "optLEFT", "optINDIVIDUAL"});
    group(this, f,
          {"optBASIC", "optPERSONAL", "optCARDSPEC", "optBALLSPEC", "optCOMPLETE", "optLABEL1",
           "optLABEL2", "optLABEL3"});
    group(this, f, {"optFRAC", "optTHOU"});
    // Defaults are all bowlers, the basic report, fractions, and every column included.
    option("optALL")->setChecked(true);
    option("optBASIC")->setChecked(true);
    option("optFRAC")->setChecked(true);
    for (const auto& [name, code] : kIncludes)
        check(name)->setChecked(true);
    // Widgets used often are kept as members; the others are looked up by name each time they are
    // needed.
    lblBP_PIDNUM = f.get<QLabel>("lblBP_PIDNUM");
    lblNAME = f.get<QLabel>("lblNAME");
    cmdDISPLAY = f.get<QPushButton>("cmdPRINT(0)");
    cmdPRINT = f.get<QPushButton>("cmdPRINT(1)");
    cmdEXIT = f.get<QPushButton>("cmdEXIT");
    cboLABELSHEET = f.get<QComboBox>("cboLABELSHEET");
    txtSTARTAT = f.get<QLineEdit>("txtSTARTAT");
    txtOFFSETX = f.get<QLineEdit>("txtOFFSETX");
    txtOFFSETY = f.get<QLineEdit>("txtOFFSETY");
    lblOFFSETUNIT = f.get<QLabel>("lblOFFSETUNIT");
    // Each sheet's key is stored as the item's data, and labelSheet looks the sheet up again by
    // that key.
    for (const LabelSheet& sheet : LabelSheets())
        cboLABELSHEET->addItem(QString::fromLatin1(sheet.caption), QString::fromLatin1(sheet.key));
    // Set before currentIndexChanged is connected, so no handler runs here; sheetChosen is called
    // once by hand below.
    cboLABELSHEET->setCurrentIndex(0);
    // Alt and the underlined letter of a caption reach its field.
    f.get<QLabel>("lblLABELSHEET")->setBuddy(cboLABELSHEET);
    f.get<QLabel>("lblSTARTAT")->setBuddy(txtSTARTAT);
    f.get<QLabel>("lblOFFSET")->setBuddy(txtOFFSETX);

    entry->onLeave = [this](QWidget* control) { leaveField(control); };
    entry->exitCommand = [this] { close(); };
    entry->helpCommand = [] {
        Screens::open(QStringLiteral("frmHELP"),
                      {{QStringLiteral("lblTYPE"), QStringLiteral("S")},
                       {QStringLiteral("lblHELPPROG"), QStringLiteral("BPLABEL")}});
    };
    // Choosing any broad range clears the individual bowler picked earlier.
    for (const char* name : {"optALL", "optRIGHT", "optLEFT"})
        connect(option(name), &QRadioButton::clicked, this, &frmREPORT::rangeChosen);
    // The chooser opens both on a click and, through the event filter, on a double click.
    connect(option("optINDIVIDUAL"), &QRadioButton::clicked, this, &frmREPORT::chooseIndividual);
    option("optINDIVIDUAL")->installEventFilter(this);
    // toggled fires both for the option being unchecked and for the one being checked, so
    // kindChosen runs twice per change; it reads only the current state, so both runs give the
    // same result.
    for (const char* name : kKinds)
        connect(option(name), &QRadioButton::toggled, this, &frmREPORT::kindChosen);
    connect(cboLABELSHEET, &QComboBox::currentIndexChanged, this, &frmREPORT::sheetChosen);
    // Fills the unit, offsets and start label for the first sheet and sets the initial enabled
    // state.
    sheetChosen();
    connect(cmdDISPLAY, &QPushButton::clicked, this, [this] { print(0); });
    connect(cmdPRINT, &QPushButton::clicked, this, [this] { print(1); });
    connect(cmdEXIT, &QPushButton::clicked, this, &QDialog::close);
}

// The three lookups return null when no child has that name and type.
QLineEdit* frmREPORT::field(const char* name) const {
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

QRadioButton* frmREPORT::option(const char* name) const {
    return findChild<QRadioButton*>(QString::fromLatin1(name));
}

QCheckBox* frmREPORT::check(const char* name) const {
    return findChild<QCheckBox*>(QString::fromLatin1(name));
}

// Each time the window is activated, the status line gets this prompt.
bool frmREPORT::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        setStatusText(QStringLiteral("Enter Last Name, First Name"));
    return QDialog::event(event);
}

bool frmREPORT::eventFilter(QObject* watched, QEvent* event) {
    // The double click is consumed here so the chooser opens only once.
    if (watched == option("optINDIVIDUAL") && event->type() == QEvent::MouseButtonDblClick) {
        chooseIndividual();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Normalises a field's text when it is left, and print calls this for every line edit. Only line
// edits are handled.
void frmREPORT::leaveField(QWidget* control) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit)
        return;
    const QString name = edit->objectName();
    const QString text = edit->text();
    static const QStringList upper = {"txtNAMEMIN", "txtNAMEMAX", "txtZCODE",
                                      "txtACODE",   "txtMINDOB",  "txtMAXDOB"};
    static const QStringList numbers = {"txtAVGMIN", "txtAVGMAX", "txtAGEMIN", "txtAGEMAX"};
    // Names, codes and month/day ranges are upper-cased.
    if (upper.contains(name)) {
        edit->setText(text.toUpper());
    } else if (numbers.contains(name)) {
        // Average and age fields are rewritten from their digit value.
        edit->setText(QString::number(DigitsValue(text)));
    } else if (name == QLatin1String("txtMINDOBYR") || name == QLatin1String("txtMAXDOBYR")) {
        const qint64 year = DigitsValue(text);
        // A year whose digit value is 0 is cleared rather than shown as 0.
        edit->setText(year == 0 ? QString() : QString::number(year));
    } else if (name == QLatin1String("txtMINDATE") || name == QLatin1String("txtMAXDATE")) {
        // A date that cannot be read is left exactly as typed.
        if (const std::optional<QDate> date = ReadScreenDate(text))
            edit->setText(ScreenDateText(*date));
    } else if (edit == txtSTARTAT) {
        // Rewritten as the clamped value, so for example 0 becomes 1.
        edit->setText(QString::number(startAt()));
    } else if (edit == txtOFFSETX || edit == txtOFFSETY) {
        edit->setText(LabelOffsetText(ReadLabelOffset(labelSheet(), text)));
    }
}

void frmREPORT::rangeChosen() {
    // Sets the id to -1, which criteria reads as no individual bowler.
    lblBP_PIDNUM->setText(QStringLiteral("-1"));
    lblNAME->clear();
}

void frmREPORT::chooseIndividual() {
    const int32_t id = SelectBowlerDialog(QStringLiteral("Select Bowler"));
    // A result of zero or less keeps the previous id and name; the name shown is the one the
    // selection left in AppState.
    if (id > 0) {
        lblBP_PIDNUM->setText(QString::number(id));
        lblNAME->setText(AppState.currentBowlerName);
    }
}

void frmREPORT::kindChosen() {
    // The include boxes keep their checked state while disabled.
    const bool basic = option("optBASIC")->isChecked();
    for (const auto& [name, code] : kIncludes)
        check(name)->setEnabled(basic);
    // The sheet list is enabled for all three label kinds, whatever the sheet.
    const bool labels = option("optLABEL1")->isChecked() || option("optLABEL2")->isChecked() ||
                        option("optLABEL3")->isChecked();
    cboLABELSHEET->setEnabled(labels);
    // The continuous layout has fixed places: no first label, no offset.
    const bool sheet = labels && !labelSheet().continuous();
    for (QWidget* w : std::initializer_list<QWidget*>{txtSTARTAT, txtOFFSETX, txtOFFSETY})
        w->setEnabled(sheet);
}

// Switching sheets loads that sheet's stored offset and unit and re-clamps the start label to the
// new sheet size, so a typed 30 on a sheet of 10 becomes 10.
void frmREPORT::sheetChosen() {
    const LabelSheet& sheet = labelSheet();
    lblOFFSETUNIT->setText(sheet.unitName());
    const QPointF offset = StoredLabelOffset(sheet);
    txtOFFSETX->setText(LabelOffsetText(offset.x()));
    txtOFFSETY->setText(LabelOffsetText(offset.y()));
    txtSTARTAT->setText(QString::number(startAt()));
    // Re-run because whether the sheet is continuous decides which label controls are enabled.
    kindChosen();
}

// Looks the sheet up by the key stored as the current item's data.
const LabelSheet& frmREPORT::labelSheet() const {
    return FindLabelSheet(cboLABELSHEET->currentData().toString());
}

// Always 1 for the continuous layout; otherwise the typed digits are clamped to 1 to perSheet, so
// 0 gives 1 and a value above the sheet size gives its last label.
int frmREPORT::startAt() const {
    const LabelSheet& sheet = labelSheet();
    const qint64 typed = DigitsValue(txtSTARTAT->text());
    return sheet.continuous() ? 1 : int(std::clamp<qint64>(typed, 1, sheet.perSheet()));
}

// Each axis is read in the current sheet's unit.
QPointF frmREPORT::labelOffset() const {
    const LabelSheet& sheet = labelSheet();
    return {ReadLabelOffset(sheet, txtOFFSETX->text()), ReadLabelOffset(sheet, txtOFFSETY->text())};
}

// Codes follow the order of kIncludes, not the order they were checked; for example, name and
// telephone give "NP". An empty string means no column is checked.
QString frmREPORT::columnCodes() const {
    QString codes;
    for (const auto& [name, code] : kIncludes)
        if (check(name)->isChecked())
            codes += QLatin1Char(code);
    return codes;
}

// Text fields are passed as typed, after leaveField. Range priority is right, left, individual,
// with all as the fallback.
BowlerCriteria frmREPORT::criteria() const {
    BowlerCriteria c;
    using Range = BowlerCriteria::Range;
    c.range = option("optRIGHT")->isChecked()        ? Range::Right
              : option("optLEFT")->isChecked()       ? Range::Left
              : option("optINDIVIDUAL")->isChecked() ? Range::Individual
                                                     : Range::All;
    bool ok = false;
    // A hidden id that does not parse as a number becomes -1.
    const int id = lblBP_PIDNUM->text().toInt(&ok);
    c.individualId = ok ? id : -1;
    c.nameMin = field("txtNAMEMIN")->text();
    c.nameMax = field("txtNAMEMAX")->text();
    c.zip = field("txtZCODE")->text();
    c.areaCode = field("txtACODE")->text();
    c.averageMin = field("txtAVGMIN")->text();
    c.averageMax = field("txtAVGMAX")->text();
    c.enteredMin = field("txtMINDATE")->text();
    c.enteredMax = field("txtMAXDATE")->text();
    c.ageMin = field("txtAGEMIN")->text();
    c.ageMax = field("txtAGEMAX")->text();
    c.birthdayMin = field("txtMINDOB")->text();
    c.birthdayMax = field("txtMAXDOB")->text();
    c.birthYearMin = field("txtMINDOBYR")->text();
    c.birthYearMax = field("txtMAXDOBYR")->text();
    return c;
}

// Index 0 is Display (preview) and 1 is Print.
void frmREPORT::print(int index) {
    // The field being typed in counts as left, even when a shortcut pressed
    // the button without moving focus.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        leaveField(edit);
    // The report functions read these globals; the blank forms override the preview flag
    // themselves.
    AppState.printToPreview = index == 0;
    AppState.printUnits =
        option("optTHOU")->isChecked() ? PrintUnits::Thousandths : PrintUnits::Fractions;
    const BowlerCriteria c = criteria();
    // The order of tests matters: any label kind with a non-continuous sheet goes to
    // printLabelSheet before the column count is checked, so columns then come from the sheet.
    if (option("optBASIC")->isChecked())
        PrintBowlerListing(c, columnCodes());
    else if (option("optPERSONAL")->isChecked())
        PrintPersonalReport(c);
    else if (option("optCARDSPEC")->isChecked())
        PrintCardSpecReport(c);
    else if (option("optBALLSPEC")->isChecked())
        PrintBallSpecReport(c);
    else if (option("optCOMPLETE")->isChecked())
        PrintCompleteReport(c);
    else if (!labelSheet().continuous())
        printLabelSheet(c);
    else if (option("optLABEL1")->isChecked())
        PrintMailingLabels(c, 1);
    else if (option("optLABEL2")->isChecked())
        PrintMailingLabels(c, 2);
    else if (option("optLABEL3")->isChecked())
        PrintMailingLabels(c, 3);
}

// A sheet of labels: its own columns, whichever label kind was chosen.
void frmREPORT::printLabelSheet(const BowlerCriteria& c) {
    // Reads the offset once, so the stored value and the printed value are the same.
    const LabelSheet& sheet = labelSheet();
    const QPointF offset = labelOffset();
    QString error;
    // The labels print all the same; the offset is asked again next time.
    if (!StoreLabelOffset(sheet, offset, &error))
        showMessage(error, QStringLiteral("Error"), PromptIcon::Critical);
    // startAt is clamped again here, against the same sheet.
    PrintLabelSheet(c, sheet, startAt(), offset);
}

// Reuses one dialog and brings it forward if it is already open.
void OpenReportRequest() {
    frmREPORT& dialog = Screens::single<frmREPORT>();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

// ---- frmCOPY ----------------------------------------------------------------

namespace {
// Caption and field both end at 9.75 point, whichever base style they start from.
FieldStyle copiesStyle(bool caption) {
    FieldStyle s =
        caption ? fieldstyle::caption(entrycolour::purple) : fieldstyle::font(9.75, true);
    s.pointSize = 9.75;
    return s;
}

// The hidden lblTYPE starts as "C", which print rejects until OpenBlankForms sets a real kind.
const FieldSpec kCopyFields[] = {
    {.name = "lblCAPTION",
     .rect = {120, 150, 2500, 285},
     .text = "Enter # of copies to print:",
     .style = copiesStyle(true)},
    {.name = "txtCOPIES",
     .kind = FieldKind::Text,
     .rect = {2640, 120, 480, 330},
     .text = "1",
     .maxLength = 2,
     .tab = 0,
     .roles = EntryConventions::KeyRole,
     .style = copiesStyle(false)},
    {.name = "cmdPRINT",
     .kind = FieldKind::Button,
     .rect = {360, 570, 1215, 420},
     .text = "&Print",
     .tab = 1,
     .roles = EntryConventions::KeyRole,
     .defaultButton = true},
    {.name = "cmdEXIT",
     .kind = FieldKind::Button,
     .rect = {1800, 570, 1215, 420},
     .text = "&Cancel",
     .tab = 2,
     .roles = EntryConventions::KeyRole},
    {.name = "lblTYPE", .kind = FieldKind::Hidden, .text = "C"},
};
} // namespace

frmCOPY::frmCOPY() {
    entry = new EntryConventions(this, EntryConventions::dialog());
    const FormFields f = buildWindow(this,
                                     {.name = "frmCOPY",
                                      .title = "Copies",
                                      .width = 3390,
                                      .height = 1425,
                                      .background = entrycolour::purple,
                                      .modal = false},
                                     kCopyFields, entry);
    // lblTYPE is kept as a member so OpenBlankForms can set the kind from outside.
    lblTYPE = f.get<QLabel>("lblTYPE");
    txtCOPIES = f.get<QLineEdit>("txtCOPIES");
    cmdPRINT = f.get<QPushButton>("cmdPRINT");
    cmdEXIT = f.get<QPushButton>("cmdEXIT");
    entry->exitCommand = [this] { close(); };
    connect(cmdPRINT, &QPushButton::clicked, this, &frmCOPY::print);
    connect(cmdEXIT, &QPushButton::clicked, this, &QDialog::close);
}

// On activation it hides the selection list if one exists and puts focus on the copies field with
// its text selected.
bool frmCOPY::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        if (auto* list = Screens::find<frmSELWIN>())
            list->hide();
        setStatusText(QStringLiteral("Enter # of copies to print:"));
        txtCOPIES->setFocus();
        SelectAllOnFocus(txtCOPIES);
    } else if (event->type() == QEvent::WindowDeactivate) {
        // Leaves the screen when another window takes over; a message of its
        // own is no other window.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued so the check runs after activation has moved; the dialog hides unless a
                // modal window, such as its own message box, is now active.
                if (!QApplication::activeModalWidget())
                    hide();
            },
            Qt::QueuedConnection);
    }
    return QDialog::event(event);
}

void frmCOPY::print() {
    // Only the four form codes print; any other code does nothing.
    const QString kind = lblTYPE->text();
    if (kind != QLatin1String("A") && kind != QLatin1String("P") && kind != QLatin1String("H") &&
        kind != QLatin1String("B"))
        return;
    bool whole = false;
    // Surrounding spaces are trimmed, so " 2 " is accepted, but "two" or "2.5" shows the message.
    // Zero or a negative number passes here, and PrintBlankForms then prints nothing.
    const int copies = trimSpaces(txtCOPIES->text()).toInt(&whole);
    if (!whole) {
        showMessage(QStringLiteral("Enter the number of copies as a whole number, for example 2."),
                    QStringLiteral("Message"));
        txtCOPIES->setFocus();
        SelectAllOnFocus(txtCOPIES);
        return;
    }
    PrintBlankForms(kind, copies);
}

// The title is set only for a known code; an unknown code keeps the previous title, is still
// stored, and is then refused by print.
void OpenBlankForms(const QString& kind) {
    static const std::pair<const char*, const char*> kCaptions[] = {
        {"A", "Copies - All Information"},
        {"P", "Copies - Bowler Information"},
        {"H", "Copies - Card Information"},
        {"B", "Copies - Ball Information"},
    };
    frmCOPY& dialog = Screens::single<frmCOPY>();
    for (const auto& [code, caption] : kCaptions)
        if (kind == QLatin1String(code))
            dialog.setWindowTitle(QString::fromLatin1(caption));
    dialog.lblTYPE->setText(kind);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

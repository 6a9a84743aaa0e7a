/*
 * Runs a dialog that edits the single pro shop row. The constructor builds the window from the
 * static field table and keeps pointers to the widgets by name. On the first show, fill reads the
 * row through the shared Data1 connection, or the dialog closes with a message when that read
 * fails. save requires a name and an owner, then edits or adds the row inside one write, stamps
 * today's date and commits. It then re-reads the Company menu so the shop in use stays selected,
 * and hands that menu to afterSave. OpenShopInformation runs a new instance modally for each call.
 */
#include "utilities/frmSHOP.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "utilities/frmHELP.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
const QColor kDarkYellow(192, 192, 0);
// "#" of the masks is "0": a digit or nothing, as in every masked field
const QString kPhoneMask = QStringLiteral("(000) 000-0000;_");
// Used only in save, where the zip text is cut with left(): a 12-character entry stores its first
// 10 characters.
const int kZipLength = 10;

const FieldStyle kCaption = fieldstyle::caption(entrycolour::navy);
const FieldStyle kField = fieldstyle::recordField();
// The three roles are combined as one bit mask. Every editable field in the table takes all three;
// the two buttons take only the Key role.
constexpr EntryConventions::Roles kFieldRoles =
    EntryConventions::EnterRole | EntryConventions::LeaveRole | EntryConventions::KeyRole;

// Entries are listed in drawing order, as the frame's comment relies on. The tab values run 0 to
// 10 through the editable fields and then Save and Exit. The date entry has no kind and no tab,
// and the constructor fetches it as a QLabel, so it cannot be typed into. Only the plain text
// fields carry maxLength; the masked fields rely on their mask and on the column limits the
// constructor adds.
const FieldSpec kFields[] = {
    // The dark-yellow frame, behind everything else.
    {.name = "shpFRAME", .kind = FieldKind::Shape, .rect = {60, 60, 7575, 4830}},
    {.name = "lblCAPDATE",
     .rect = {630, 360, 1755, 285},
     .text = "Date Entered:",
     .style = kCaption},
    {.name = "txtBP_SDATE", .rect = {2430, 360, 1800, 285}, .style = kField},
    {.name = "lblCAPNAME",
     .rect = {630, 720, 1755, 285},
     .text = "Pro Shop Name:",
     .style = kCaption},
    {.name = "txtBP_SNAME",
     .kind = FieldKind::Text,
     .rect = {2430, 720, 4320, 285},
     .maxLength = 30,
     .tab = 0,
     .roles = kFieldRoles,
     .style = kField},
    {.name = "lblCAPOWNER",
     .rect = {630, 1080, 1755, 285},
     .text = "Pro Shop Owner:",
     .style = kCaption},
    {.name = "txtBP_SOWNER",
     .kind = FieldKind::Text,
     .rect = {2430, 1080, 4320, 285},
     .maxLength = 30,
     .tab = 1,
     .roles = kFieldRoles,
     .style = kField},
    {.name = "lblCAPADDR", .rect = {630, 1680, 1755, 285}, .text = "Address", .style = kCaption},
    {.name = "txtBP_SADDR1",
     .kind = FieldKind::Text,
     .rect = {630, 1980, 4320, 285},
     .maxLength = 30,
     .tab = 2,
     .roles = kFieldRoles,
     .style = kField},
    {.name = "txtBP_SADDR2",
     .kind = FieldKind::Text,
     .rect = {630, 2280, 4320, 285},
     .maxLength = 30,
     .tab = 3,
     .roles = kFieldRoles,
     .style = kField},
    {.name = "lblCAPCITY", .rect = {630, 2610, 1200, 255}, .text = "City", .style = kCaption},
    {.name = "lblCAPSTATE", .rect = {4140, 2610, 600, 255}, .text = "State", .style = kCaption},
    {.name = "lblCAPZIP", .rect = {4950, 2610, 600, 255}, .text = "Zip", .style = kCaption},
    {.name = "txtBP_SCITY",
     .kind = FieldKind::Text,
     .rect = {630, 2880, 3330, 285},
     .maxLength = 25,
     .tab = 4,
     .roles = kFieldRoles,
     .style = kField},
    {.name = "txtBP_SSTATE",
     .kind = FieldKind::Text,
     .rect = {4140, 2880, 600, 285},
     .maxLength = 2,
     .tab = 5,
     .roles = kFieldRoles,
     .style = kField},
    // Free text: several zip code forms are in use; a save keeps 10 characters.
    {.name = "txtBP_SZCODE",
     .kind = FieldKind::Masked,
     .rect = {4950, 2880, 1800, 285},
     .tab = 6,
     .roles = kFieldRoles,
     .style = kField},
    {.name = "lblCAPPHONE", .rect = {630, 3330, 1200, 255}, .text = "Phone", .style = kCaption},
    {.name = "lblCAPFAX", .rect = {3330, 3330, 1200, 255}, .text = "Fax", .style = kCaption},
    {.name = "txtBP_STNUM",
     .kind = FieldKind::Masked,
     .rect = {630, 3600, 2160, 285},
     .mask = kPhoneMask,
     .tab = 7,
     .roles = kFieldRoles,
     .style = kField},
    {.name = "txtBP_SFAXN",
     .kind = FieldKind::Masked,
     .rect = {3330, 3600, 2160, 285},
     .mask = kPhoneMask,
     .tab = 8,
     .roles = kFieldRoles,
     .style = kField},
    {.name = "linSAVE", .kind = FieldKind::Line, .rect = {60, 4230, 7575, 0}},
    {.name = "cmdSAVE",
     .kind = FieldKind::Button,
     .rect = {1440, 4350, 2430, 375},
     .text = "&Save Pro Shop Information",
     .tab = 9,
     .roles = EntryConventions::KeyRole},
    {.name = "cmdEXIT",
     .kind = FieldKind::Button,
     .rect = {4050, 4350, 1815, 375},
     .text = "&Cancel/Exit",
     .tab = 10,
     .roles = EntryConventions::KeyRole},
};

// A stored date as the screen shows it; text that is no date shows as it is.
QString dateText(const QVariant& stored) {
    // The stored value goes through NullToEmpty before toString, and this text is what shows when
    // it holds no date.
    const QString text = NullToEmpty(stored).toString();
    // Only the first 10 characters are parsed, so text that starts yyyy-MM-dd and goes on with a
    // time part still shows as MM/dd/yyyy.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : text;
}

// After a save the Company menu is read again, and the shop that was in use
// stays in use (the menu's rebuild alone would go back to the default shop).
const CompanyMenu& refreshShopInUse() {
    // Both values are read before SetUpCompanies and written back below when the shop is kept,
    // because the rebuild can reset them.
    const int16_t shop = AppState.currentShopIndex;
    const QString path = AppState.databasePath;
    const CompanyMenu& menu = SetUpCompanies();
    // The shop counts as on the menu only if its index is above 0 and inside the entry list, and
    // its entry is visible and names a file. With 4 entries, shop 3 can qualify, but shop 0 and
    // shop 4 never do.
    const bool onMenu = shop > 0 && shop < menu.entries.size() && menu.entries[shop].visible &&
                        !menu.entries[shop].file.isEmpty();
    // Without multi-shop set to "Y", or when the shop is on the menu, SwitchShop reopens that shop
    // and its menu is returned. Only an off-menu shop with multi-shop on reaches the code below.
    if (AppState.multiShopEnabled != QLatin1String("Y") || onMenu)
        return SwitchShop(shop);
    // A database whose number is not among the configured shops: keep it.
    AppState.databasePath = path;
    AppState.currentShopIndex = shop;
    // No bowler stays selected across the reconnection that follows.
    AppState.currentBowlerName.clear();
    // When the connections load, the shop identity is read again; when they fail, name and owner
    // are emptied rather than left over from before.
    if (SetDataConnections(DataMode::Load, path)) {
        LoadShopIdentity();
    } else {
        AppState.shopName.clear();
        AppState.shopOwner.clear();
    }
    // The rebuilt menu is returned on both paths, for afterSave to draw.
    return menu;
}
} // namespace

// Every pointer member except entry and cmdNOTHING is fetched from the built FormFields by its
// kFields name, so renaming a field in the table means renaming it here too.
frmSHOP::frmSHOP(QWidget* parent) : QDialog(parent) {
    // No prompt line, no change question; Esc and F1 only.
    entry = new EntryConventions(
        this, EntryConventions::reduced(true, EntryConventions::PromptTarget::None));
    // Enter moves on as Tab does and never presses a visible button. Made
    // before the window is scaled, so it stays outside it in every mode.
    cmdNOTHING = entry->addTabButton(QStringLiteral("Nothing"), 8400, 4350);
    // Outer size: the title bar and borders come out of it, so the layout keeps
    // its whole 7695 by 4950 twips inside.
    const FormFields f = buildWindow(this,
                                     {.name = "frmSHOP",
                                      .title = "Pro Shop Information",
                                      .width = 7695 + twips::kFrameWidth,
                                      .height = 4950 + twips::kFrameHeight,
                                      .background = entrycolour::navy},
                                     kFields, entry);
    auto* frame = f.get<ShapeWidget>("shpFRAME");
    // The frame is an outline only: a default, invalid QColor as its fill and a 2-wide dark-yellow
    // border.
    frame->fillColour = QColor();
    frame->borderColour = kDarkYellow;
    frame->borderWidth = 2;
    // The line is looked up with qobject_cast, so if the widget is not a LineWidget the separator
    // keeps its default look. The frame, by contrast, is fetched with get.
    if (auto* line = qobject_cast<LineWidget*>(f.widget("linSAVE"))) {
        line->colour = entrycolour::yellow;
        line->borderWidth = 2;
    }
    txtBP_SDATE = f.get<QLabel>("txtBP_SDATE");
    txtBP_SNAME = f.get<QLineEdit>("txtBP_SNAME");
    txtBP_SOWNER = f.get<QLineEdit>("txtBP_SOWNER");
    txtBP_SADDR1 = f.get<QLineEdit>("txtBP_SADDR1");
    txtBP_SADDR2 = f.get<QLineEdit>("txtBP_SADDR2");
    txtBP_SCITY = f.get<QLineEdit>("txtBP_SCITY");
    txtBP_SSTATE = f.get<QLineEdit>("txtBP_SSTATE");
    txtBP_SZCODE = f.get<QLineEdit>("txtBP_SZCODE");
    txtBP_STNUM = f.get<QLineEdit>("txtBP_STNUM");
    txtBP_SFAXN = f.get<QLineEdit>("txtBP_SFAXN");
    cmdSAVE = f.get<QPushButton>("cmdSAVE");
    cmdEXIT = f.get<QPushButton>("cmdEXIT");
    // Typing and pasting stop at what each column stores.
    limitFieldsToColumns(this, [](const QString& column) {
        // The callback maps a column name to its stored text width in BPSHOP.
        return textColumnSize(QStringLiteral("BPSHOP"), column);
    });

    // Esc and the Cancel/Exit button both end in reject, so leaving the dialog never saves.
    entry->exitCommand = [this] { reject(); };
    entry->helpCommand = [] { ShowHelp(QStringLiteral("S"), QStringLiteral("BPSHOP")); };
    connect(cmdSAVE, &QPushButton::clicked, this, &frmSHOP::save);
    connect(cmdEXIT, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSHOP::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_filled limits filling to the first show, so hiding and showing the dialog again keeps what
    // was typed.
    if (m_filled)
        return;
    // The flag is set before fill, so a failed fill is not tried again on a later show.
    m_filled = true;
    if (fill()) {
        // After a good fill, focus starts on the name field, which is tab 0.
        txtBP_SNAME->setFocus();
        return;
    }
    // Told and closed once the window is up, so the closing ends its display.
    QTimer::singleShot(0, this, [this] {
        showMessage(QStringLiteral("Problem with the filename!"), QString());
        reject();
    });
}

// Returns false only when refresh fails; an empty table is a normal first use. The record source
// is set on every call rather than assumed, because save uses the same Data1 connection.
bool frmSHOP::fill() {
    DataConnection& d = DataConnections::instance().Data1;
    d.setRecordSource(QString::fromLatin1(kShopSource));
    if (!d.refresh())
        return false;
    if (!d.hasRecords()) {
        // With no row yet, only the date is shown: today, which is also what a first save stores.
        txtBP_SDATE->setText(Clock::current().today().toString(QStringLiteral("MM/dd/yyyy")));
        return true;
    }
    // Each column is read through NullToEmpty, the same way as the date, before it fills its
    // field.
    auto text = [&d](const char* column) { return NullToEmpty(d.value(column)).toString(); };
    txtBP_SDATE->setText(dateText(d.value("BP_SDATE")));
    txtBP_SNAME->setText(text("BP_SNAME"));
    txtBP_SOWNER->setText(text("BP_SOWNER"));
    txtBP_SADDR1->setText(text("BP_SADDR1"));
    txtBP_SADDR2->setText(text("BP_SADDR2"));
    txtBP_SCITY->setText(text("BP_SCITY"));
    txtBP_SSTATE->setText(text("BP_SSTATE"));
    txtBP_SZCODE->setText(text("BP_SZCODE"));
    txtBP_STNUM->setText(text("BP_STNUM"));
    txtBP_SFAXN->setText(text("BP_SFAXN"));
    return true;
}

void frmSHOP::save() {
    // Both checks come before any database step, so a blank name or owner leaves the stored row
    // untouched. An entry counts as blank when TrimmedLength gives 0.
    if (TrimmedLength(txtBP_SNAME->text()) == 0) {
        showMessage(QStringLiteral("Pro Shop Name must be entered"), AppState.appTitle,
                    PromptIcon::Warning);
        txtBP_SNAME->setFocus();
        return;
    }
    if (TrimmedLength(txtBP_SOWNER->text()) == 0) {
        showMessage(QStringLiteral("Pro Shop Owner must be entered"), AppState.appTitle,
                    PromptIcon::Warning);
        txtBP_SOWNER->setFocus();
        return;
    }
    DataConnection& d = DataConnections::instance().Data1;
    // lastError is captured before cancelUpdate and rollback run. Every failure from beginWrite
    // onward ends here, including a failed beginWrite.
    auto failed = [&d] {
        const QString why = d.lastError();
        d.cancelUpdate();
        d.rollback();
        showMessage(QStringLiteral("The pro shop information could not be saved.  ") + why,
                    QStringLiteral("Error"), PromptIcon::Critical);
    };
    // Looked up and written under one write lock, so two stations saving at
    // once never make a second row.
    if (!d.beginWrite())
        return failed();
    d.setRecordSource(QString::fromLatin1(kShopSource));
    // The refresh runs inside the write, so the row count seen is the one the lock covers.
    if (!d.refresh())
        return failed();
    if (!d.hasRecords())
        d.addNew();
    else if (!d.edit())
        return failed();
    // Today is taken once and used both for the stored date and for the label after commit, so the
    // two agree.
    const QDate today = Clock::current().today();
    d.setValue("BP_SDATE", today);
    d.setValue("BP_SNAME", txtBP_SNAME->text());
    d.setValue("BP_SOWNER", txtBP_SOWNER->text());
    d.setValue("BP_SADDR1", txtBP_SADDR1->text());
    d.setValue("BP_SADDR2", txtBP_SADDR2->text());
    d.setValue("BP_SCITY", txtBP_SCITY->text());
    d.setValue("BP_SSTATE", txtBP_SSTATE->text());
    // Only the zip field is cut here, to kZipLength characters.
    d.setValue("BP_SZCODE", txtBP_SZCODE->text().left(kZipLength));
    // displayText keeps the mask's literal characters and shows unfilled slots as '_', the mask's
    // blank character. That string is what gets stored.
    d.setValue("BP_STNUM", txtBP_STNUM->displayText());
    d.setValue("BP_SFAXN", txtBP_SFAXN->displayText());
    // update runs first; if it fails, commit is skipped by short-circuit evaluation.
    if (!d.update() || !d.commit())
        return failed();
    txtBP_SDATE->setText(today.toString(QStringLiteral("MM/dd/yyyy")));

    showMessage(QStringLiteral("Pro Shop Information Saved!"), QStringLiteral("Msg"));
    cmdEXIT->setFocus();
    // The menu is refreshed only after a successful commit and before afterSave, which receives
    // it.
    const CompanyMenu& menu = refreshShopInUse();
    // afterSave may be empty, for instance when the dialog is built without OpenShopInformation.
    if (afterSave)
        afterSave(menu);
    setStatusText(QStringLiteral("Use ALT key to access menu bar"));
}

// The dialog lives on the stack for the one exec call, parented to the active window. afterSave is
// moved in before exec, so every save during this run sees it.
void OpenShopInformation(std::function<void(const CompanyMenu&)> afterSave) {
    frmSHOP shop(QApplication::activeWindow());
    shop.afterSave = std::move(afterSave);
    shop.exec();
}

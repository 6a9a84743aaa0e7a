/*
 * The bowler directory dialog. The user types a name; search fills the shared frmSELWIN list and
 * shows it modally; activateDirectory then shows the chosen bowler's name, phone and e-mail by
 * reading BPBOWLER for AppState.selectedBowlerId. That id links the two windows. activateDirectory
 * runs both when the dialog is shown and after each return from the list.
 */
#include "lookup/frmDIRECT.h"

#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "core/TextHelpers.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "lookup/frmSELWIN.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {
const FieldStyle kCaption = fieldstyle::caption(entrycolour::purple);
// Rectangles are x, y, width and height, in the same units as the window size given to
// buildWindow.
const FieldSpec kFields[] = {
    {.name = "Label1", .rect = {240, 60, 1200, 255}, .text = "Name", .style = kCaption},
    {.name = "txtNAME",
     .kind = FieldKind::Text,
     .rect = {240, 300, 3975, 345},
     .tab = 0,
     .roles = EntryConventions::EnterRole | EntryConventions::KeyRole,
     .style = fieldstyle::nameBox()},
    {.name = "Label2", .rect = {240, 750, 735, 255}, .text = "Phone:", .style = kCaption},
    {.name = "lblBP_PTNUM1", .rect = {1020, 750, 3195, 255}, .style = kCaption},
    {.name = "Label3", .rect = {240, 1020, 735, 255}, .text = "Email:", .style = kCaption},
    {.name = "lblBP_PEMAIL", .rect = {1020, 1020, 3195, 255}, .style = kCaption},
    {.name = "cmdEXIT",
     .kind = FieldKind::Button,
     .rect = {1560, 1260, 1335, 375},
     .text = "&Exit",
     .tab = 1,
     .roles = EntryConventions::KeyRole},
    // Below the visible area: there only so that Enter runs the search.
    {.name = "cmdSELECT",
     .kind = FieldKind::Button,
     .rect = {240, 2400, 1335, 420},
     .text = "Select",
     .tab = 2,
     .roles = EntryConventions::KeyRole,
     .defaultButton = true},
};
} // namespace

frmDIRECT::frmDIRECT(QWidget* parent) : QDialog(parent) {
    entry = new EntryConventions(this, EntryConventions::dialog());
    const FormFields f = buildWindow(this,
                                     {.name = "frmDIRECT",
                                      .title = "Bowler Directory",
                                      .width = 4440,
                                      .height = 2070,
                                      .background = entrycolour::purple},
                                     kFields, entry);
    Label1 = f.get<QLabel>("Label1");
    Label2 = f.get<QLabel>("Label2");
    Label3 = f.get<QLabel>("Label3");
    txtNAME = f.get<QLineEdit>("txtNAME");
    lblBP_PTNUM1 = f.get<QLabel>("lblBP_PTNUM1");
    lblBP_PEMAIL = f.get<QLabel>("lblBP_PEMAIL");
    cmdEXIT = f.get<QPushButton>("cmdEXIT");
    cmdSELECT = f.get<QPushButton>("cmdSELECT");
    // Reset so that a new directory shows no bowler until one is chosen in the list.
    AppState.selectedBowlerId = -1;
    // Lets the entry conventions close the dialog the same way Exit does.
    entry->exitCommand = [this] { reject(); };
    connect(cmdSELECT, &QPushButton::clicked, this, &frmDIRECT::search);
    connect(cmdEXIT, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDIRECT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateDirectory();
}

void frmDIRECT::activateDirectory() {
    // The shared list may still be on screen from an earlier search.
    if (auto* list = Screens::find<frmSELWIN>())
        list->hide();
    setStatusText(QStringLiteral("Enter Last Name, First Name"));
    txtNAME->setFocus();
    DataConnection& c = DataConnections::instance().SelWinData;
    QSqlDatabase db = c.database();
    // Without an open connection, the fields keep what they already show.
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT BP_PLNAME, BP_PFNAME, BP_PTNUM1, BP_PEMAILNO FROM BPBOWLER WHERE BP_PIDNUM = ?"));
    q.addBindValue(AppState.selectedBowlerId);
    if (q.exec() && q.next()) {
        // Shown as "LAST, FIRST", the form SplitTypedName reads back, so pressing Enter searches
        // for the same bowler again.
        txtNAME->setText(NullToEmpty(q.value(0)).toString() + QStringLiteral(", ") +
                         NullToEmpty(q.value(1)).toString());
        lblBP_PTNUM1->setText(NullToEmpty(q.value(2)).toString());
        lblBP_PEMAIL->setText(NullToEmpty(q.value(3)).toString());
        SelectAllOnFocus(txtNAME);
    }
    // Frees the statement, so no query stays open while the dialog waits for input.
    q.finish();
}

void frmDIRECT::search() {
    txtNAME->setFocus();
    frmSELWIN& list = Screens::single<frmSELWIN>();
    QString error;
    if (!list.search(SplitTypedName(txtNAME->text()), &error)) {
        showMessage(QStringLiteral("The bowlers could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    }
    // No list is shown for an empty result, and the name box keeps its text for correction.
    if (list.model()->rowCount() == 0) {
        showMessage(QStringLiteral("Name not found.  Please Re-enter."), QStringLiteral("Msg"));
        return;
    }
    // Unlike the select dialog, even a single match goes through the list.
    list.showModal();
    // Back in the directory: show the bowler chosen, if any.
    activateDirectory();
}

void OpenDirectory() {
    // A new dialog on the stack each time, destroyed when exec returns.
    frmDIRECT directory;
    directory.exec();
}

/*
 * The Select Bowler dialog behind SelectBowlerDialog: a single instance from Screens::single,
 * reset and run modally for each request. search fills the shared frmSELWIN list. A single exact
 * match is taken at once; otherwise the list is shown, and accepting it accepts this dialog. The
 * chosen bowler reaches the caller through AppState.selectedBowlerId, and the name box starts from
 * AppState.currentBowlerName.
 */
#include "lookup/frmSELECT.h"

#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "core/TextHelpers.h"
#include "core/ValueHelpers.h"
#include "lookup/frmSELWIN.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const FieldSpec kFields[] = {
    {.name = "Label1",
     .rect = {240, 120, 1200, 255},
     .text = "Name",
     .style = fieldstyle::caption(entrycolour::purple)},
    {.name = "txtNAME",
     .kind = FieldKind::Text,
     .rect = {240, 390, 3975, 345},
     .tab = 0,
     .roles = EntryConventions::EnterRole | EntryConventions::KeyRole,
     .style = fieldstyle::nameBox()},
    {.name = "cmdSELECT",
     .kind = FieldKind::Button,
     .rect = {720, 930, 1335, 420},
     .text = "&Select",
     .tab = 1,
     .roles = EntryConventions::KeyRole,
     .defaultButton = true},
    {.name = "cmdEXIT",
     .kind = FieldKind::Button,
     .rect = {2460, 930, 1335, 420},
     .text = "&Exit",
     .tab = 2,
     .roles = EntryConventions::KeyRole},
};
} // namespace

frmSELECT::frmSELECT() {
    entry = new EntryConventions(this, EntryConventions::dialog());
    const FormFields f = buildWindow(this,
                                     {.name = "frmSELECT",
                                      .title = "Select Bowler",
                                      .width = 4515,
                                      .height = 1800,
                                      .background = entrycolour::purple},
                                     kFields, entry);
    Label1 = f.get<QLabel>("Label1");
    txtNAME = f.get<QLineEdit>("txtNAME");
    cmdSELECT = f.get<QPushButton>("cmdSELECT");
    cmdEXIT = f.get<QPushButton>("cmdEXIT");
    entry->exitCommand = [this] { reject(); };
    connect(cmdSELECT, &QPushButton::clicked, this, &frmSELECT::search);
    connect(cmdEXIT, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSELECT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateDialog();
}

void frmSELECT::activateDialog() {
    if (auto* list = Screens::find<frmSELWIN>())
        list->hide();
    setStatusText(QStringLiteral("Enter Last Name, First Name"));
    // Offers the name of the bowler last chosen, all selected so that typing replaces it.
    txtNAME->setText(AppState.currentBowlerName);
    txtNAME->setFocus();
    SelectAllOnFocus(txtNAME);
}

void frmSELECT::search() {
    txtNAME->setFocus();
    const TypedName typed = SplitTypedName(txtNAME->text());
    frmSELWIN& list = Screens::single<frmSELWIN>();
    QString error;
    if (!list.search(typed, &error)) {
        showMessage(QStringLiteral("The bowlers could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    }
    BowlerListModel* rows = list.model();
    if (rows->rowCount() == 0) {
        showMessage(QStringLiteral("Name not found.  Please Re-enter."), QStringLiteral("Msg"));
        return;
    }
    // Applies only when the whole result is one row; canFetchMore being false means no later page
    // exists.
    if (rows->rowCount() == 1 && !rows->canFetchMore({})) {
        const BowlerRow& only = rows->row(0);
        // The typed parts are upper-cased with NameKey and compared with the trimmed stored names.
        // For example, "smith, jo" picks SMITH / JO at once, but "smith" does not, since its empty
        // first part differs from JO. A typed * or ? never matches exactly.
        if (trimSpaces(only.last) == NameKey(typed.last) &&
            trimSpaces(only.first) == NameKey(typed.first)) {
            // Stored as "LAST,  FIRST", with two spaces.
            AppState.currentBowlerName = only.last + QStringLiteral(",  ") + only.first;
            AppState.selectedBowlerId = only.id;
            QCoreApplication::processEvents();
            list.hide();
            accept();
            return;
        }
    }
    // Accepting in the list accepts this dialog as well.
    if (list.showModal() == QDialog::Accepted) {
        accept();
        return;
    }
    // Back from the list with Esc: ready for another try.
    activateDialog();
}

int32_t SelectBowlerDialog(const QString& caption) {
    frmSELECT& dialog = Screens::single<frmSELECT>();
    if (dialog.isVisible())
        return -1; // already asking
    // Reset so that a cancelled dialog returns -1.
    AppState.selectedBowlerId = -1;
    dialog.txtNAME->clear();
    // A window activation of the last opening that was typed through before
    // its queued check ran would clear the name's selection at this opening.
    QCoreApplication::sendPostedEvents(dialog.txtNAME);
    dialog.setWindowTitle(caption);
    dialog.exec();
    // Stays -1 unless a choice was made during exec.
    return AppState.selectedBowlerId;
}

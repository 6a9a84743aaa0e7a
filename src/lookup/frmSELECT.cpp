#include "lookup/frmSELECT.h"

#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/Prompter.h"
#include "core/Scaling.h"
#include "core/TextHelpers.h"
#include "core/Twips.h"
#include "core/ValueHelpers.h"
#include "core/frmMAIN.h"
#include "lookup/frmSELWIN.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
frmSELECT* g_select = nullptr;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, double left,
                    double top) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    placeTwips(b, left, top, 1335, 420);
    return b;
}
} // namespace

frmSELECT& frmSELECT::instance() {
    if (!g_select)
        g_select = new frmSELECT();
    return *g_select;
}

bool frmSELECT::exists() {
    return g_select != nullptr;
}

frmSELECT::~frmSELECT() {
    if (g_select == this)
        g_select = nullptr;
}

frmSELECT::frmSELECT() {
    setObjectName(QStringLiteral("frmSELECT"));
    setWindowTitle(QStringLiteral("Select Bowler"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setColours(this, entrycolour::purple, entrycolour::white);

    Label1 = new QLabel(QStringLiteral("Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTwipFont(Label1, QStringLiteral("MS Sans Serif"), 8.25, true);
    setColours(Label1, entrycolour::purple, entrycolour::white, true);
    placeTwips(Label1, 240, 120, 1200, 255);

    txtNAME = new QLineEdit(this);
    txtNAME->setObjectName(QStringLiteral("txtNAME"));
    setTwipFont(txtNAME, QStringLiteral("MS Sans Serif"), 9.75, true);
    setColours(txtNAME, entrycolour::white, entrycolour::black); // not the dialog's purple
    placeTwips(txtNAME, 240, 390, 3975, 345);

    cmdSELECT = button(this, "cmdSELECT", QStringLiteral("&Select"), 720, 930);
    cmdSELECT->setDefault(true);
    cmdEXIT = button(this, "cmdEXIT", QStringLiteral("&Exit"), 2460, 930);

    setFormSizeTwips(this, 4515, 1800);
    setFixedSize(size());
    ScaleForm(this, AppState.screenMode);
    CenterForm(this);

    entry = new EntryConventions(this, EntryConventions::dialog());
    entry->defaultButton = cmdSELECT;
    entry->exitCommand = [this] { reject(); };
    entry->wire(txtNAME, EntryConventions::EnterRole | EntryConventions::KeyRole);
    entry->wire(cmdSELECT, EntryConventions::KeyRole);
    entry->wire(cmdEXIT, EntryConventions::KeyRole);

    connect(cmdSELECT, &QPushButton::clicked, this, &frmSELECT::search);
    connect(cmdEXIT, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSELECT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateDialog();
}

void frmSELECT::activateDialog() {
    if (frmSELWIN::exists())
        frmSELWIN::instance().hide();
    if (frmMAIN::exists())
        frmMAIN::instance().setStatus(QStringLiteral("Enter Last Name, First Name"));
    txtNAME->setText(AppState.currentBowlerName);
    txtNAME->setFocus();
    SelectAllOnFocus(txtNAME);
}

void frmSELECT::search() {
    txtNAME->setFocus();
    const TypedName typed = SplitTypedName(txtNAME->text());
    frmSELWIN& list = frmSELWIN::instance();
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
    if (rows->rowCount() == 1 && !rows->canFetchMore({})) {
        const BowlerRow& only = rows->row(0);
        if (trimSpaces(only.last) == NameKey(typed.last) &&
            trimSpaces(only.first) == NameKey(typed.first)) {
            AppState.currentBowlerName = only.last + QStringLiteral(",  ") + only.first;
            AppState.selectedBowlerId = only.id;
            QCoreApplication::processEvents();
            list.hide();
            accept();
            return;
        }
    }
    if (list.showModal() == QDialog::Accepted) {
        accept();
        return;
    }
    // Back from the list with Esc: ready for another try.
    activateDialog();
}

int32_t SelectBowlerDialog(const QString& caption) {
    frmSELECT& dialog = frmSELECT::instance();
    if (dialog.isVisible())
        return -1; // already asking
    AppState.selectedBowlerId = -1;
    dialog.txtNAME->clear();
    dialog.setWindowTitle(caption);
    dialog.exec();
    return AppState.selectedBowlerId;
}

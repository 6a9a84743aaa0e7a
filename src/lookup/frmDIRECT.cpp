#include "lookup/frmDIRECT.h"

#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/Prompter.h"
#include "core/Scaling.h"
#include "core/TextHelpers.h"
#include "core/Twips.h"
#include "core/ValueHelpers.h"
#include "core/frmMAIN.h"
#include "data/frmDAT.h"
#include "lookup/frmSELWIN.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {
QLabel* caption(QWidget* parent, const char* name, const QString& text, double left, double top,
                double width) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    setTwipFont(l, QStringLiteral("MS Sans Serif"), 8.25, true);
    setColours(l, entrycolour::purple, entrycolour::white, true);
    placeTwips(l, left, top, width, 255);
    return l;
}
} // namespace

frmDIRECT::frmDIRECT(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDIRECT"));
    setWindowTitle(QStringLiteral("Bowler Directory"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setColours(this, entrycolour::purple, entrycolour::white);

    Label1 = caption(this, "Label1", QStringLiteral("Name"), 240, 60, 1200);
    txtNAME = new QLineEdit(this);
    txtNAME->setObjectName(QStringLiteral("txtNAME"));
    setTwipFont(txtNAME, QStringLiteral("MS Sans Serif"), 9.75, true);
    setColours(txtNAME, entrycolour::white, entrycolour::black); // not the dialog's purple
    placeTwips(txtNAME, 240, 300, 3975, 345);
    Label2 = caption(this, "Label2", QStringLiteral("Phone:"), 240, 750, 735);
    lblBP_PTNUM1 = caption(this, "lblBP_PTNUM1", QString(), 1020, 750, 3195);
    Label3 = caption(this, "Label3", QStringLiteral("Email:"), 240, 1020, 735);
    lblBP_PEMAIL = caption(this, "lblBP_PEMAIL", QString(), 1020, 1020, 3195);

    cmdEXIT = new QPushButton(QStringLiteral("&Exit"), this);
    cmdEXIT->setObjectName(QStringLiteral("cmdEXIT"));
    cmdEXIT->setAutoDefault(false);
    placeTwips(cmdEXIT, 1560, 1260, 1335, 375);
    // Below the visible area: there only so that Enter runs the search.
    cmdSELECT = new QPushButton(QStringLiteral("Select"), this);
    cmdSELECT->setObjectName(QStringLiteral("cmdSELECT"));
    cmdSELECT->setDefault(true);
    placeTwips(cmdSELECT, 240, 2400, 1335, 420);

    setFormSizeTwips(this, 4440, 2070);
    setFixedSize(size());
    ScaleForm(this, AppState.screenMode);
    CenterForm(this);
    AppState.selectedBowlerId = -1;

    entry = new EntryConventions(this, EntryConventions::dialog());
    entry->defaultButton = cmdSELECT;
    entry->exitCommand = [this] { reject(); };
    entry->wire(txtNAME, EntryConventions::EnterRole | EntryConventions::KeyRole);
    entry->wire(cmdEXIT, EntryConventions::KeyRole);
    entry->wire(cmdSELECT, EntryConventions::KeyRole);

    connect(cmdSELECT, &QPushButton::clicked, this, &frmDIRECT::search);
    connect(cmdEXIT, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDIRECT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateDirectory();
}

void frmDIRECT::activateDirectory() {
    if (frmSELWIN::exists())
        frmSELWIN::instance().hide();
    if (frmMAIN::exists())
        frmMAIN::instance().setStatus(QStringLiteral("Enter Last Name, First Name"));
    txtNAME->setFocus();
    DataConnection& c = frmDAT::instance().SelWinData;
    QSqlDatabase db = c.database();
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT BP_PLNAME, BP_PFNAME, BP_PTNUM1, BP_PEMAILNO FROM BPBOWLER WHERE BP_PIDNUM = ?"));
    q.addBindValue(AppState.selectedBowlerId);
    if (q.exec() && q.next()) {
        txtNAME->setText(NullToEmpty(q.value(0)).toString() + QStringLiteral(", ") +
                         NullToEmpty(q.value(1)).toString());
        lblBP_PTNUM1->setText(NullToEmpty(q.value(2)).toString());
        lblBP_PEMAIL->setText(NullToEmpty(q.value(3)).toString());
        SelectAllOnFocus(txtNAME);
    }
    q.finish();
}

void frmDIRECT::search() {
    txtNAME->setFocus();
    frmSELWIN& list = frmSELWIN::instance();
    QString error;
    if (!list.search(SplitTypedName(txtNAME->text()), &error)) {
        showMessage(QStringLiteral("The bowlers could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    }
    if (list.model()->rowCount() == 0) {
        showMessage(QStringLiteral("Name not found.  Please Re-enter."), QStringLiteral("Msg"));
        return;
    }
    list.showModal();
    // Back in the directory: show the bowler chosen, if any.
    activateDirectory();
}

void OpenDirectory() {
    frmDIRECT directory;
    directory.exec();
}

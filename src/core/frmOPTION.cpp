/*
 * Builds the "Question" dialog from a field table, then shapes it at each show according to a mode
 * letter held in the hidden label lblOPTTYPE. setQuestion must run before the dialog is shown,
 * since showEvent reads the mode and the default flag it stores. Mode "S" shows Save, Save as New
 * Card and Cancel; "N" shows only Save and Cancel, moved inward; "O" shows Ok alone. Each answer
 * button stores its word in m_choice and accepts, so callers read choice() rather than the
 * dialog's result.
 */
#include "core/frmOPTION.h"

#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/Scaling.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Design units, not pixels; every button sits on this one row.
const double kButtonTop = 900;
// cmdOK shares cmdSAVENEW's place because no mode shows both; the hidden mode label starts as "S",
// the three-button form.
const FieldSpec kFields[] = {
    {.name = "lblCMSG", .rect = {120, 120, 4170, 600}, .style = fieldstyle::font(8.25, true)},
    {.name = "cmdSAVE",
     .kind = FieldKind::Button,
     .rect = {120, kButtonTop, 1335, 375},
     .text = "&Save",
     .tab = 0,
     .style = fieldstyle::font(8.25)},
    {.name = "cmdSAVENEW",
     .kind = FieldKind::Button,
     .rect = {1537, kButtonTop, 1335, 375},
     .text = "Save as New Card",
     .tab = 1,
     // The longest caption between two buttons: one font step smaller.
     .style = fieldstyle::font(7.5)},
    {.name = "cmdCANCEL",
     .kind = FieldKind::Button,
     .rect = {2955, kButtonTop, 1335, 375},
     .text = "&Cancel",
     .tab = 2,
     .style = fieldstyle::font(8.25)},
    {.name = "cmdOK",
     .kind = FieldKind::Button,
     .rect = {1537, kButtonTop, 1335, 375},
     .text = "&Ok",
     .tab = 3,
     .style = fieldstyle::font(8.25),
     .visible = false},
    {.name = "lblOPTTYPE", .kind = FieldKind::Hidden, .text = "S"},
};
} // namespace

frmOPTION::frmOPTION(QWidget* parent) : QDialog(parent) {
    const FormFields f = buildWindow(
        this, {.name = "frmOPTION", .title = "Question", .width = 4500, .height = 1770}, kFields);
    lblCMSG = f.get<QLabel>("lblCMSG");
    lblCMSG->setWordWrap(true);
    lblOPTTYPE = f.get<QLabel>("lblOPTTYPE");
    cmdSAVE = f.get<QPushButton>("cmdSAVE");
    cmdSAVENEW = f.get<QPushButton>("cmdSAVENEW");
    cmdCANCEL = f.get<QPushButton>("cmdCANCEL");
    cmdOK = f.get<QPushButton>("cmdOK");
    // Cancel also accepts the dialog, so exec() reports Accepted for every answer and only
    // choice() tells them apart.
    connect(cmdSAVE, &QPushButton::clicked, this, [this] { answer(QStringLiteral("SAVE")); });
    connect(cmdSAVENEW, &QPushButton::clicked, this, [this] { answer(QStringLiteral("SAVENEW")); });
    connect(cmdCANCEL, &QPushButton::clicked, this, [this] { answer(QStringLiteral("CANCEL")); });
    // Ok is a plain notice's button: it closes without an answer of its own.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmOPTION::setQuestion(const SaveQuestion& q) {
    lblCMSG->setText(q.message);
    // The mode only takes effect at the next show.
    lblOPTTYPE->setText(q.mode);
    setWindowTitle(q.title);
    cmdSAVE->setText(q.saveCaption);
    cmdSAVENEW->setText(q.saveNewCaption);
    cmdCANCEL->setText(q.cancelCaption);
    m_cancelByDefault = q.cancelByDefault;
}

void frmOPTION::showEvent(QShowEvent* event) {
    const QString mode = lblOPTTYPE->text();
    const bool notice = mode == QLatin1String("O");
    if (mode == QLatin1String("N")) {
        // Two buttons, moved in towards the middle; the design places move,
        // so scaling again puts them where the screen mode wants them.
        for (auto [button, left] : {std::pair{cmdSAVE, 840.0}, std::pair{cmdCANCEL, 2235.0}}) {
            QRectF d = designGeometry(button);
            d.moveLeft(left);
            setDesignGeometry(button, d);
        }
        // Rescaling turns the changed design places into real geometry, and the dialog is centred
        // only after that.
        ScaleForm(this, AppState.screenMode);
        CenterForm(this);
    }
    cmdSAVE->setVisible(!notice);
    cmdCANCEL->setVisible(!notice);
    // Any mode other than "S", "N" or "O" shows Save and Cancel in their design places.
    cmdSAVENEW->setVisible(mode == QLatin1String("S"));
    cmdOK->setVisible(notice);
    // The default button takes Enter: in mode "S" with cancelByDefault, Enter answers CANCEL.
    QPushButton* first = notice ? cmdOK : (m_cancelByDefault ? cmdCANCEL : cmdSAVE);
    first->setDefault(true);
    // Reset at every show so Esc, the close box or Ok, none of which go through answer(), leave
    // CANCEL as the choice.
    m_choice = QStringLiteral("CANCEL");
    QDialog::showEvent(event);
    // Focus is given after the base show so that it lands on a visible button.
    first->setFocus();
}

void frmOPTION::answer(const QString& choice) {
    m_choice = choice;
    accept();
}

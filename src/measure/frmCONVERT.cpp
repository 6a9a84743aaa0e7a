#include "measure/frmCONVERT.h"

#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/Scaling.h"
#include "core/Twips.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// Outer size: the title bar and borders come out of it.
const double kFormWidth = 3210;
const double kFormHeight = 4575;
const double kBelowCardTop = 550;
} // namespace

namespace {
const FieldSpec kFields[] = {
    {.name = "lblHEADING",
     .rect = {240, 120, 2640, 255},
     .text = "Fraction              Thousandths",
     .style = fieldstyle::font(8.25, true, true)},
    {.name = "lstCONVERT",
     .kind = FieldKind::ListBox,
     .rect = {240, 420, 2640, 3000},
     .tab = 0,
     .style = fieldstyle::font(8.25, true)},
    // Enter in the list does nothing; only the button itself and Esc close.
    {.name = "cmdOK",
     .kind = FieldKind::Button,
     .rect = {1020, 3600, 1080, 375},
     .text = "&Close",
     .tab = 1,
     .style = fieldstyle::font(8.25)},
};
} // namespace

frmCONVERT::frmCONVERT(QWidget* parent) : QDialog(parent) {
    setTwipFont(this, QStringLiteral("MS Sans Serif"), 8.25);
    // Placed and scaled when it loads, against the card screen.
    const FormFields f = buildWindow(this,
                                     {.name = "frmCONVERT",
                                      .title = "Conversion Table",
                                      .width = kFormWidth,
                                      .height = kFormHeight,
                                      .modal = false,
                                      .scale = false,
                                      .placement = WindowPlacement::None},
                                     kFields);
    m_heading = f.get<QLabel>("lblHEADING");
    m_list = f.get<QListWidget>("lstCONVERT");
    m_close = f.get<QPushButton>("cmdOK");
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

void frmCONVERT::setCardScreen(const QWidget* cardScreen) {
    m_cardScreen = cardScreen;
}

void frmCONVERT::setCardScreenGeometry(const QRect& frame) {
    m_cardScreen = nullptr;
    m_cardFrame = frame;
}

void frmCONVERT::setLines(const QStringList& lines) {
    m_list->clear();
    m_list->addItems(lines);
}

QStringList frmCONVERT::lines() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void frmCONVERT::setVisible(bool visible) {
    // Placing and scaling happen once, before the window first appears.
    const bool firstShow = visible && !m_loaded;
    if (firstShow)
        formLoad();
    QDialog::setVisible(visible);
    // Once shown our own frame is known; line the outer right edges up exactly.
    if (firstShow && m_placed && frameGeometry().right() != m_cardRight)
        move(m_cardRight - frameGeometry().width() + 1, pos().y());
}

void frmCONVERT::formLoad() {
    m_loaded = true;
    const QRect card = m_cardScreen ? m_cardScreen->frameGeometry() : m_cardFrame;
    m_placed = m_cardScreen || m_cardFrame.isValid();
    const int top = card.top() + twips::toPixelsY(kBelowCardTop);
    ScaleForm(this, AppState.screenMode);
    if (!m_placed)
        return;
    // Our frame is not known until we are shown; setVisible() corrects for it.
    m_cardRight = card.right();
    move(card.left() + card.width() - width(), top);
}

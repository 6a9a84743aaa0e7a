#include "measure/frmCONVERT.h"

#include "core/AppState.h"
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

frmCONVERT::frmCONVERT(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCONVERT"));
    setWindowTitle(QStringLiteral("Conversion Table"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setTwipFont(this, QStringLiteral("MS Sans Serif"), 8.25);

    m_heading = new QLabel(QStringLiteral("Fraction              Thousandths"), this);
    m_heading->setObjectName(QStringLiteral("lblHEADING"));
    setTwipFont(m_heading, QStringLiteral("MS Sans Serif"), 8.25, true, true);
    placeTwips(m_heading, 240, 120, 2640, 255);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstCONVERT"));
    setTwipFont(m_list, QStringLiteral("MS Sans Serif"), 8.25, true);
    placeTwips(m_list, 240, 420, 2640, 3000);

    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("cmdOK"));
    // Enter in the list does nothing; only the button itself and Esc close.
    m_close->setAutoDefault(false);
    setTwipFont(m_close, QStringLiteral("MS Sans Serif"), 8.25);
    placeTwips(m_close, 1020, 3600, 1080, 375);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    setFormSizeTwips(this, kFormWidth, kFormHeight);
    setFixedSize(size());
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

/*
 * Builds the About dialog from a table of field specs, then fills in a drawn logo and the version
 * text from AppState. It also shows an optional web address taken from the constructor. An empty
 * address hides both web labels. Otherwise a left-click on the address label, caught by the
 * dialog's event filter, opens it through the desktop's URL handler.
 */
#include "app/frmABOUT.h"

#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/Twips.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QUrl>

#ifndef ORBPRO_WEB_ADDRESS
#define ORBPRO_WEB_ADDRESS ""
#endif

// Every coordinate is a fraction of sizePx, so the same ball scales to any square size on a
// transparent background.
QPixmap productLogo(int sizePx) {
    QPixmap pm(sizePx, sizePx);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = sizePx;
    // A bowling ball: a shaded sphere with the two finger holes and the thumb hole.
    QRadialGradient shade(QPointF(s * 0.35, s * 0.3), s * 0.7);
    shade.setColorAt(0, QColor(110, 140, 255));
    shade.setColorAt(0.45, QColor(0, 0, 192));
    shade.setColorAt(1, QColor(0, 0, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    // The ball is inset by 4% of the size on each side.
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    p.setBrush(QColor(0, 0, 20));
    const double hole = s * 0.12;
    p.drawEllipse(QPointF(s * 0.40, s * 0.30), hole / 2, hole / 2);
    p.drawEllipse(QPointF(s * 0.60, s * 0.30), hole / 2, hole / 2);
    // The thumb hole, lower and centred, has radius 0.6 of the hole size against 0.5 for the two
    // finger holes.
    p.drawEllipse(QPointF(s * 0.50, s * 0.55), hole * 0.6, hole * 0.6);
    QFont f(mapFontFace(QStringLiteral("Arial")));
    f.setBold(true);
    // A fifth of the size, e.g. 256 gives 51 pixels; at least 1 so very small sizes still give a
    // valid font.
    f.setPixelSize(std::max(1, sizePx / 5));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, s * 0.66, s, s * 0.22), Qt::AlignCenter, QStringLiteral("ORB"));
    return pm;
}

QString frmABOUT::configuredAddress() {
    return QStringLiteral(ORBPRO_WEB_ADDRESS).trimmed();
}

namespace {
// Each rect is x, y, width, height in the same units as the window's width 4140 and height 2070;
// the names are looked up again after building.
const FieldSpec kFields[] = {
    {.name = "imgLOGO", .kind = FieldKind::Image, .rect = {120, 120, 720, 720}},
    {.name = "lblcapTITLE",
     .rect = {960, 105, 2970, 345},
     .text = "ORB Pro Shop",
     .style = fieldstyle::font(13.5, true)},
    {.name = "lblcapPROGVER", .rect = {960, 450, 2970, 255}, .style = fieldstyle::font(9.75, true)},
    {.name = "lblcapWEB",
     .rect = {60, 930, 960, 225},
     .text = "Web Page:",
     .align = Qt::AlignRight | Qt::AlignTop,
     .style = fieldstyle::font(8.25)},
    {.name = "lblWEBPAGE",
     .rect = {1080, 930, 2850, 225},
     .style = fieldstyle::font(8.25, true, true)},
    {.name = "cmdOK",
     .kind = FieldKind::Button,
     .rect = {1515, 1260, 1020, 345},
     .text = "&Ok",
     .tab = 0,
     .style = fieldstyle::font(8.25),
     .defaultButton = true},
};
} // namespace

frmABOUT::frmABOUT(QWidget* parent, const QString& webAddress)
    : QDialog(parent), m_address(webAddress.trimmed()) {
    const FormFields f = buildWindow(this,
                                     {.name = "frmABOUT",
                                      .title = "About ORB Pro Shop for Windows",
                                      .width = 4140,
                                      .height = 2070,
                                      .systemMenu = true},
                                     kFields);
    // The lookups use the names in kFields, so a renamed field must change in both places.
    imgLOGO = f.get<QLabel>("imgLOGO");
    imgLOGO->setPixmap(productLogo(256));
    lblcapTITLE = f.get<QLabel>("lblcapTITLE");
    lblcapPROGVER = f.get<QLabel>("lblcapPROGVER");
    lblcapWEB = f.get<QLabel>("lblcapWEB");
    lblWEBPAGE = f.get<QLabel>("lblWEBPAGE");
    lblWEBPAGE->setText(m_address);
    setColours(lblWEBPAGE, palette().color(QPalette::Window), QColor(0, 0, 192), true);
    lblWEBPAGE->setCursor(Qt::PointingHandCursor);
    // Clicks on the address label reach eventFilter, which opens the page.
    lblWEBPAGE->installEventFilter(this);
    lblcapWEB->setVisible(!m_address.isEmpty());
    lblWEBPAGE->setVisible(!m_address.isEmpty());
    cmdOK = f.get<QPushButton>("cmdOK");
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    lblcapPROGVER->setText(QStringLiteral("for Windows ") + AppState.versionText);
}

void frmABOUT::openWebPage() {
    if (m_address.isEmpty())
        return;
    // fromUserInput also turns an address without a scheme into a URL; an invalid result opens
    // nothing.
    const QUrl url = QUrl::fromUserInput(m_address);
    if (url.isValid())
        QDesktopServices::openUrl(url); // no browser or a failed start: nothing to tell
}

bool frmABOUT::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on the address label is taken and consumed; every other event
    // goes on to QDialog.
    if (watched == lblWEBPAGE && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openWebPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

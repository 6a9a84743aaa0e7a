#include "app/frmABOUT.h"

#include "core/AppState.h"
#include "core/Scaling.h"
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
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    p.setBrush(QColor(0, 0, 20));
    const double hole = s * 0.12;
    p.drawEllipse(QPointF(s * 0.40, s * 0.30), hole / 2, hole / 2);
    p.drawEllipse(QPointF(s * 0.60, s * 0.30), hole / 2, hole / 2);
    p.drawEllipse(QPointF(s * 0.50, s * 0.55), hole * 0.6, hole * 0.6);
    QFont f(mapFontFace(QStringLiteral("Arial")));
    f.setBold(true);
    f.setPixelSize(std::max(1, sizePx / 5));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, s * 0.66, s, s * 0.22), Qt::AlignCenter, QStringLiteral("ORB"));
    return pm;
}

QString frmABOUT::configuredAddress() {
    return QStringLiteral(ORBPRO_WEB_ADDRESS).trimmed();
}

frmABOUT::frmABOUT(QWidget* parent, const QString& webAddress)
    : QDialog(parent), m_address(webAddress.trimmed()) {
    setObjectName(QStringLiteral("frmABOUT"));
    setWindowTitle(QStringLiteral("About ORB Pro Shop for Windows"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    imgLOGO = new QLabel(this);
    imgLOGO->setObjectName(QStringLiteral("imgLOGO"));
    imgLOGO->setPixmap(productLogo(256));
    imgLOGO->setScaledContents(true);
    placeTwips(imgLOGO, 120, 120, 720, 720, ControlKind::Image);

    auto text = [this](const char* name, const QString& caption, double pointSize, bool bold) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        setTwipFont(l, QStringLiteral("MS Sans Serif"), pointSize, bold);
        return l;
    };
    lblcapTITLE = text("lblcapTITLE", QStringLiteral("ORB Pro Shop"), 13.5, true);
    placeTwips(lblcapTITLE, 960, 105, 2970, 345);
    lblcapPROGVER = text("lblcapPROGVER", QString(), 9.75, true);
    placeTwips(lblcapPROGVER, 960, 450, 2970, 255);
    lblcapWEB = text("lblcapWEB", QStringLiteral("Web Page:"), 8.25, false);
    lblcapWEB->setAlignment(Qt::AlignRight | Qt::AlignTop);
    placeTwips(lblcapWEB, 60, 930, 960, 225);

    lblWEBPAGE = text("lblWEBPAGE", m_address, 8.25, true);
    QFont link = lblWEBPAGE->font();
    link.setUnderline(true);
    lblWEBPAGE->setFont(link);
    setColours(lblWEBPAGE, palette().color(QPalette::Window), QColor(0, 0, 192), true);
    lblWEBPAGE->setCursor(Qt::PointingHandCursor);
    lblWEBPAGE->installEventFilter(this);
    placeTwips(lblWEBPAGE, 1080, 930, 2850, 225);
    lblcapWEB->setVisible(!m_address.isEmpty());
    lblWEBPAGE->setVisible(!m_address.isEmpty());

    cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    setTwipFont(cmdOK, QStringLiteral("MS Sans Serif"), 8.25);
    placeTwips(cmdOK, 1515, 1260, 1020, 345);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // Load: size, scaling, centring, version.
    setFormSizeTwips(this, 4140, 2070);
    setFixedSize(size());
    ScaleForm(this, AppState.screenMode);
    CenterForm(this);
    lblcapPROGVER->setText(QStringLiteral("for Windows ") + AppState.versionText);
}

void frmABOUT::openWebPage() {
    if (m_address.isEmpty())
        return;
    const QUrl url = QUrl::fromUserInput(m_address);
    if (url.isValid())
        QDesktopServices::openUrl(url); // no browser or a failed start: nothing to tell
}

bool frmABOUT::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblWEBPAGE && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openWebPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "print/frmIMAGE.h"

#include "core/FormBuilder.h"
#include "core/Screens.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

namespace {
struct PictureSpec {
    const char* name;
    int width;
    int height;
    void (*paint)(QPainter&);
};

const PictureSpec kPictures[] = {
    {"imgCARDTEMPLATE", 355, 298, PaintCardTemplate},
    {"imgPAP", 157, 160, PaintPapPanel},
    {"imgLARROW", 51, 10, PaintLeftArrow},
    {"imgRARROWR", 51, 10, PaintRightArrow},
};

QRectF twipsOf(int width, int height, double top) {
    return {0, top, width * kTwipsPerPicturePixel, height * kTwipsPerPicturePixel};
}

const FieldSpec kFields[] = {
    {.name = "imgCARDTEMPLATE", .kind = FieldKind::Image, .rect = twipsOf(355, 298, 0)},
    {.name = "imgPAP", .kind = FieldKind::Image, .rect = twipsOf(157, 160, 4500)},
    {.name = "imgLARROW", .kind = FieldKind::Image, .rect = twipsOf(51, 10, 7000)},
    {.name = "imgRARROWR", .kind = FieldKind::Image, .rect = twipsOf(51, 10, 7200)},
};

// Black pen one pixel wide; heads and text are filled.
void blackPen(QPainter& p) {
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::black);
}

// An arrowhead: its tip, the direction it points (unit vector), its length and
// half its width.
void head(QPainter& p, const QPointF& tip, const QPointF& dir, double length, double half) {
    const QPointF back = tip - dir * length;
    const QPointF side(-dir.y() * half, dir.x() * half);
    const QPointF points[] = {tip, back + side, back - side};
    p.drawPolygon(points, 3);
}

// A horizontal arrow over the pixel box x1..x2, y1..y2 (inclusive), with heads
// at the ends asked for.
void horizontalArrow(QPainter& p, double x1, double x2, double y1, double y2, bool leftHead,
                     bool rightHead) {
    const double yc = (y1 + y2) / 2;
    const double half = (y2 - y1) / 2;
    const double length = half * 1.4 + 1;
    p.drawLine(QPointF(leftHead ? x1 + length : x1, yc), QPointF(rightHead ? x2 - length : x2, yc));
    if (leftHead)
        head(p, {x1, yc}, {-1, 0}, length, half);
    if (rightHead)
        head(p, {x2, yc}, {1, 0}, length, half);
}

void verticalArrow(QPainter& p, double x1, double x2, double y1, double y2) {
    const double xc = (x1 + x2) / 2;
    const double half = (x2 - x1) / 2;
    const double length = half * 1.4 + 1;
    p.drawLine(QPointF(xc, y1 + length), QPointF(xc, y2 - length));
    head(p, {xc, y1}, {0, -1}, length, half);
    head(p, {xc, y2}, {0, 1}, length, half);
}

// A span: from the edge of one circle to the edge of the other, with a head at
// each end, left open between two rows where the value is written.
void spanLine(QPainter& p, const QPointF& from, const QPointF& to, double radius, double gapTop,
              double gapBottom) {
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    const QPointF u = d / len;
    const QPointF a = from + u * (radius + 1);
    const QPointF b = to - u * (radius + 1);
    auto atRow = [&](double y) { return a + (b - a) * ((y - a.y()) / (b.y() - a.y())); };
    const double length = 8;
    const double half = 3.5;
    p.drawLine(a + u * (length - 1), atRow(gapTop - 1));
    p.drawLine(atRow(gapBottom + 1), b - u * (length - 1));
    head(p, a, -u, length, half);
    head(p, b, u, length, half);
}

// A caption filling exactly the pixel box x1..x2, y1..y2 (its ink, not its
// line box), so it sits where the panel's values expect it.
void caption(QPainter& p, const QString& text, double x1, double y1, double x2, double y2) {
    QFont font(mapFontFace(QStringLiteral("Arial")));
    font.setPixelSize(100);
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    const QRectF box(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    QTransform t;
    t.translate(box.left(), box.top());
    t.scale(box.width() / ink.width(), box.height() / ink.height());
    t.translate(-ink.left(), -ink.top());
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(t.map(path));
    p.restore();
}

QImage renderPicture(const PictureSpec& spec) {
    QImage image(spec.width, spec.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Pure black on white: no grey edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    spec.paint(p);
    return image;
}
} // namespace

void PaintCardTemplate(QPainter& p) {
    blackPen(p);
    const double r = 30.5; // 61 pixels across
    const QPointF left(85, 58);
    const QPointF right(277, 61);
    const QPointF thumb(181, 244);
    p.setBrush(Qt::NoBrush);
    for (const QPointF& c : {left, right, thumb})
        p.drawEllipse(c, r, r);
    p.setBrush(Qt::black);
    // Lateral pitches above the finger holes.
    horizontalArrow(p, 67, 95, 8, 17, true, true);
    horizontalArrow(p, 271, 299, 8, 17, true, true);
    // Forward and reverse pitches outside them.
    verticalArrow(p, 13, 22, 46, 69);
    verticalArrow(p, 331, 340, 46, 69);
    // The bridge: from the gap where it is written out to each finger hole.
    horizontalArrow(p, left.x() + r + 1, 153, 54, 62, true, false);
    horizontalArrow(p, 204, right.x() - r - 1, 54, 62, false, true);
    // The spans, open where their values are written.
    spanLine(p, left, thumb, r, 141, 158);
    spanLine(p, right, thumb, r, 141, 158);
    // Thumb pitches: a four-way cross.
    horizontalArrow(p, 8, 72, 256, 265, true, true);
    verticalArrow(p, 36, 44, 243, 278);
}

void PaintPapPanel(QPainter& p) {
    blackPen(p);
    caption(p, QStringLiteral("PAP:"), 7, 6, 35, 15);
    caption(p, QStringLiteral("PAP U/D:"), 45, 42, 99, 51);
    verticalArrow(p, 130, 139, 33, 56);
    caption(p, QStringLiteral("Thumb Oval"), 10, 66, 85, 75);
    // The cross whose quarters hold the oval values.
    p.drawLine(QPointF(9, 105), QPointF(93, 105));
    p.drawLine(QPointF(51, 81), QPointF(51, 129));
    caption(p, QStringLiteral("An:"), 2, 144, 21, 153);
    caption(p, QStringLiteral("Em:"), 79, 144, 100, 153);
}

void PaintLeftArrow(QPainter& p) {
    blackPen(p);
    horizontalArrow(p, 0, 50, 0, 9, true, false);
}

void PaintRightArrow(QPainter& p) {
    blackPen(p);
    horizontalArrow(p, 0, 50, 0, 9, false, true);
}

frmIMAGE::frmIMAGE() {
    setObjectName(QStringLiteral("frmIMAGE"));
    setWindowTitle(QStringLiteral("Images"));
    const FormFields fields = buildFields(this, kFields);
    for (const PictureSpec& spec : kPictures) {
        auto* label = fields.get<QLabel>(QString::fromLatin1(spec.name));
        const QImage image = renderPicture(spec);
        label->setPixmap(QPixmap::fromImage(image));
        label->setProperty("orbPicture", QVariant::fromValue(image));
    }
    setFixedSize(twips::toPixelsX(355 * kTwipsPerPicturePixel), twips::toPixelsY(7400));
}

PrintPicture frmIMAGE::picture(const QString& name) const {
    for (const PictureSpec& spec : kPictures) {
        if (name != QLatin1String(spec.name))
            continue;
        const auto* label = findChild<QLabel*>(name);
        if (!label)
            return {};
        return {name, label->property("orbPicture").value<QImage>(), spec.paint};
    }
    return {};
}

PrintPicture frmIMAGE::get(const QString& name) {
    return Screens::single<frmIMAGE>().picture(name);
}

void frmIMAGE::load() {
    Screens::single<frmIMAGE>();
}

void frmIMAGE::moveOutOfSight() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int right = screen ? screen->geometry().right() : 0;
    move(right + 1, y());
}

void frmIMAGE::showEvent(QShowEvent* event) {
    moveOutOfSight();
    QWidget::showEvent(event);
}

void frmIMAGE::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        moveOutOfSight();
}

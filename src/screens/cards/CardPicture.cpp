#include "screens/cards/CardPicture.h"

#include "core/Twips.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// A filled arrowhead whose tip is at `tip`, pointing along `angle` (radians,
// screen coordinates: y grows downwards).
void drawHead(QPainter& p, const QPointF& tip, double angle, double length, double halfWidth) {
    const QPointF back(tip.x() - length * std::cos(angle), tip.y() - length * std::sin(angle));
    const QPointF side(-std::sin(angle) * halfWidth, std::cos(angle) * halfWidth);
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back + side);
    path.lineTo(back - side);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

// A shaft from `from` to `to`, with heads at the ends asked for.
void drawArrow(QPainter& p, QPointF from, QPointF to, bool headAtFrom, bool headAtTo, double head,
               double halfWidth) {
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const QPointF along(std::cos(angle), std::sin(angle));
    // The shaft stops inside the heads so its square end never shows.
    const QPointF a = headAtFrom ? from + along * head * 0.8 : from;
    const QPointF b = headAtTo ? to - along * head * 0.8 : to;
    p.drawLine(a, b);
    if (headAtFrom)
        drawHead(p, from, angle + M_PI, head, halfWidth);
    if (headAtTo)
        drawHead(p, to, angle, head, halfWidth);
}
} // namespace

CardPicture::CardPicture(Kind kind, QWidget* parent, double headingDegrees)
    : QWidget(parent), m_kind(kind), m_heading(headingDegrees) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CardPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn for the window's design size and grown with it.
    const double designWidth =
        hasDesignGeometry(this) ? twips::toPixelsX(designGeometry(this).width()) : width();
    const double scale = designWidth > 0 ? width() / designWidth : 1.0;
    const double pen = 2 * scale;
    const double head = 5 * scale;
    const double halfWidth = 3 * scale;
    p.setPen(QPen(Qt::white, pen, Qt::SolidLine, Qt::FlatCap));
    const QRectF r = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    const QPointF c = r.center();
    switch (m_kind) {
    case Kind::LeftRight:
        drawArrow(p, {r.left(), c.y()}, {r.right(), c.y()}, true, true, head, halfWidth);
        break;
    case Kind::UpDown:
        drawArrow(p, {c.x(), r.top()}, {c.x(), r.bottom()}, true, true, head, halfWidth);
        break;
    case Kind::Cross:
        drawArrow(p, {r.left(), c.y()}, {r.right(), c.y()}, true, true, head, halfWidth);
        drawArrow(p, {c.x(), r.top()}, {c.x(), r.bottom()}, true, true, head, halfWidth);
        break;
    case Kind::Left:
        drawArrow(p, {r.right(), c.y()}, {r.left(), c.y()}, false, true, head, halfWidth);
        break;
    case Kind::Right:
        drawArrow(p, {r.left(), c.y()}, {r.right(), c.y()}, false, true, head, halfWidth);
        break;
    case Kind::Head:
        // The tip sits on the picture's centre, where the line ends.
        drawHead(p, QRectF(rect()).center(), qDegreesToRadians(-m_heading), head * 1.4, halfWidth);
        break;
    }
}

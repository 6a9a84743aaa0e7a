/*
 * Converts between twips and device units and keeps each control's twip values as dynamic
 * properties: kDesign holds the design rectangle, kDesignPt the design font size, kKind an
 * explicit control kind and kCurrent the rectangle last applied. placeTwips() and
 * setFormSizeTwips() write design and current values; setTwipGeometry() and
 * setFormSizeTwipsCurrent() change only the current value and the pixel geometry, which
 * twipGeometry() reads back without rounding loss. Screen conversions ask the primary screen on
 * every call. The file also maps Windows font faces to local ones and paints the shape and line
 * controls.
 */
#include "core/Twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtMath>

namespace {
const char* kDesign = "orbDesignTwips";
const char* kDesignPt = "orbDesignPointSize";
const char* kKind = "orbControlKind";
const char* kCurrent = "orbTwips";

double screenDpiX() {
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen the conversions use 96 dpi, that is 15 twips per pixel.
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double screenDpiY() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
} // namespace

TwipMapper TwipMapper::screen() {
    return {screenDpiX(), screenDpiY()};
}

TwipMapper TwipMapper::forDevice(const QPaintDevice& device) {
    return {double(device.logicalDpiX()), double(device.logicalDpiY())};
}

int TwipMapper::toUnitsX(double t) const {
    // Rounds to the nearest unit: at 96 dpi there are 1440 / 96 = 15 twips per unit, so 1000 twips
    // is 66.67 and gives 67.
    return qRound(t / perUnitX());
}

int TwipMapper::toUnitsY(double t) const {
    return qRound(t / perUnitY());
}

QRect TwipMapper::toUnits(const QRectF& t) const {
    // Position and size are rounded separately, so the right edge can be one unit away from
    // rounding x + width.
    return {toUnitsX(t.x()), toUnitsY(t.y()), toUnitsX(t.width()), toUnitsY(t.height())};
}

QRectF TwipMapper::toUnitsF(const QRectF& t) const {
    return {t.x() / perUnitX(), t.y() / perUnitY(), t.width() / perUnitX(),
            t.height() / perUnitY()};
}

namespace twips {
double perPixelX() {
    // A mapper is built from the screen on each call, so a change of the primary screen's dpi
    // shows at the next conversion.
    return TwipMapper::screen().perUnitX();
}
double perPixelY() {
    return TwipMapper::screen().perUnitY();
}
int toPixelsX(double t) {
    return qRound(t / perPixelX());
}
int toPixelsY(double t) {
    return qRound(t / perPixelY());
}
double fromPixelsX(int px) {
    return px * perPixelX();
}
double fromPixelsY(int px) {
    return px * perPixelY();
}
} // namespace twips

void placeTwips(QWidget* w, double left, double top, double width, double height,
                ControlKind kind) {
    const QRectF design(left, top, width, height);
    w->setProperty(kDesign, design);
    // Records the font size the control has at placement; a later setTwipFont replaces it with its
    // own size.
    w->setProperty(kDesignPt, w->font().pointSizeF());
    // Auto stores nothing, so controlKind() deduces the kind from the widget's class each time it
    // is asked.
    if (kind != ControlKind::Auto)
        w->setProperty(kKind, static_cast<int>(kind));
    setTwipGeometry(w, design);
}

void setDesignGeometry(QWidget* w, const QRectF& design) {
    w->setProperty(kDesign, design);
    setTwipGeometry(w, design);
}

void setTwipGeometry(QWidget* w, const QRectF& r) {
    // The exact rectangle is stored before rounding, so twipGeometry() later returns 1000 twips
    // rather than 67 × 15 = 1005.
    w->setProperty(kCurrent, r);
    w->setGeometry(twips::toPixelsX(r.x()), twips::toPixelsY(r.y()), twips::toPixelsX(r.width()),
                   twips::toPixelsY(r.height()));
}

void setFormSizeTwips(QWidget* form, double width, double height) {
    form->setProperty(kDesign, QRectF(0, 0, width, height));
    setFormSizeTwipsCurrent(form, width, height);
}

QSizeF frameAllowance(const QWidget* form) {
    // Only top-level framed windows lose twips to a frame; a child widget gets its whole size.
    if (!form->isWindow() || form->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {0, 0};
    switch (form->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
        return {0, 0};
    default:
        return {twips::kFrameWidth, twips::kFrameHeight};
    }
}

void setFormSizeTwipsCurrent(QWidget* form, double width, double height) {
    form->setProperty(kCurrent, QRectF(0, 0, width, height));
    const QSizeF frame = frameAllowance(form);
    // Subtracts the frame before converting: a 4800 × 3600 twip window at 96 dpi gets (4800 − 90)
    // / 15 = 314 by (3600 − 375) / 15 = 215 pixels; max keeps a size smaller than the frame at 0.
    const QSize size(std::max(0, twips::toPixelsX(width - frame.width())),
                     std::max(0, twips::toPixelsY(height - frame.height())));
    // Fixed-size windows keep their fixed size in step with the scaled size.
    if (form->minimumSize() == form->maximumSize())
        form->setFixedSize(size);
    else
        form->resize(size);
}

ControlKind controlKind(const QWidget* w) {
    const QVariant k = w->property(kKind);
    // An explicit kind stored by placeTwips or LineWidget wins over the class tests below.
    if (k.isValid())
        return static_cast<ControlKind>(k.toInt());
    if (qobject_cast<const QLineEdit*>(w))
        return static_cast<const QLineEdit*>(w)->inputMask().isEmpty() ? ControlKind::TextBox
                                                                       : ControlKind::MaskedBox;
    if (qobject_cast<const QComboBox*>(w))
        return ControlKind::ComboBox;
    if (qobject_cast<const QLabel*>(w))
        return ControlKind::Label;
    if (qobject_cast<const QRadioButton*>(w))
        return ControlKind::OptionButton;
    if (qobject_cast<const QCheckBox*>(w))
        return ControlKind::CheckBox;
    if (qobject_cast<const QPushButton*>(w))
        return ControlKind::CommandButton;
    if (qobject_cast<const QGroupBox*>(w))
        return ControlKind::Frame;
    if (qobject_cast<const QAbstractItemView*>(w))
        return ControlKind::ListBox;
    if (qobject_cast<const LineWidget*>(w))
        return ControlKind::Line;
    if (qobject_cast<const ShapeWidget*>(w))
        return ControlKind::Shape;
    // The two text edit classes are matched by class name through inherits(), which also covers
    // their subclasses.
    if (w->inherits("QTextEdit") || w->inherits("QPlainTextEdit"))
        return ControlKind::TextBox;
    return ControlKind::Other;
}

QString controlKindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::TextBox:
        return QStringLiteral("TEXTBOX");
    case ControlKind::Label:
        return QStringLiteral("LABEL");
    case ControlKind::CommandButton:
        return QStringLiteral("COMMANDBUTTON");
    case ControlKind::MaskedBox:
        return QStringLiteral("MASKEDBOX");
    case ControlKind::OptionButton:
        return QStringLiteral("OPTIONBUTTON");
    case ControlKind::CheckBox:
        return QStringLiteral("CHECKBOX");
    case ControlKind::Frame:
        return QStringLiteral("FRAME");
    case ControlKind::ListBox:
        return QStringLiteral("LISTBOX");
    case ControlKind::DBList:
        return QStringLiteral("DBLIST");
    case ControlKind::ComboBox:
        return QStringLiteral("COMBOBOX");
    case ControlKind::Image:
        return QStringLiteral("IMAGE");
    case ControlKind::Shape:
        return QStringLiteral("SHAPE");
    case ControlKind::Line:
        return QStringLiteral("LINE");
    // Auto and Other have no name and fall through to the empty result.
    case ControlKind::Auto:
    case ControlKind::Other:
        break;
    }
    return {};
}

bool hasDesignGeometry(const QWidget* w) {
    return w->property(kDesign).isValid();
}

QRectF designGeometry(const QWidget* w) {
    return w->property(kDesign).toRectF();
}

double designPointSize(const QWidget* w) {
    const QVariant v = w->property(kDesignPt);
    // A widget never placed and never given a twip font reports the size of its current font.
    return v.isValid() ? v.toDouble() : w->font().pointSizeF();
}

QRectF twipGeometry(const QWidget* w) {
    const QVariant current = w->property(kCurrent);
    if (current.isValid()) {
        QRectF r = current.toRectF();
        // A window's stored rectangle holds only its size at 0,0, so its position comes from
        // orbTwipsPos when that property is set.
        if (w->isWindow()) {
            const QVariant pos = w->property("orbTwipsPos");
            if (pos.isValid())
                r.moveTopLeft(pos.toPointF());
        }
        return r;
    }
    // Without stored values the pixel geometry is converted back and rounded to whole twips, with
    // the frame added for a framed window: 314 pixels wide at 96 dpi reads 314 × 15 + 90 = 4800.
    const QRect g = w->geometry();
    const QSizeF frame = frameAllowance(w);
    return QRectF(qRound(twips::fromPixelsX(g.x())), qRound(twips::fromPixelsY(g.y())),
                  qRound(twips::fromPixelsX(g.width()) + frame.width()),
                  qRound(twips::fromPixelsY(g.height()) + frame.height()));
}

QString mapFontFace(const QString& windowsFace) {
    // Every control asks; the answer for a face never changes during a run.
    static QHash<QString, QString> known;
    const auto it = known.constFind(windowsFace);
    if (it != known.constEnd())
        return *it;
    const QString f = windowsFace.toLower();
    QStringList candidates;
    // A face containing "serif" counts as serif only when it does not also contain "sans".
    const bool serif = f.contains(QLatin1String("serif")) && !f.contains(QLatin1String("sans"));
    if (f.contains(QLatin1String("times")) || serif)
        candidates = {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")};
    else if (f.contains(QLatin1String("courier")))
        candidates = {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")};
    else if (f.contains(QLatin1String("arial")))
        candidates = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    else // the Windows sans faces are about as wide as Arial: the narrower face first
        candidates = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    // Only the candidates are asked about, not the list of every family.
    QString chosen = candidates.first();
    for (const QString& c : candidates)
        if (QFontDatabase::hasFamily(c)) {
            chosen = c;
            break;
        }
    // The choice is cached, the fallback included, so each face is looked up at most once per run.
    known.insert(windowsFace, chosen);
    return chosen;
}

void setTwipFont(QWidget* w, const QString& face, double pointSize, bool bold, bool underline,
                 bool italic) {
    QFont font(mapFontFace(face));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setItalic(italic);
    w->setFont(font);
    // Overrides what placeTwips recorded, so this size becomes the design size even when set after
    // placement.
    w->setProperty(kDesignPt, pointSize);
}

void setColours(QWidget* w, const QColor& background, const QColor& text, bool transparent) {
    QPalette p = w->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, background);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    w->setPalette(p);
    // A transparent widget does not fill its background, so its parent shows through although the
    // palette carries the colour.
    w->setAutoFillBackground(!transparent);
}

ShapeWidget::ShapeWidget(QWidget* parent) : QWidget(parent) {}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (form != Form::Rectangle) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Insets by half the pen width so the stroke, centred on the outline, stays inside the
        // widget.
        const double half = borderWidth / 2.0;
        const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
        painter.setPen(borderWidth > 0 ? QPen(borderColour, borderWidth) : QPen(Qt::NoPen));
        if (form == Form::Arc) {
            // QPainter takes arc angles in sixteenths of a degree, so 90 degrees becomes 1440.
            painter.drawArc(box, qRound(startAngle * 16), qRound(spanAngle * 16));
            return;
        }
        painter.setBrush(fillColour.isValid() ? QBrush(fillColour) : QBrush(Qt::NoBrush));
        painter.drawEllipse(box);
        return;
    }
    // A rectangle is filled over the whole widget first, then the border is drawn on top.
    if (fillColour.isValid())
        painter.fillRect(rect(), fillColour);
    if (borderWidth > 0) {
        QPen pen(borderColour, borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const int half = borderWidth / 2;
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, so shrinking the right and bottom by one more keeps the outline inside the
        // widget.
        painter.drawRect(rect().adjusted(half, half, -half - 1, -half - 1));
    }
}

LineWidget::LineWidget(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to what lies beneath, since the widget covers the line's whole
    // bounding box.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stores the kind explicitly so controlKind() reports Line before any class test.
    setProperty(kKind, static_cast<int>(ControlKind::Line));
}

void LineWidget::setEnds(double x1, double y1, double x2, double y2) {
    // setEnds keeps the ends as design values too; applyEnds alone changes only the ends that are
    // drawn.
    m_design = QLineF(x1, y1, x2, y2);
    applyEnds(m_design);
}

void LineWidget::applyEnds(const QLineF& e) {
    m_ends = e;
    // The widget covers the line's bounding box with room for the pen.
    const int pad = 4;
    const int x = twips::toPixelsX(std::min(e.x1(), e.x2())) - pad;
    const int y = twips::toPixelsY(std::min(e.y1(), e.y2())) - pad;
    const int w = twips::toPixelsX(std::abs(e.x2() - e.x1())) + 2 * pad + 1;
    const int h = twips::toPixelsY(std::abs(e.y2() - e.y1())) + 2 * pad + 1;
    setGeometry(x, y, w, h);
    update();
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(colour, borderWidth));
    // Ends are converted in parent coordinates and shifted by the widget's own position, so the
    // line lands where its twips put it in the parent although the widget starts pad pixels
    // earlier.
    const QPoint origin = pos();
    painter.drawLine(QPoint(twips::toPixelsX(m_ends.x1()), twips::toPixelsY(m_ends.y1())) - origin,
                     QPoint(twips::toPixelsX(m_ends.x2()), twips::toPixelsY(m_ends.y2())) - origin);
}

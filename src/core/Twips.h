#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QWidget>

// Windows are designed in twips (1440 per inch). Every control is placed through
// placeTwips(), which keeps its design geometry and font size; screen-mode
// scaling works from those kept values, so scaling is exact and never compounds.

// Kinds of control, as the scaling rules tell them apart.
enum class ControlKind {
    Auto, // deduced from the widget's class
    TextBox,
    Label,
    CommandButton,
    MaskedBox,
    OptionButton,
    CheckBox,
    Frame,
    ListBox,
    DBList,
    ComboBox,
    Image,
    Shape,
    Line,
    Other // never scaled (timers, pictures, drive/folder lists, ...)
};

class QPaintDevice;

// Twips to device units for one resolution: the screen, a printer, a PDF page
// at 1440 dpi (one unit per twip) or the preview page.
class TwipMapper {
public:
    TwipMapper(double dpiX, double dpiY) : m_dpiX(dpiX), m_dpiY(dpiY) {}
    // The screen's logical resolution (15 twips per pixel at 96 dpi).
    static TwipMapper screen();
    // The resolution a painter on this device draws in.
    static TwipMapper forDevice(const QPaintDevice& device);

    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }
    double perUnitX() const { return 1440.0 / m_dpiX; }
    double perUnitY() const { return 1440.0 / m_dpiY; }
    int toUnitsX(double t) const;
    int toUnitsY(double t) const;
    double fromUnitsX(int units) const { return units * perUnitX(); }
    double fromUnitsY(int units) const { return units * perUnitY(); }
    QPoint toUnits(const QPointF& t) const { return {toUnitsX(t.x()), toUnitsY(t.y())}; }
    QRect toUnits(const QRectF& t) const;
    // Exact, unrounded, for painters that take fractional coordinates.
    QPointF toUnitsF(const QPointF& t) const { return {t.x() / perUnitX(), t.y() / perUnitY()}; }
    QRectF toUnitsF(const QRectF& t) const;

private:
    double m_dpiX;
    double m_dpiY;
};

namespace twips {
// Twips per pixel along each axis, from the screen's logical DPI (15 at 96 dpi).
double perPixelX();
double perPixelY();
int toPixelsX(double t);
int toPixelsY(double t);
double fromPixelsX(int px);
double fromPixelsY(int px);
// A window's size in twips is its outer size, title bar and borders included;
// these take this much of it, so the inner area is what the layout expects.
inline constexpr double kFrameWidth = 90;   // two 3-pixel borders
inline constexpr double kFrameHeight = 375; // 19-pixel title bar and two borders
} // namespace twips

// Places a control at twip coordinates inside its parent and keeps them as its
// design geometry. The control's current font point size is kept as design size.
void placeTwips(QWidget* w, double left, double top, double width, double height,
                ControlKind kind = ControlKind::Auto);
// Sets a window's outer size in twips and keeps it as the window's design size.
// The widget gets the inner part (less the title bar and borders); a frameless
// window or a non-window widget gets the whole size.
void setFormSizeTwips(QWidget* form, double width, double height);
// Twips of a window's size taken by its title bar and borders (0, 0 when frameless).
QSizeF frameAllowance(const QWidget* form);

ControlKind controlKind(const QWidget* w);
// Upper-case kind name ("TEXTBOX", "LABEL", ...); empty for kinds never scaled.
QString controlKindName(ControlKind kind);

// Design values kept by placeTwips()/setFormSizeTwips().
bool hasDesignGeometry(const QWidget* w);
QRectF designGeometry(const QWidget* w);
double designPointSize(const QWidget* w);
// Gives a placed control a new design geometry (its design font size stays);
// the next ScaleForm scales from it.
void setDesignGeometry(QWidget* w, const QRectF& design);
// Moves a placed control to a geometry in twips, keeping its design values.
void setTwipGeometry(QWidget* w, const QRectF& twipRect);
// Sets a window's outer size in twips, keeping its design size.
void setFormSizeTwipsCurrent(QWidget* form, double width, double height);
// Current geometry in twips: the exact values last set through these helpers
// (for a window: its size, and its position once CenterForm placed it).
QRectF twipGeometry(const QWidget* w);

// Sets a font face and point size on a widget and keeps the size as design size.
// Windows face names map to faces present here.
void setTwipFont(QWidget* w, const QString& face, double pointSize, bool bold = false,
                 bool underline = false, bool italic = false);
QString mapFontFace(const QString& windowsFace);

// Background and text colours of a widget.
void setColours(QWidget* w, const QColor& background, const QColor& text, bool transparent = false);

// A shape placed in twips: a rectangle, a circle or ellipse filling its
// rectangle, or an arc of that ellipse. An invalid fill colour draws the
// outline only.
class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    enum class Form { Rectangle, Ellipse, Arc };
    explicit ShapeWidget(QWidget* parent = nullptr);
    Form form = Form::Rectangle;
    QColor fillColour = Qt::black;
    QColor borderColour = Qt::black;
    int borderWidth = 1;
    // Arc: start and sweep in degrees, counter-clockwise from three o'clock.
    double startAngle = 0;
    double spanAngle = 360;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A straight line between two points given in twips of the parent window.
class LineWidget : public QWidget {
    Q_OBJECT
public:
    explicit LineWidget(QWidget* parent = nullptr);
    void setEnds(double x1, double y1, double x2, double y2); // twips; kept as design
    QLineF designEnds() const { return m_design; }
    QLineF ends() const { return m_ends; }
    void applyEnds(const QLineF& twipEnds); // current ends, without touching design
    QColor colour = Qt::black;
    int borderWidth = 1;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLineF m_design;
    QLineF m_ends;
};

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

// A filled rectangle (a "shape").
class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShapeWidget(QWidget* parent = nullptr);
    QColor fillColour = Qt::black;
    QColor borderColour = Qt::black;
    int borderWidth = 1;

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

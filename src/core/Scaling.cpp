/*
 * Maps a screen mode name to size and font factors and rescales a window's controls from the
 * design geometry and point sizes they keep, so that nothing compounds across calls. ScaleForm
 * first makes sure the window itself has a design size, then multiplies each placed child's design
 * rectangle (and font) by the factors, and finally sizes the window. CenterForm then places the
 * window in the screen's work area, working in twips and storing the twip position it chose.
 */
#include "core/Scaling.h"

#include "core/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Only "800x600" and "1024x768" scale; any other string, "640x480" and an empty one included, gets
// both factors 1 with scales false.
ScreenModeFactors factorsForMode(const QString& mode) {
    if (mode == QLatin1String("800x600"))
        return {1.24, 1.2, true};
    if (mode == QLatin1String("1024x768"))
        return {1.57, 1.5, true};
    return {};
}

namespace {
void scaleFont(QWidget* w, double factor) {
    QFont f = w->font();
    f.setPointSizeF(designPointSize(w) * factor);
    w->setFont(f);
}

// Every case multiplies the design rectangle, never the present geometry, which is why a second
// call with the same mode gives the same layout.
void scaleControl(QWidget* w, const ScreenModeFactors& k) {
    const ControlKind kind = controlKind(w);
    const QRectF d = designGeometry(w);
    switch (kind) {
    case ControlKind::TextBox:
    case ControlKind::Label:
    case ControlKind::CommandButton:
    case ControlKind::MaskedBox:
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
    case ControlKind::Frame:
    case ControlKind::ListBox:
    case ControlKind::DBList:
        setTwipGeometry(
            w, QRectF(d.x() * k.size, d.y() * k.size, d.width() * k.size, d.height() * k.size));
        scaleFont(w, k.font);
        break;
    case ControlKind::ComboBox:
        // A combo box's height follows its font.
        setTwipGeometry(w, QRectF(d.x() * k.size, d.y() * k.size, d.width() * k.size, d.height()));
        scaleFont(w, k.font);
        break;
    case ControlKind::Image:
        setTwipGeometry(
            w, QRectF(d.x() * k.size, d.y() * k.size, d.width() * k.size, d.height() * k.size));
        break;
    case ControlKind::Shape:
        setTwipGeometry(
            w, QRectF(d.x() * k.size, d.y() * k.size, d.width() * k.size, d.height() * k.size));
        // The border width is set to 3 in each scaling mode, not multiplied by the size factor.
        static_cast<ShapeWidget*>(w)->borderWidth = 3;
        break;
    // A line is placed by its two end points rather than a rectangle; each coordinate is
    // multiplied by the size factor.
    case ControlKind::Line: {
        auto* line = static_cast<LineWidget*>(w);
        line->borderWidth = 3;
        const QLineF e = line->designEnds();
        line->applyEnds(QLineF(e.x1() * k.size, e.y1() * k.size, e.x2() * k.size, e.y2() * k.size));
        break;
    }
    case ControlKind::Auto:
    case ControlKind::Other:
        break;
    }
}
} // namespace

void ScaleForm(QWidget* window, const QString& mode) {
    // A window sized without the twip helpers takes its present size as design.
    if (!hasDesignGeometry(window)) {
        const QRectF now = twipGeometry(window);
        setFormSizeTwips(window, now.width(), now.height());
    }
    const QRectF design = designGeometry(window);
    const ScreenModeFactors k = factorsForMode(mode);
    // In a mode that does not scale, the controls are left untouched and the window gets its
    // design size with 200 twips added to the height.
    if (!k.scales) {
        setFormSizeTwipsCurrent(window, design.width(), design.height() + 200);
        return;
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Lines are taken even without a design rectangle, since they are scaled from their design
        // ends.
        if (hasDesignGeometry(w) || controlKind(w) == ControlKind::Line)
            scaleControl(w, k);
    }
    // For example, a 9600-twip design width at 800x600 becomes 9600 × 1.24 = 11904, less 100,
    // giving 11804.
    double width = design.width() * k.size;
    if (mode == QLatin1String("800x600"))
        width -= 100;
    setFormSizeTwipsCurrent(window, width, design.height() * k.size);
}

void CenterForm(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // The desktop's own panels (a top bar, a dock) are no room for a window:
    // it is centred in what is left, so its title is never under a panel.
    const QRect s = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double screenW = twips::fromPixelsX(s.width());
    const double screenH = twips::fromPixelsY(s.height());
    const QRectF g = twipGeometry(window);
    const double left = g.width() > screenW ? 0 : (screenW - g.width()) / 2;
    // For example, a 7200-twip window on a 10800-twip work area gets (10800 − 7200 − 500) / 2 =
    // 1550; one taller than the area less 500 goes to the top.
    const double top = g.height() > screenH - 500 ? 0 : (screenH - g.height() - 500) / 2;
    window->move(s.x() + twips::toPixelsX(left), s.y() + twips::toPixelsY(top));
    window->setProperty("orbTwipsPos", QPointF(left, top));
}

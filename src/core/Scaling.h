#pragma once

#include <QString>

class QWidget;

// Size and font factors of a screen mode; both 1 for "640x480" and unknown modes.
struct ScreenModeFactors {
    double size = 1.0;
    double font = 1.0;
    bool scales = false;
};
ScreenModeFactors factorsForMode(const QString& mode);

// Scales a window laid out for 640x480 to the screen mode: every placed control
// by the size factor (fonts by the font factor), then the window itself. Works
// from the kept design values, so calling it again gives the same result.
void ScaleForm(QWidget* window, const QString& mode);
// Centres the window on the screen's work area (the screen less the desktop's
// panels), keeping 500 twips free at the bottom.
void CenterForm(QWidget* window);

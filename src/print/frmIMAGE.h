#pragma once

#include "print/PrintSurface.h"

#include <QWidget>

class QPainter;

// Holds the pictures that layouts draw: imgCARDTEMPLATE (the hand's hole
// layout, 355 by 298 pixels), imgPAP (the axis point and thumb oval panel,
// 157 by 160), imgLARROW and imgRARROWR (51 by 10). They are black line
// drawings on white, drawn here in code at those pixel sizes. The window is
// never meant to be seen: shown, it moves past the screen's right edge.
class frmIMAGE : public QWidget {
    Q_OBJECT
public:
    frmIMAGE();

    // The picture of that name (a null picture for an unknown name).
    PrintPicture picture(const QString& name) const;
    // Creates the holder if needed and returns the picture.
    static PrintPicture get(const QString& name);
    // Makes sure the pictures are there before a layout draws them.
    static void load();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void moveOutOfSight();
};

// The drawings themselves, in pixel units of each picture.
void PaintCardTemplate(QPainter& painter);
void PaintPapPanel(QPainter& painter);
void PaintLeftArrow(QPainter& painter);
void PaintRightArrow(QPainter& painter);

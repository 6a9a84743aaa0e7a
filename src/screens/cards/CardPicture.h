#pragma once

#include <QWidget>

// The small arrow pictures of the card drawing, drawn in white at whatever
// size the window's scaling gives them.
class CardPicture : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        LeftRight, // double arrow between the two lateral pitches
        UpDown,    // double arrow between reverse and forward pitch
        Cross,     // four-way arrow between the thumb pitches
        Left,      // long arrow pointing left (offset / CLT)
        Right,     // long arrow pointing right
        Head,      // an arrowhead at the end of a span or the bridge
    };
    CardPicture(Kind kind, QWidget* parent = nullptr, double headingDegrees = 0);

    Kind kind() const { return m_kind; }
    // Direction the arrowhead points, degrees counter-clockwise from east.
    double heading() const { return m_heading; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind m_kind;
    double m_heading;
};

#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// "Conversion Table": a card's measurements in fraction form and in thousandths.
// The card screen tells it where the card screen is, fills the list and shows it
// modally. On first showing it places itself 550 twips below the card screen's
// top, scales for the screen mode and lines its right edge up with the card
// screen's right edge.
class frmCONVERT : public QDialog {
    Q_OBJECT
public:
    explicit frmCONVERT(QWidget* parent = nullptr);

    // The card screen to place against; its geometry is read when the window loads.
    void setCardScreen(const QWidget* cardScreen);
    // Or the card screen's outer geometry in pixels, when no widget is at hand.
    void setCardScreenGeometry(const QRect& frame);

    void setLines(const QStringList& lines);
    QStringList lines() const;

    void setVisible(bool visible) override;

private:
    void formLoad();

    QLabel* m_heading = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_close = nullptr;
    QPointer<const QWidget> m_cardScreen;
    QRect m_cardFrame;
    int m_cardRight = 0; // outer right edge to line up with
    bool m_placed = false;
    bool m_loaded = false;
};

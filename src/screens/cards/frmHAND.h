#pragma once

#include "screens/RecordScreen.h"

#include <QFont>
#include <QList>

struct DrillCard;

// How a card is printed: as stored, or in thousandths.
enum class CardUnits { Fractions, Thousandths };

// The card screen: one drilling card of one bowler, drawn as the hand's hole
// layout with every measurement at the hole, line or arrow it describes. It is
// created once and then only hidden and shown; openers hand it the bowler in
// `lblBP_HIDNUM` and an entry code in `lblCONTROL` ("C" from the main window,
// "P" from the bowler screen after a new bowler was saved).
class frmHAND : public RecordScreen {
    Q_OBJECT
public:
    frmHAND();

    // Record rules of the screen.
    bool LoadCard(int32_t bowlerId, int cardNumber);
    bool StartNewCard();
    void ClearCard();
    // Writes the card on screen; false when nothing was written (the user has
    // been told why and the edits stay on screen).
    bool SaveCard(SaveMode mode);
    void BuildCardMenu();
    void MarkCurrentCard();
    // NotSaved when the user chose to save and the card could not be stored:
    // the caller then stays on the card.
    SaveAnswer CHECKSAVE();
    // Chooses a card as the Cards menu does; 0 is "&New Card".
    void chooseCard(int cardNumber);
    void RefreshCardDisplay();
    // "D..." shows the table; anything else returns it for printing.
    QString BuildCardConversionTable(const QString& purpose);
    QString STRING_PADR(const QString& text, double widthTwips) const;

    // Commands.
    void saveCommand(SaveMode mode);
    void deleteCommand();
    void exitCommand();
    void personalInfoCommand();
    void ballsCommand();
    void conversionTableCommand();
    // Prints the stored card: as stored (with the conversion table when the
    // user wants it), or in thousandths.
    void printCardCommand(CardUnits units);
    void directoryCommand();

    // The bowler's stored card numbers, ascending (the Cards menu shows the
    // first 50).
    const QList<int>& cardList() const { return m_cards; }
    bool isNewCard() const;
    int cardNumber() const;
    int32_t bowlerId() const;
    QString hand() const;

protected:
    void activate() override;
    bool itemAvailable(const QString& itemName) const override;
    void leaveRules(QWidget* control) override;
    QString captionOf(const QString& control) const override;
    void chooseRecord(int number) override { chooseCard(number); }
    int chooseFromList() override;
    void markCurrent() override { MarkCurrentCard(); }

private:
    void buildWindow();
    void wireRules();

    void showHeader(const CardBowler& bowler, bool newCard);
    void showCard(const DrillCard& card);
    DrillCard cardFromScreen() const;
    void setCardNumber(const QString& number);
    void mirrorByHand();
    void applyVisibility();
    void placeOffsetArrows();

    QList<int> m_cards;
    QFont m_padFont;
    bool m_offsetArrow = false;
    bool m_cltArrow = false;
    // Set when the screen hands over to the bowler or ball screen: the next
    // showing reads the card again.
    bool m_handedOver = false;
};

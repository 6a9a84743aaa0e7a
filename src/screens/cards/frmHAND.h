#pragma once

#include "core/FormBuilder.h"
#include "records/StoredRow.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

class EntryConventions;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
struct DrillCard;
struct CardBowler;

// The card screen: one drilling card of one bowler, drawn as the hand's hole
// layout with every measurement at the hole, line or arrow it describes. It is
// created once and then only hidden and shown; openers hand it the bowler in
// `lblBP_HIDNUM` and an entry code in `lblCONTROL` ("C" from the main window,
// "P" from the bowler screen after a new bowler was saved).
class frmHAND : public QWidget {
    Q_OBJECT
public:
    frmHAND();

    // Attaches what a menu item (by object name) does, for the items whose
    // windows live above this one (about box, help); enables it. Items
    // without a command stay disabled.
    void setCommand(const QString& itemName, std::function<void()> command);
    QAction* item(const QString& itemName) const;
    QMenuBar* menuBar() const { return m_menuBar; }
    // The drawing area below the menu bar; design twips count from its corner.
    QWidget* canvas() const { return m_canvas; }

    // Record rules of the screen.
    bool LoadCard(int32_t bowlerId, int cardNumber);
    bool StartNewCard();
    void ClearCard();
    // Writes the card on screen ("SAVE" or "SAVENEW"); false when nothing was
    // written (the user has been told why and the edits stay on screen).
    bool SaveCard(const QString& mode);
    void BuildCardMenu();
    void MarkCurrentCard();
    // "NO" (nothing to ask), "SAVE", "SAVENEW", "CANCEL", or "NOTSAVED" when
    // the user chose to save and the card could not be stored: the caller
    // then stays on the card.
    QString CHECKSAVE();
    // Chooses a card as the Cards menu does; 0 is "&New Card".
    void chooseCard(int cardNumber);
    void RefreshCardDisplay();
    // "D..." shows the table; anything else returns it for printing.
    QString BuildCardConversionTable(const QString& purpose);
    QString STRING_PADR(const QString& text, double widthTwips) const;

    // Commands.
    void saveCommand(const QString& mode);
    void deleteCommand();
    void exitCommand();
    void personalInfoCommand();
    void ballsCommand();
    void conversionTableCommand();
    // Prints the stored card: units "F" as stored (with the conversion table
    // when the user wants it), "D" in thousandths.
    void printCardCommand(const QString& units);
    void directoryCommand();

    EntryConventions* entry = nullptr;
    // The bowler's stored card numbers, ascending (the Cards menu shows the
    // first 50).
    const QList<int>& cardList() const { return m_cards; }
    bool isNewCard() const;
    int cardNumber() const;
    int32_t bowlerId() const;
    QString hand() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void wireRules();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut = {});
    void refreshEnabled();
    void activate();

    void showHeader(const CardBowler& bowler, bool newCard);
    void showCard(const DrillCard& card);
    DrillCard cardFromScreen() const;
    void setCardNumber(const QString& number);
    void mirrorByHand();
    void applyVisibility();
    void placeOffsetArrows();
    void leaveRules(QWidget* control);
    void leaveFocusedField();
    void ensureDate();
    bool reportMisfits(const DrillCard& card);
    QString captionOf(const QString& control) const;
    void chooseFromList();

    QLineEdit* text(const QString& name) const;
    QCheckBox* check(const QString& name) const;
    QLabel* label(const QString& name) const;

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_canvas = nullptr;
    FormFields m_fields;
    QMenu* m_cardsMenu = nullptr;
    QAction* m_newCardItem = nullptr;
    QAction* m_allCardsItem = nullptr;
    QList<QAction*> m_cardItems;
    QHash<QString, QAction*> m_items;
    QHash<QString, std::function<void()>> m_commands;
    QList<int> m_cards;
    QString m_firstName;
    QString m_lastName;
    QFont m_padFont;
    bool m_offsetArrow = false;
    bool m_cltArrow = false;
    // Set when the screen hands over to the bowler or ball screen: the next
    // showing reads the card again.
    bool m_handedOver = false;
    // The card's row as this screen read or wrote it last.
    StoredRow m_asLoaded;
    // A save stopped and the stored card was loaded over the edits.
    bool m_theirsLoaded = false;
};

/*
 * Shows a bowler's stored card numbers in a modal list and returns the one picked. The dialog is
 * laid out from the field table below. choose builds it on the stack, setCards fills it and picks
 * a starting row, and exec runs it. OK, or activating a row with Enter or a double-click, accepts;
 * Cancel rejects. Each row keeps its card number in its Qt::UserRole data, so chosen never parses
 * the "Card #" text back.
 */
#include "screens/cards/frmCARDLIST.h"

#include "core/EntryConventions.h"
#include "core/FormBuilder.h"

#include <QListWidget>
#include <QPushButton>

namespace {
const FieldSpec kFields[] = {
    {.name = "lblCARDS",
     .rect = {240, 120, 2640, 255},
     .text = "Cards on file",
     .style = fieldstyle::caption(entrycolour::purple)},
    {.name = "lstCARDS",
     .kind = FieldKind::ListBox,
     .rect = {240, 420, 2640, 3000},
     .tab = 0,
     .style = fieldstyle::font(8.25, true)},
    {.name = "cmdOK",
     .kind = FieldKind::Button,
     .rect = {240, 3600, 1200, 375},
     .text = "&Ok",
     .tab = 1,
     .defaultButton = true},
    {.name = "cmdCANCEL",
     .kind = FieldKind::Button,
     .rect = {1680, 3600, 1200, 375},
     .text = "&Cancel",
     .tab = 2},
};
} // namespace

frmCARDLIST::frmCARDLIST(QWidget* parent) : QDialog(parent) {
    const FormFields f = buildWindow(this,
                                     {.name = "frmCARDLIST",
                                      .title = "Cards",
                                      .width = 3210,
                                      .height = 4575,
                                      .background = entrycolour::purple},
                                     kFields);
    lstCARDS = f.get<QListWidget>("lstCARDS");
    cmdOK = f.get<QPushButton>("cmdOK");
    cmdCANCEL = f.get<QPushButton>("cmdCANCEL");
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstCARDS, &QListWidget::itemActivated, this, &QDialog::accept);
}

// No item matches when current is not among the cards, as with 0 for a new card; the last row is
// then selected. With cards {1, 4, 7} and current 0, card 7 starts selected. An empty list selects
// nothing, so chosen gives 0.
void frmCARDLIST::setCards(const QList<int>& cards, int current) {
    lstCARDS->clear();
    for (int number : cards) {
        auto* item = new QListWidgetItem(QStringLiteral("Card #") + QString::number(number));
        item->setData(Qt::UserRole, number);
        lstCARDS->addItem(item);
        if (number == current)
            lstCARDS->setCurrentItem(item);
    }
    if (!lstCARDS->currentItem() && lstCARDS->count() > 0)
        lstCARDS->setCurrentRow(lstCARDS->count() - 1);
}

int frmCARDLIST::chosen() const {
    const QListWidgetItem* item = lstCARDS->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int frmCARDLIST::choose(QWidget* parent, const QList<int>& cards, int current) {
    frmCARDLIST list(parent);
    list.setCards(cards, current);
    // A rejected dialog gives 0, the same value as an accepted one with nothing selected.
    return list.exec() == QDialog::Accepted ? list.chosen() : 0;
}

/*
 * A modal list from which one of a bowler's stored balls is picked by its number. The window is
 * laid out from the kFields table by buildWindow. setBalls fills the list, and each row carries
 * its ball number under Qt::UserRole. chosen reads that number back from the current row. choose
 * runs the whole sequence: it builds the dialog, fills it, shows it modally and returns the chosen
 * number, or 0 when the dialog is cancelled.
 */
#include "screens/balls/frmBALLLIST.h"

#include "core/EntryConventions.h"
#include "core/FormBuilder.h"

#include <QListWidget>
#include <QPushButton>

namespace {
const FieldSpec kFields[] = {
    {.name = "lblBALLS",
     .rect = {240, 120, 4560, 255},
     .text = "Balls on file",
     .style = fieldstyle::caption(entrycolour::purple)},
    {.name = "lstBALLS",
     .kind = FieldKind::ListBox,
     .rect = {240, 420, 4560, 3000},
     .tab = 0,
     .style = fieldstyle::font(8.25, true)},
    {.name = "cmdOK",
     .kind = FieldKind::Button,
     .rect = {1200, 3600, 1200, 375},
     .text = "&Ok",
     .tab = 1,
     .defaultButton = true},
    {.name = "cmdCANCEL",
     .kind = FieldKind::Button,
     .rect = {2640, 3600, 1200, 375},
     .text = "&Cancel",
     .tab = 2},
};
} // namespace

frmBALLLIST::frmBALLLIST(QWidget* parent) : QDialog(parent) {
    const FormFields f = buildWindow(this,
                                     {.name = "frmBALLLIST",
                                      .title = "Balls",
                                      .width = 5130,
                                      .height = 4575,
                                      .background = entrycolour::purple},
                                     kFields);
    lstBALLS = f.get<QListWidget>("lstBALLS");
    cmdOK = f.get<QPushButton>("cmdOK");
    cmdCANCEL = f.get<QPushButton>("cmdCANCEL");
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a row or pressing Enter on it accepts the dialog, just as Ok does, so the
    // row under the cursor is the one returned.
    connect(lstBALLS, &QListWidget::itemActivated, this, &QDialog::accept);
}

// Each row shows the entry's caption and keeps its number as item data. When no number equals
// current (for example current 0 while a new ball is on screen), the last row is made current.
// With at least one ball, Ok therefore always returns a ball; with an empty list no row is
// current.
void frmBALLLIST::setBalls(const QList<BallListEntry>& balls, int current) {
    lstBALLS->clear();
    for (const BallListEntry& ball : balls) {
        auto* item = new QListWidgetItem(ball.caption);
        item->setData(Qt::UserRole, ball.number);
        lstBALLS->addItem(item);
        if (ball.number == current)
            lstBALLS->setCurrentItem(item);
    }
    if (!lstBALLS->currentItem() && lstBALLS->count() > 0)
        lstBALLS->setCurrentRow(lstBALLS->count() - 1);
}

int frmBALLLIST::chosen() const {
    const QListWidgetItem* item = lstBALLS->currentItem();
    // With no current row the result is 0, the same value choose returns on Cancel.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int frmBALLLIST::choose(QWidget* parent, const QList<BallListEntry>& balls, int current) {
    frmBALLLIST list(parent);
    list.setBalls(balls, current);
    return list.exec() == QDialog::Accepted ? list.chosen() : 0;
}

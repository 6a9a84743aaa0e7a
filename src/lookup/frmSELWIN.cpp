#include "lookup/frmSELWIN.h"

#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Scaling.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "core/Twips.h"
#include "data/DataConnections.h"
#include "lookup/frmSELECT.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {
const FieldSpec kFields[] = {
    // Fills the inner area of the 3420 by 5655 window.
    {.name = "DBList1",
     .kind = FieldKind::DataList,
     .rect = {0, 0, 3330, 5280},
     .tab = 0,
     .roles = EntryConventions::KeyRole,
     .style = fieldstyle::font(8.25, true)},
    // Below the list, out of sight: there so that Enter takes the row.
    {.name = "cmdSELECT",
     .kind = FieldKind::Button,
     .rect = {0, 5700, 1215, 375},
     .text = "Select",
     .roles = EntryConventions::KeyRole,
     .defaultButton = true},
};
} // namespace

frmSELWIN::frmSELWIN() {
    setWindowTitle(QStringLiteral("Select Bowler"));
    entry = new EntryConventions(this, EntryConventions::dialog());
    // Scaled and placed against the main window when first shown.
    const FormFields f = buildWindow(this,
                                     {.name = "frmSELWIN",
                                      .title = "Select Bowler",
                                      .width = 3420,
                                      .height = 5655,
                                      .background = entrycolour::teal,
                                      .scale = false,
                                      .placement = WindowPlacement::None},
                                     kFields, entry);
    m_model = new BowlerListModel(this);
    DBList1 = f.get<QListView>("DBList1");
    DBList1->setModel(m_model);
    DBList1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBList1->setUniformItemSizes(true); // lets the view lay out many rows at once
    cmdSELECT = f.get<QPushButton>("cmdSELECT");
    entry->exitCommand = [this] { reject(); };

    connect(cmdSELECT, &QPushButton::clicked, this, &frmSELWIN::choose);
    connect(DBList1, &QListView::doubleClicked, this, &frmSELWIN::choose);
}

bool frmSELWIN::search(const TypedName& name, QString* error) {
    DataConnection& c = DataConnections::instance().SelWinData;
    QSqlDatabase db = c.database();
    if (!db.isOpen()) {
        m_model->clear();
        if (error)
            *error = c.lastError();
        return false;
    }
    return m_model->setSearch(db, name, error);
}

int frmSELWIN::showModal() {
    return exec();
}

void frmSELWIN::showEvent(QShowEvent* event) {
    const bool first = !m_placed;
    if (first) {
        m_placed = true;
        ScaleForm(this, AppState.screenMode);
        if (!Screens::hub())
            CenterForm(this);
    }
    QDialog::showEvent(event);
    if (first)
        placeAgainstMainWindow();
    activateList();
}

void frmSELWIN::placeAgainstMainWindow() {
    // Beside the menu, against the main window's right edge, 550 twips below
    // its top. Frames are placed, not inner areas: the window manager adds
    // ours only once we are shown, so the move is corrected against it.
    const QWidget* main = Screens::hub();
    if (!main)
        return;
    const double right = twipGeometry(main).width() - twipGeometry(this).width();
    const QPoint target =
        main->frameGeometry().topLeft() + QPoint(twips::toPixelsX(right), twips::toPixelsY(550));
    move(target);
    const QPoint off = target - frameGeometry().topLeft();
    if (!off.isNull())
        move(pos() + off);
}

void frmSELWIN::activateList() {
    // Whichever dialog opened the list, the select dialog's name box is the
    // name remembered.
    AppState.currentBowlerName = Screens::single<frmSELECT>().txtNAME->text();
    setStatusText(QStringLiteral("Select a bowler from the list"));
    DBList1->setFocus();
    // The first row starts selected.
    if (m_model->rowCount() > 0)
        DBList1->setCurrentIndex(m_model->index(0, 0));
}

void frmSELWIN::choose() {
    const QModelIndex current = DBList1->currentIndex();
    const bool selected = current.isValid() && DBList1->selectionModel()->isSelected(current);
    if (selected) {
        const int32_t id = m_model->data(current, BowlerListModel::IdRole).toInt();
        if (id > 0) {
            AppState.selectedBowlerId = id;
            AppState.currentBowlerName = m_model->data(current).toString();
        }
    }
    QCoreApplication::processEvents();
    accept();
}

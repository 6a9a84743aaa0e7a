#include "lookup/frmSELWIN.h"

#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/Scaling.h"
#include "core/Twips.h"
#include "core/frmMAIN.h"
#include "data/frmDAT.h"
#include "lookup/frmSELECT.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {
frmSELWIN* g_list = nullptr;
}

frmSELWIN& frmSELWIN::instance() {
    if (!g_list)
        g_list = new frmSELWIN();
    return *g_list;
}

bool frmSELWIN::exists() {
    return g_list != nullptr;
}

frmSELWIN::~frmSELWIN() {
    if (g_list == this)
        g_list = nullptr;
}

frmSELWIN::frmSELWIN() {
    setObjectName(QStringLiteral("frmSELWIN"));
    setWindowTitle(QStringLiteral("Select Bowler"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setColours(this, entrycolour::teal, entrycolour::white);
    m_model = new BowlerListModel(this);

    DBList1 = new QListView(this);
    DBList1->setObjectName(QStringLiteral("DBList1"));
    DBList1->setModel(m_model);
    DBList1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBList1->setUniformItemSizes(true); // lets the view lay out many rows at once
    setTwipFont(DBList1, QStringLiteral("MS Sans Serif"), 8.25, true);
    // Fills the inner area of the 3420 by 5655 window.
    placeTwips(DBList1, 0, 0, 3330, 5280, ControlKind::DBList);

    cmdSELECT = new QPushButton(QStringLiteral("Select"), this);
    cmdSELECT->setObjectName(QStringLiteral("cmdSELECT"));
    cmdSELECT->setDefault(true);
    placeTwips(cmdSELECT, 0, 5700, 1215, 375); // below the list, out of sight

    setFormSizeTwips(this, 3420, 5655);
    setFixedSize(size());

    entry = new EntryConventions(this, EntryConventions::dialog());
    entry->defaultButton = cmdSELECT;
    entry->exitCommand = [this] { reject(); };
    entry->wire(DBList1, EntryConventions::KeyRole);
    entry->wire(cmdSELECT, EntryConventions::KeyRole);

    connect(cmdSELECT, &QPushButton::clicked, this, &frmSELWIN::choose);
    connect(DBList1, &QListView::doubleClicked, this, &frmSELWIN::choose);
}

bool frmSELWIN::search(const TypedName& name, QString* error) {
    DataConnection& c = frmDAT::instance().SelWinData;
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
    if (!m_placed) {
        m_placed = true;
        ScaleForm(this, AppState.screenMode);
        // Beside the menu, against the main window's right edge.
        if (frmMAIN::exists()) {
            const frmMAIN& main = frmMAIN::instance();
            const double right = twipGeometry(&main).width() - twipGeometry(this).width();
            move(main.pos().x() + twips::toPixelsX(right), main.pos().y() + twips::toPixelsY(550));
        } else {
            CenterForm(this);
        }
    }
    QDialog::showEvent(event);
    activateList();
}

void frmSELWIN::activateList() {
    // Whichever dialog opened the list, the select dialog's name box is the
    // name remembered.
    AppState.currentBowlerName = frmSELECT::instance().txtNAME->text();
    if (frmMAIN::exists())
        frmMAIN::instance().setStatus(QStringLiteral("Select a bowler from the list"));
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

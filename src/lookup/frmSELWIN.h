#pragma once

#include "lookup/BowlerSearch.h"

#include <QDialog>

class EntryConventions;
class QListView;
class QPushButton;

// The bowler pick list shared by the select dialog and the directory: every
// bowler of the last search, "LAST,   FIRST", bound to the identifier.
class frmSELWIN : public QDialog {
    Q_OBJECT
public:
    frmSELWIN();

    // Runs the search on the pick list's connection; false with the reason
    // when the query failed.
    bool search(const TypedName& name, QString* error = nullptr);
    BowlerListModel* model() const { return m_model; }

    // Shows the list modally. Accepted: the pick list and its opener both
    // close (AppState.selectedBowlerId holds the choice, -1 without one).
    // Rejected (Esc): only the pick list closes.
    int showModal();
    // Takes the selected row (Select button, Enter, double click).
    void choose();

    QListView* DBList1 = nullptr;
    QPushButton* cmdSELECT = nullptr;
    EntryConventions* entry = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activateList();
    void placeAgainstMainWindow();

    BowlerListModel* m_model = nullptr;
    bool m_placed = false;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <memory>

class DataConnection;

// Which bowlers a range report covers, as the report dialog's fields hold
// them after leaving each field.
struct BowlerCriteria {
    enum class Range { All, Right, Left, Individual };
    Range range = Range::All;
    int32_t individualId = -1;
    QString nameMin = QStringLiteral("AA");
    QString nameMax = QStringLiteral("ZZ");
    QString zip{};
    QString areaCode{};
    QString averageMin = QStringLiteral("0");
    QString averageMax = QStringLiteral("300");
    QString enteredMin{}; // "MM/DD/YYYY"
    QString enteredMax{};
    QString ageMin = QStringLiteral("0");
    QString ageMax = QStringLiteral("150");
    QString birthdayMin{}; // "M/D"
    QString birthdayMax{};
    QString birthYearMin{};
    QString birthYearMax{};
};

// The query of a selection; `problem` names a criterion that cannot be used
// (a date that is no date), and then there is no query.
struct SelectionQuery {
    QString sql{};
    QVariantList binds{};
    QString problem{};
};

// Every value typed into the criteria travels as a bound value. `columns`
// names the columns the report reads (fixed names, never typed ones); empty
// reads them all.
SelectionQuery BowlerSelectionQuery(const BowlerCriteria& criteria,
                                    const QStringList& columns = {});

inline const QString kNoRecords = QStringLiteral("NORECORDS");

// The bowlers a report covers, on a record set of its own: the report walks
// them while the record rules read cards and balls through theirs.
class BowlerSelection {
public:
    BowlerSelection();
    // Runs the selection and leaves its rows, in last-name then first-name
    // order, open at the first row. Returns the query text, or "NORECORDS"
    // after telling the user why nothing was selected.
    // A report that reads only a few columns names them in `columns` (the
    // bowler's identifier always comes along).
    QString build(const BowlerCriteria& criteria, const QStringList& columns = {});
    // The selected rows (every BPBOWLER column, or the ones named to build).
    DataConnection& rows() { return *m_rows; }
    // The identifier of the current row's bowler.
    int32_t currentBowler();

private:
    std::unique_ptr<DataConnection> m_rows;
};

// The digits of a text read as one whole number ("1-2a3" is 123); 0 for a
// blank text or one without digits. Saturates instead of overflowing.
qint64 DigitsValue(const QString& text);

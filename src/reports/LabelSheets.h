#pragma once

#include <QPageSize>
#include <QPointF>
#include <QString>
#include <span>

// The label stock mailing labels print on. The first sheet is the program's
// own layout for continuous stock (one to three columns at fixed places);
// every other one is a sheet of self-adhesive labels as the shops buy them,
// measured from the paper's top-left corner in the unit its maker uses.
// Adding a sheet is adding a row to the table in LabelSheets.cpp.

enum class SheetUnit { Inch, Millimetre };

struct LabelSheet {
    const char* key;     // names the sheet in ORBPRO.INI
    const char* caption; // as the report request lists it
    QPageSize::PageSizeId paper;
    SheetUnit unit;
    int columns;
    int rows;             // 0: the continuous layout, placed by the columns chosen
    double width, height; // one label, in the sheet's unit
    double pitchAcross;   // from one label's left edge to the next one's
    double pitchDown;     // from one label's top edge to the next one's
    double top, left;     // the first label's top and left edge

    bool continuous() const { return rows == 0; }
    int perSheet() const { return rows * columns; }
    // A length in the sheet's unit, in whole twips.
    int twips(double length) const;
    // "in" or "mm".
    QString unitName() const;
    // The largest move the offset fields take either way: an inch, or 25 mm.
    double largestOffset() const;
};

// Every sheet, the continuous layout first.
std::span<const LabelSheet> LabelSheets();
// By key, letter case aside; the continuous layout for an unknown key.
const LabelSheet& FindLabelSheet(const QString& key);

// Twips kept free inside a label: before the text, and after it.
inline constexpr int kLabelInsetLeft = 360;
inline constexpr int kLabelInsetRight = 180;

// The printer's offset for a sheet, right and down in the sheet's unit,
// kept in ORBPRO.INI as [CONFIG] LABELOFFSET_<key>=x,y. Nothing stored, or
// anything that is not two numbers, reads as no offset; each part is held to
// largestOffset() either way.
QPointF StoredLabelOffset(const LabelSheet& sheet);
// Stores the offset when it differs from the one stored; false with the
// reason when the settings file could not be written.
bool StoreLabelOffset(const LabelSheet& sheet, const QPointF& offset, QString* error);
// An offset part as typed: a number ("," taken as the decimal point), held
// to largestOffset() and rounded to what the unit is measured in (a
// thousandth of an inch, a tenth of a millimetre); anything else is 0.
double ReadLabelOffset(const LabelSheet& sheet, const QString& typed);
// An offset part as the fields and the settings file show it ("0.03", "-1.5").
QString LabelOffsetText(double value);

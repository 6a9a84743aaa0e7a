#pragma once

#include "core/EntryConventions.h"
#include "core/FormBuilder.h"

// Rows of the card and ball screens' field tables: white bold captions and
// values on the navy drawing area, entry fields and boxes with every role of
// the entry conventions.
namespace recordform {

inline constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
inline constexpr EntryConventions::Roles kEveryRole = EntryConventions::AllRoles;

FieldStyle captionStyle(bool underline = false);
FieldStyle valueStyle();

FieldSpec field(const char* name, QRectF rect, int tab, int limit, const char* prompt,
                Qt::Alignment align = kLeft, bool visible = true);
FieldSpec check(const char* name, QRectF rect, const char* caption, int tab, const char* prompt,
                EntryConventions::Roles roles = kEveryRole, bool visible = true);
FieldSpec caption(const char* name, QRectF rect, const char* text, Qt::Alignment align = kLeft,
                  bool underline = false, bool visible = true);
FieldSpec value(const char* name, QRectF rect, Qt::Alignment align = Qt::AlignLeft,
                bool visible = true);
FieldSpec line(const char* name, double x1, double y1, double x2, double y2);
// A rectangle or circle, as the screen draws its shapes.
FieldSpec shape(const char* name, QRectF rect);

} // namespace recordform

/*
 * Builds the FieldSpec rows that the record screens' field tables list, each helper filling one
 * kind of row with a fixed font and the white-on-navy colours. captionStyle and valueStyle supply
 * the look; field, check, caption and value return specs carrying it, while line and shape return
 * bare geometry for the drawing under the fields.
 */
#include "screens/RecordForm.h"

namespace recordform {

// Captions and check boxes share this look; only the underline varies between them.
FieldStyle captionStyle(bool underline) {
    return {.face = "Arial",
            .pointSize = 9.75,
            .bold = true,
            .underline = underline,
            .background = entrycolour::navy,
            .text = entrycolour::white,
            .transparent = true};
}

FieldStyle valueStyle() {
    return {.face = "MS Sans Serif",
            .pointSize = 9.75,
            .bold = true,
            .background = entrycolour::navy,
            .text = entrycolour::white,
            .transparent = true};
}

// Text entry fields take every entry role and the record-field style; `limit` becomes maxLength,
// which RecordScreen::buildRecordFields turns into a typing limit when it is above zero.
FieldSpec field(const char* name, QRectF rect, int tab, int limit, const char* prompt,
                Qt::Alignment align, bool visible) {
    return {.name = name,
            .kind = FieldKind::Text,
            .rect = rect,
            .prompt = prompt,
            .maxLength = limit,
            .align = align,
            .tab = tab,
            .roles = kEveryRole,
            .style = fieldstyle::recordField(),
            .visible = visible};
}

FieldSpec check(const char* name, QRectF rect, const char* caption, int tab, const char* prompt,
                EntryConventions::Roles roles, bool visible) {
    return {.name = name,
            .kind = FieldKind::Check,
            .rect = rect,
            .text = caption,
            .prompt = prompt,
            .tab = tab,
            .roles = roles,
            .style = captionStyle(),
            .visible = visible};
}

FieldSpec caption(const char* name, QRectF rect, const char* text, Qt::Alignment align,
                  bool underline, bool visible) {
    return {.name = name,
            .rect = rect,
            .text = text,
            .align = align,
            .style = captionStyle(underline),
            .visible = visible};
}

FieldSpec value(const char* name, QRectF rect, Qt::Alignment align, bool visible) {
    // AlignVCenter is always added, so a caller giving only a horizontal alignment still centres
    // vertically: the default Qt::AlignLeft becomes AlignLeft|AlignVCenter, the same as kLeft.
    return {.name = name,
            .rect = rect,
            .align = align | Qt::AlignVCenter,
            .style = valueStyle(),
            .visible = visible};
}

FieldSpec line(const char* name, double x1, double y1, double x2, double y2) {
    // The rect holds the start point and the signed run, so a line from (100,200) to (100,900)
    // becomes {100, 200, 0, 700}, and x2 below x1 gives a negative width.
    return {.name = name, .kind = FieldKind::Line, .rect = {x1, y1, x2 - x1, y2 - y1}};
}

FieldSpec shape(const char* name, QRectF rect) {
    return {.name = name, .kind = FieldKind::Shape, .rect = rect};
}

} // namespace recordform

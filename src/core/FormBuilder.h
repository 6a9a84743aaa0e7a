#pragma once

#include "core/EntryConventions.h"
#include "core/Twips.h"

#include <QColor>
#include <QHash>
#include <QRectF>
#include <QString>
#include <functional>
#include <span>

// Windows are declared, not written out: a table of fields and one call that
// creates, names, places, styles and wires them.

// Font and colours of a control. An empty face leaves the font alone; an
// invalid background leaves the colours alone.
struct FieldStyle {
    QString face{};
    double pointSize = 0;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    QColor background{};
    QColor text{};
    bool transparent = false;
};

namespace fieldstyle {
// A record screen's text field: yellow on navy, "MS Sans Serif" 9.75 bold.
FieldStyle recordField();
// White bold caption on the given background, "MS Sans Serif" 8.25.
FieldStyle caption(const QColor& background);
// The name box of the lookup dialogs: plain black on white, 9.75 bold.
FieldStyle nameBox();
// "MS Sans Serif" at a size, no colours.
FieldStyle font(double pointSize, bool bold = false, bool underline = false);
} // namespace fieldstyle

enum class FieldKind {
    Label,    // QLabel (plain text)
    Text,     // QLineEdit
    Masked,   // QLineEdit with an input mask
    Memo,     // QPlainTextEdit
    Combo,    // editable QComboBox
    List,     // QComboBox that only picks from its items
    Check,    // QCheckBox
    Option,   // QRadioButton
    Button,   // QPushButton
    ListBox,  // QListWidget
    DataList, // QListView over a model the window sets
    Frame,    // QGroupBox
    Shape,    // filled rectangle or ellipse (ShapeWidget)
    Line,     // LineWidget; rect holds x1, y1 and the far end as width/height offsets
    Image,    // QLabel showing a picture
    Hidden,   // hidden QLabel carrying state between screens
    Status,   // StatusLabel: a status line that keeps long texts readable
};

struct FieldSpec {
    QString name{};
    FieldKind kind = FieldKind::Label;
    QRectF rect{}; // twips inside the parent
    QString text{};
    QString prompt{}; // the prompt line's text while the field has focus
    int maxLength = 0;
    QString mask{};
    Qt::Alignment align = {};
    int tab = -1; // position in the tab order; -1 leaves the control out of the sequence
    EntryConventions::Roles roles = {};
    FieldStyle style{};
    QString parent{}; // name of a frame declared earlier; empty = the window
    bool visible = true;
    bool defaultButton = false; // a dialog's visible default (Enter) button
};

// The controls a build made, by name.
class FormFields {
public:
    QWidget* widget(const QString& name) const { return m_widgets.value(name); }
    template <class T> T* get(const QString& name) const {
        return qobject_cast<T*>(m_widgets.value(name));
    }
    void insert(const QString& name, QWidget* w) { m_widgets.insert(name, w); }
    const QHash<QString, QWidget*>& all() const { return m_widgets; }

private:
    QHash<QString, QWidget*> m_widgets;
};

// Creates the fields inside `form`, in table order, and wires those with roles
// to `entry`. Tab order follows `tab`.
FormFields buildFields(QWidget* form, std::span<const FieldSpec> fields,
                       EntryConventions* entry = nullptr);

// Keeps every free text field and editable pick list of `form` named after a
// column ("txt" or "cbo", then the column) to what that column stores:
// `columnSize` gives the column's width in characters, 0 for none. Typing and
// pasting stop there. A masked field keeps its mask, a field with a validator
// of its own keeps that.
void limitFieldsToColumns(QWidget* form, const std::function<int(const QString&)>& columnSize);

enum class WindowPlacement { Centre, None };

struct WindowSpec {
    QString name{};
    QString title{};
    double width = 0; // outer size in twips
    double height = 0;
    QColor background{}; // invalid: the desktop's
    bool modal = true;
    bool scale = true; // screen-mode scaling on load
    WindowPlacement placement = WindowPlacement::Centre;
    bool systemMenu = false; // the about box keeps its system menu
};

// A fixed window of W x H twips: name, caption, border, colours, size; then
// `buildFields` and finally screen-mode scaling and centring.
FormFields buildWindow(QWidget* form, const WindowSpec& window, std::span<const FieldSpec> fields,
                       EntryConventions* entry = nullptr);
// The size, scaling and centring part of buildWindow, for windows that lay
// out their own controls.
void fixWindow(QWidget* form, const WindowSpec& window);

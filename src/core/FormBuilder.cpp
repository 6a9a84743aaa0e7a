/*
 * Turns tables of field and window specs into Qt widgets. buildWindow runs prepareWindow for the
 * name, title, flags, modality and colours, then buildFields, then fixWindow. buildFields creates
 * each control through create and styles it with applyStyle. It then places the control in twips,
 * wires it to the EntryConventions and chains the tab order at the end. Fields are made in table
 * order, so a frame has to come before the fields inside it. limitFieldsToColumns is a separate
 * pass over an already built form that shortens line edits to column widths.
 */
#include "core/FormBuilder.h"

#include "core/AppState.h"
#include "core/Scaling.h"
#include "core/StatusLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>

namespace fieldstyle {
// The positional values follow FieldStyle's member order: face, size, bold, underline, italic,
// background, text, transparent.
FieldStyle recordField() {
    return {QStringLiteral("MS Sans Serif"),
            9.75,
            true,
            false,
            false,
            entrycolour::navy,
            entrycolour::yellow,
            false};
}
// caption is the only preset here that sets transparent.
FieldStyle caption(const QColor& background) {
    return {QStringLiteral("MS Sans Serif"),
            8.25,
            true,
            false,
            false,
            background,
            entrycolour::white,
            true};
}
FieldStyle nameBox() {
    return {QStringLiteral("MS Sans Serif"),
            9.75,
            true,
            false,
            false,
            entrycolour::white,
            entrycolour::black,
            false};
}
// The colours are left invalid, so applyStyle leaves the widget's colours untouched.
FieldStyle font(double pointSize, bool bold, bool underline) {
    return {QStringLiteral("MS Sans Serif"), pointSize, bold, underline, false, {}, {}, false};
}
} // namespace fieldstyle

namespace {
// Check boxes and option buttons draw their box in the window's own colour;
// on a dark window an empty box would vanish, so it gets a light frame.
class IndicatorStyle : public QProxyStyle {
public:
    // The base style draws first. A white outline is then added only to check and radio indicators
    // whose base colour has lightness below 128. A navy base (0, 0, 128) has lightness 64 and gets
    // the outline; a white base, at 255, does not.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) ||
            option->palette.base().color().lightness() >= 128)
            return;
        painter->save();
        // Antialiasing is used only for the round radio indicator; the square box keeps crisp
        // pixel edges.
        painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
        painter->setPen(QPen(entrycolour::white, 1));
        painter->setBrush(Qt::NoBrush);
        // The 0.5 inset puts the 1-pixel pen on pixel centres, and the larger far-edge inset keeps
        // the outline inside the indicator rect.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -1.5, -1.5);
        if (element == PE_IndicatorCheckBox)
            painter->drawRect(box);
        else
            painter->drawEllipse(box);
        painter->restore();
    }
};

// One style is shared by every check box and option button. It is created on first use and
// parented to the application. The QPointer becomes null if that object is destroyed, and a new
// style is then made.
QStyle* indicatorStyle() {
    static QPointer<IndicatorStyle> style;
    if (!style) {
        style = new IndicatorStyle();
        style->setParent(qApp);
    }
    return style;
}

// Maps each field kind to its widget. Label and Hidden share code, as do Text and Masked, Combo
// and List, and Check and Option. The final nullptr is reached only by a value outside the enum.
QWidget* create(const FieldSpec& f, QWidget* parent) {
    switch (f.kind) {
    case FieldKind::Label:
    case FieldKind::Hidden: {
        auto* l = new QLabel(f.text, parent);
        // Plain text keeps markup-like characters in a caption from being rendered as rich text.
        l->setTextFormat(Qt::PlainText);
        if (f.align)
            l->setAlignment(f.align);
        return l;
    }
    case FieldKind::Status: {
        auto* l = new StatusLabel(f.text, parent);
        l->setTextFormat(Qt::PlainText);
        if (f.align)
            l->setAlignment(f.align);
        return l;
    }
    case FieldKind::Image: {
        auto* l = new QLabel(parent);
        l->setScaledContents(true);
        return l;
    }
    case FieldKind::Text:
    case FieldKind::Masked: {
        auto* e = new QLineEdit(parent);
        // The mask is set before the text, so the starting text goes through the mask.
        if (!f.mask.isEmpty())
            e->setInputMask(f.mask);
        e->setText(f.text);
        if (f.maxLength > 0)
            e->setMaxLength(f.maxLength);
        if (f.align)
            e->setAlignment(f.align);
        return e;
    }
    case FieldKind::Memo: {
        auto* e = new QPlainTextEdit(f.text, parent);
        // Tab moves focus instead of inserting a tab character, so memo fields take part in the
        // tab sequence.
        e->setTabChangesFocus(true);
        return e;
    }
    case FieldKind::Combo:
    case FieldKind::List: {
        auto* c = new QComboBox(parent);
        c->setEditable(f.kind == FieldKind::Combo);
        // Only an editable combo has a line edit, so a List combo never gets a length limit.
        if (f.kind == FieldKind::Combo && f.maxLength > 0)
            c->lineEdit()->setMaxLength(f.maxLength);
        return c;
    }
    case FieldKind::Check:
    case FieldKind::Option: {
        QAbstractButton* b = f.kind == FieldKind::Check
                                 ? static_cast<QAbstractButton*>(new QCheckBox(f.text, parent))
                                 : new QRadioButton(f.text, parent);
        b->setStyle(indicatorStyle());
        return b;
    }
    case FieldKind::Button: {
        auto* b = new QPushButton(f.text, parent);
        // With autoDefault off, a button does not become the default just by gaining focus. Only a
        // field marked defaultButton is the default.
        b->setAutoDefault(false);
        b->setDefault(f.defaultButton);
        return b;
    }
    case FieldKind::ListBox:
        return new QListWidget(parent);
    case FieldKind::DataList:
        return new QListView(parent);
    case FieldKind::Frame:
        return new QGroupBox(f.text, parent);
    case FieldKind::Shape:
        return new ShapeWidget(parent);
    case FieldKind::Line:
        return new LineWidget(parent);
    }
    return nullptr;
}

// The font is set only when a face is given. Colours are set only when the background is valid,
// with black text when no text colour is given. A coloured line edit also loses its frame, which
// gives the borderless field look.
void applyStyle(QWidget* w, const FieldStyle& s) {
    if (!s.face.isEmpty())
        setTwipFont(w, s.face, s.pointSize, s.bold, s.underline, s.italic);
    if (s.background.isValid())
        setColours(w, s.background, s.text.isValid() ? s.text : entrycolour::black, s.transparent);
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && s.background.isValid())
        edit->setFrame(false);
}
} // namespace

FormFields buildFields(QWidget* form, std::span<const FieldSpec> fields, EntryConventions* entry) {
    FormFields made;
    QList<std::pair<int, QWidget*>> tabbed;
    for (const FieldSpec& f : fields) {
        // The parent is looked up among fields already made. A frame declared later is not found:
        // the assert fires in debug builds, and otherwise the window becomes the parent.
        QWidget* parent = f.parent.isEmpty() ? form : made.widget(f.parent);
        Q_ASSERT_X(parent, "buildFields", "a field's frame must be declared before it");
        if (!parent)
            parent = form;
        QWidget* w = create(f, parent);
        w->setObjectName(f.name);
        applyStyle(w, f.style);
        if (!f.prompt.isEmpty())
            setPrompt(w, f.prompt);
        // A line is placed by its two end points rather than as a rectangle. Hidden fields are not
        // placed at all.
        if (f.kind == FieldKind::Line) {
            static_cast<LineWidget*>(w)->setEnds(f.rect.left(), f.rect.top(), f.rect.right(),
                                                 f.rect.bottom());
        } else if (f.kind != FieldKind::Hidden) {
            // Only Image, DataList and Shape fields get their own ControlKind; every other field
            // uses Auto.
            const ControlKind kind = f.kind == FieldKind::Image      ? ControlKind::Image
                                     : f.kind == FieldKind::DataList ? ControlKind::DBList
                                     : f.kind == FieldKind::Shape    ? ControlKind::Shape
                                                                     : ControlKind::Auto;
            placeTwips(w, f.rect.x(), f.rect.y(), f.rect.width(), f.rect.height(), kind);
        }
        // A Hidden field stays invisible even when visible is true.
        w->setVisible(f.visible && f.kind != FieldKind::Hidden);
        if (f.tab >= 0)
            tabbed.append({f.tab, w});
        if (entry && f.roles)
            entry->wire(w, f.roles);
        // When several fields are marked defaultButton, the last one in the table becomes the
        // default button.
        if (entry && f.defaultButton)
            entry->defaultButton = static_cast<QPushButton*>(w);
        made.insert(f.name, w);
    }
    // stable_sort keeps table order among equal tab numbers. For example, fields A, B and C with
    // tabs 2, 0 and 2 chain as B, A, C. Fields with tab -1 never entered the list.
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(tabbed[i - 1].second, tabbed[i].second);
    return made;
}

void limitFieldsToColumns(QWidget* form, const std::function<int(const QString&)>& columnSize) {
    // Every QLineEdit is visited, including the one inside an editable combo, which is then judged
    // by the combo's name.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        QString name = edit->objectName();
        if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
            combo && combo->lineEdit() == edit)
            name = combo->objectName();
        const QString kind = fieldKind(name);
        if ((kind != QLatin1String("txt") && kind != QLatin1String("cbo")) ||
            !edit->inputMask().isEmpty() || edit->validator())
            continue;
        // The column is the name after its three-letter prefix, cut at the first bracket, so
        // txtNAME(2) gives NAME.
        QString column = name.mid(3);
        if (const qsizetype bracket = column.indexOf(QLatin1Char('(')); bracket >= 0)
            column.truncate(bracket);
        const int size = columnSize(column);
        // A size of 0 or less changes nothing. The limit only ever lowers the maximum length,
        // never raises it.
        if (size > 0 && edit->maxLength() > size)
            edit->setMaxLength(size);
    }
}

namespace {
void prepareWindow(QWidget* form, const WindowSpec& window) {
    form->setObjectName(window.name);
    form->setWindowTitle(window.title);
    // A fixed-size dialog frame with a title and close box; the system menu is added only when
    // asked for.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (window.systemMenu)
        flags |= Qt::WindowSystemMenuHint;
    form->setWindowFlags(flags);
    form->setWindowModality(window.modal ? Qt::ApplicationModal : Qt::NonModal);
    if (window.background.isValid())
        setColours(form, window.background, entrycolour::white);
}
} // namespace

void fixWindow(QWidget* form, const WindowSpec& window) {
    setFormSizeTwips(form, window.width, window.height);
    // The size in twips is frozen before scaling, and centring runs last, so it works with the
    // final size.
    form->setFixedSize(form->size());
    if (window.scale)
        ScaleForm(form, AppState.screenMode);
    if (window.placement == WindowPlacement::Centre)
        CenterForm(form);
}

FormFields buildWindow(QWidget* form, const WindowSpec& window, std::span<const FieldSpec> fields,
                       EntryConventions* entry) {
    prepareWindow(form, window);
    FormFields made = buildFields(form, fields, entry);
    fixWindow(form, window);
    return made;
}

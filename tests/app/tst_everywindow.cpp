/*
 * Opens every registered window in each screen mode and checks what a user would see. Text must
 * not be cut by its control or by the window edge, title-bar buttons must suit fixed-size windows
 * and dialogs, long paths in status lines must keep both ends, and prompt lines must sit at the
 * bottom. Empty boxes must show on navy, windows must sit wholly on a 1024 by 768 screen, and
 * fields must be limited to their columns. Widths and heights are measured through each widget's
 * own style rectangles. main prepares that fixed screen for the offscreen platform before
 * QApplication starts.
 */
#include "app/Startup.h"
#include "app/frmABOUT.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "core/Twips.h"
#include "core/frmOPTION.h"
#include "data/Schema.h"
#include "lookup/frmDIRECT.h"
#include "lookup/frmSELECT.h"
#include "lookup/frmSELWIN.h"
#include "measure/frmCONVERT.h"
#include "print/frmMDIPREV.h"
#include "reports/frmREPORT.h"
#include "screens/balls/frmBALLLIST.h"
#include "screens/cards/frmCARDLIST.h"
#include "support/TestSupport.h"
#include "utilities/frmBACKUP.h"
#include "utilities/frmCSVIMPORT.h"
#include "utilities/frmHELP.h"
#include "utilities/frmSETUPPARAM.h"
#include "utilities/frmSHOP.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

namespace {
// Every window of the program, by the name the registry knows it by. The
// record screens and the maintenance windows come from the program's own
// registration; the dialogs are registered here the way their openers make them.
QStringList registerEveryWindow() {
    // These two calls register the record and maintenance screens; everything else in the list is
    // registered below.
    RegisterRecordScreens();
    RegisterUtilityScreens();
    // question registers a frmOPTION under the given name, with a save question whose save-as-new
    // caption differs, so each caption gets measured.
    const auto question = [](const QString& name, const QString& saveNew) {
        Screens::registerScreen(name, [saveNew] {
            auto* w = new frmOPTION();
            SaveQuestion q;
            q.saveCaption = QStringLiteral("&Save");
            q.saveNewCaption = saveNew;
            q.cancelCaption = QStringLiteral("&Cancel");
            w->setQuestion(q);
            return w;
        });
    };
    question(QStringLiteral("frmOPTION card"), QStringLiteral("Save as &New Card"));
    question(QStringLiteral("frmOPTION ball"), QStringLiteral("Save as &New Ball"));
    // frmMAIN maps to the one existing main window rather than a new instance.
    Screens::registerScreen(QStringLiteral("frmMAIN"), [] { return &mainWindow(); });
    Screens::registerScreen(QStringLiteral("frmABOUT"), [] { return new frmABOUT(); });
    Screens::registerScreen(QStringLiteral("frmSELECT"), [] { return new frmSELECT(); });
    Screens::registerScreen(QStringLiteral("frmDIRECT"), [] { return new frmDIRECT(); });
    Screens::registerScreen(QStringLiteral("frmSELWIN"), [] { return new frmSELWIN(); });
    Screens::registerScreen(QStringLiteral("frmREPORT"), [] { return new frmREPORT(); });
    Screens::registerScreen(QStringLiteral("frmCOPY"), [] { return new frmCOPY(); });
    Screens::registerScreen(QStringLiteral("frmSHOP"), [] { return new frmSHOP(); });
    Screens::registerScreen(QStringLiteral("frmCONVERT"), [] { return new frmCONVERT(); });
    Screens::registerScreen(QStringLiteral("frmCARDLIST"), [] { return new frmCARDLIST(); });
    Screens::registerScreen(QStringLiteral("frmBALLLIST"), [] { return new frmBALLLIST(); });
    Screens::registerScreen(QStringLiteral("frmMDIPREV"), [] { return new frmMDIPREV(); });
    Screens::registerScreen(QStringLiteral("frmHELP"), [] { return new frmHELP(); });
    Screens::registerScreen(QStringLiteral("frmCSVIMPORT"), [] {
        // The import preview as a long file with an unknown column shows it.
        BowlerImportFile file;
        file.path = QStringLiteral("/home/shop/exports/from the old counter pc/bowlers.csv");
        file.encoding = QStringLiteral("UTF-8");
        file.separator = QLatin1Char(';');
        file.headers = {QStringLiteral("Last Name"), QStringLiteral("First Name"),
                        QStringLiteral("League Night")};
        file.columns = {QStringLiteral("BP_PLNAME"), QStringLiteral("BP_PFNAME"), QString()};
        file.ignored = {QStringLiteral("League Night")};
        return new frmCSVIMPORT(file);
    });
    // The list sets the order of visits. frmBOWLER, frmHAND, frmBALL, frmBACKUP and frmSETUPPARAM
    // are not registered in this function, so they must come from the two calls above.
    return {"frmMAIN",     "frmBOWLER",   "frmHAND",       "frmBALL",        "frmSHOP",
            "frmSELECT",   "frmDIRECT",   "frmSELWIN",     "frmREPORT",      "frmCOPY",
            "frmCONVERT",  "frmCARDLIST", "frmBALLLIST",   "frmOPTION card", "frmOPTION ball",
            "frmABOUT",    "frmBACKUP",   "frmSETUPPARAM", "frmHELP",        "frmMDIPREV",
            "frmCSVIMPORT"};
}

// The text a control shows, with the mnemonic marks of buttons taken out.
QString shownText(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A '&' is dropped and the character after it kept: '&Save' gives 'Save' and '&&' gives
        // one '&'. A trailing '&' stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

// A masked field's widest possible value: every slot filled.
QString maskSample(const QLineEdit* e) {
    // Only the part before ';' is the mask; what follows names the blank character.
    QString mask = e->inputMask().section(QLatin1Char(';'), 0, 0);
    QString out;
    // Digit slots become '0' and letter slots become 'W', a wide glyph. The case marks <, > and !
    // take no room, an escaped character is kept as is, and anything else is a separator. The
    // phone mask '(000) 000-0000' yields '(000) 000-0000'.
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('\\') && i + 1 < mask.size())
            out += mask[++i];
        else if (QStringLiteral("90#Dd").contains(c))
            out += QLatin1Char('0');
        else if (QStringLiteral("AaNnXx").contains(c))
            out += QLatin1Char('W');
        else if (!QStringLiteral("<>!").contains(c))
            out += c;
    }
    return out;
}

// One control's measurement, all in that control's pixels.
struct Fit {
    QString text;
    int needed = 0; // pixels the text takes
    int room = 0;   // pixels the control gives it
    int right = 0;  // where the text ends, in the control's coordinates
};

// Where a text of `needed` pixels ends in `r` with that alignment.
int textEnd(const QRect& r, Qt::Alignment align, int needed) {
    // Right-aligned text ends at the right edge. Centred text ends half the spare width short of
    // it: left 0, width 100 and needed 60 give 80. Otherwise text ends needed pixels from the
    // left.
    if (align & Qt::AlignRight)
        return r.right();
    if (align & Qt::AlignHCenter)
        return r.left() + (r.width() + needed) / 2;
    return r.left() + needed;
}

// Trailing spaces draw nothing: a caption "Date: " fits when "Date:" does.
int widest(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        w = std::max(w, fm.horizontalAdvance(line));
    }
    return w;
}

// How much room the control leaves its text, measured the way it draws it.
// An empty text, or a control that shows no text, gives nothing to check.
std::optional<Fit> measure(QWidget* w) {
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().trimmed().isEmpty() || l->textFormat() == Qt::RichText)
            return std::nullopt;
        // The label's margin comes off every side of its contents rect, since QLabel draws inside
        // that inset.
        const QRect r =
            l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        // A word-wrapped label is judged by height: needed is the height of the wrapped block and
        // room is the label's height.
        if (l->wordWrap()) {
            const QRect used =
                fm.boundingRect(r, Qt::TextWordWrap | int(l->alignment()), l->text());
            // A wrapped text fits when its lines fit the height.
            return Fit{l->text(), used.height(), r.height(), used.right()};
        }
        const int needed = widest(fm, l->text());
        // A positive indent takes width from the room; a negative one counts as zero.
        return Fit{l->text(), needed, r.width() - std::max(0, l->indent()),
                   textEnd(r, l->alignment(), needed)};
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        if (b->text().isEmpty())
            return std::nullopt;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        // SE_PushButtonContents is the area inside the button's frame and padding, where the style
        // draws the caption.
        const QRect r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const int needed = fm.horizontalAdvance(shownText(b->text()));
        return Fit{shownText(b->text()), needed, r.width(), textEnd(r, Qt::AlignHCenter, needed)};
    }
    // Check boxes and radio buttons are measured on the text area beside the indicator, so their
    // text ends at that area's left plus its width.
    if (auto* b = qobject_cast<QAbstractButton*>(w);
        b && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
        if (b->text().isEmpty())
            return std::nullopt;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const auto element = qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                                         : QStyle::SE_RadioButtonContents;
        const QRect r = b->style()->subElementRect(element, &opt, b);
        const int needed = fm.horizontalAdvance(shownText(b->text()));
        return Fit{shownText(b->text()), needed, r.width(), r.left() + needed};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return std::nullopt;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // The title gets the box width less the label's left offset on each side.
        const int room = g->width() - label.left() * 2;
        const int needed = fm.horizontalAdvance(shownText(g->title()));
        return Fit{shownText(g->title()), needed, room, label.left() + needed};
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // A date field shows its date whole: the longest short date is the sample.
        QString text = e->inputMask().isEmpty() ? e->text() : maskSample(e);
        if (text.isEmpty() && e->objectName().contains(QLatin1String("DATE")))
            text = QStringLiteral("12/31/1999");
        if (text.isEmpty())
            return std::nullopt;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        // The frame width goes into the option only when the field draws a frame, so the contents
        // rect matches the one used for drawing.
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        const QMargins m = e->textMargins();
        // The line edit keeps two pixels free on each side of its text.
        const int needed = fm.horizontalAdvance(text) + 1;
        // Text margins and the two free pixels on each side come out of the room.
        return Fit{text, needed, r.width() - m.left() - m.right() - 4,
                   textEnd(r, e->alignment(), needed)};
    }
    return std::nullopt;
}

// Every text of the window that is cut: by its own control or by the window's edge.
QStringList misfits(QWidget* window) {
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Hidden, unnamed and Qt-internal children are skipped.
        if (!w->isVisibleTo(window) || w->objectName().isEmpty() ||
            w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The main window's background pattern runs past the window on purpose;
        // status lines are checked on their own.
        if (w->objectName().startsWith(QLatin1String("lblORB(")) || dynamic_cast<StatusLabel*>(w))
            continue;
        // Default buttons kept outside the window are never seen.
        if (!QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersects(window->rect()))
            continue;
        const std::optional<Fit> fit = measure(w);
        if (!fit)
            continue;
        // missing is the larger of the shortfall inside the control and any overrun past the
        // window's right edge less 2 pixels. For example, needed 120 in room 100 gives 20.
        int missing = fit->needed - fit->room;
        // Text that runs up to the window's own edge is cut there (or looks so).
        const int right = w->mapTo(window, QPoint(std::min(fit->right, w->width()), 0)).x();
        missing = std::max(missing, right - (window->width() - 2));
        if (missing > 0)
            found << QStringLiteral("%1 %2 \"%3\": %4 px missing")
                         .arg(window->objectName(), w->objectName(), fit->text)
                         .arg(missing);
    }
    return found;
}

// Every label whose text is cut at its top or bottom: by its own height or
// by the window's edge. What counts is the ink of the glyphs, as drawn in the
// label's text block.
QStringList heightMisfits(QWidget* window) {
    QStringList found;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        // Word-wrapped labels are skipped here because misfits already measures them by height.
        if (!l->isVisibleTo(window) || l->objectName().isEmpty() ||
            l->objectName().startsWith(QLatin1String("qt_")) ||
            l->objectName().startsWith(QLatin1String("lblORB(")) || dynamic_cast<StatusLabel*>(l) ||
            l->text().trimmed().isEmpty() || l->textFormat() == Qt::RichText || l->wordWrap())
            continue;
        // A bar joining two fields runs from one to the other on purpose.
        if (l->text() == QLatin1String("|"))
            continue;
        const QRect inWindow(l->mapTo(window, QPoint(0, 0)), l->size());
        if (!inWindow.intersects(window->rect()))
            continue;
        const QFontMetrics fm(l->font());
        const QRect r = l->contentsRect();
        const QStringList lines = l->text().split(QLatin1Char('\n'));
        // The block is one font height for the first line plus one line spacing for each further
        // line: 3 lines with spacing 16 and height 15 give 47.
        const int block = int(lines.size() - 1) * fm.lineSpacing() + fm.height();
        int top = r.top();
        // The block's top follows the vertical alignment. Bottom-aligned text ends at the contents
        // bottom, centred text splits the spare height, and anything else starts at the top.
        if (l->alignment() & Qt::AlignBottom)
            top = r.bottom() + 1 - block;
        else if (l->alignment() & Qt::AlignVCenter)
            top = r.top() + (r.height() - block) / 2;
        const int firstBaseline = top + fm.ascent();
        const int lastBaseline = firstBaseline + int(lines.size() - 1) * fm.lineSpacing();
        // Ink runs from the first line's tight glyph top, above its baseline, to the last line's
        // tight glyph bottom below its own baseline.
        const int inkTop = firstBaseline + fm.tightBoundingRect(lines.first()).top();
        const int inkBottom = lastBaseline + fm.tightBoundingRect(lines.last()).bottom();
        // The shown band is the contents rect cut to the window, with the window's top and bottom
        // mapped into the label's coordinates.
        const int shownTop = std::max(r.top(), l->mapFrom(window, QPoint(0, 0)).y());
        const int shownBottom =
            std::min(r.bottom(), l->mapFrom(window, QPoint(0, window->height() - 1)).y());
        // The larger overrun, at top or at bottom, is the amount reported.
        const int missing = std::max(shownTop - inkTop, inkBottom - shownBottom);
        if (missing > 0)
            found << QStringLiteral("%1 %2 \"%3\": %4 px cut at top or bottom")
                         .arg(window->objectName(), l->objectName(), l->text())
                         .arg(missing);
    }
    return found;
}
} // namespace

class TestEveryWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyTextIsWhole_data();
    void everyTextIsWhole();
    void windowButtons_data();
    void windowButtons();
    void statusLineKeepsBothEndsOfAPath_data();
    void statusLineKeepsBothEndsOfAPath();
    void promptLinesReachTheBottom_data();
    void promptLinesReachTheBottom();
    void emptyBoxesShowOnNavy();
    void everyWindowWholeOnTheScreen_data();
    void everyWindowWholeOnTheScreen();
    void everyFieldTakesWhatItsColumnKeeps_data();
    void everyFieldTakesWhatItsColumnKeeps();
};

void TestEveryWindow::init() {
    // Each test function starts from a reset AppState with the title set, so settings from one
    // test cannot shape the next.
    resetAppState();
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
}

void TestEveryWindow::cleanup() {
    // The registry is reset after each test function, so every screen-mode row builds its windows
    // afresh.
    Screens::reset();
}

void TestEveryWindow::everyTextIsWhole_data() {
    QTest::addColumn<QString>("mode");
    for (const char* mode : {"640x480", "800x600", "1024x768"})
        QTest::newRow(mode) << QString::fromLatin1(mode);
}

void TestEveryWindow::everyTextIsWhole() {
    QFETCH(QString, mode);
    ScriptedPrompter prompter(false);
    ShopFolder shop;
    QVERIFY(shop.ready());
    AppState.screenMode = mode;
    QStringList found;
    for (const QString& name : registerEveryWindow()) {
        QWidget* w = Screens::screen(name);
        QVERIFY2(w, qPrintable(name));
        // A window with a layout is laid out before measuring, so its controls have their final
        // sizes.
        if (w->layout())
            w->layout()->activate();
        found += misfits(w);
        found += heightMisfits(w);
    }
    // The message starts with a newline, so each misfit gets a line of its own in the output.
    QVERIFY2(found.isEmpty(), qPrintable(QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
}

void TestEveryWindow::windowButtons_data() {
    // Uses the same three screen-mode rows as everyTextIsWhole.
    everyTextIsWhole_data();
}

// Under a window manager a fixed-size window offers no maximise button and a
// dialog neither minimise nor maximise.
void TestEveryWindow::windowButtons() {
    QFETCH(QString, mode);
    ScriptedPrompter prompter(false);
    ShopFolder shop;
    QVERIFY(shop.ready());
    AppState.screenMode = mode;
    for (const QString& name : registerEveryWindow()) {
        QWidget* w = Screens::screen(name);
        QVERIFY2(w, qPrintable(name));
        const Qt::WindowFlags flags = w->windowFlags();
        // Fixed size means the minimum and maximum sizes are equal.
        const bool fixed = w->minimumSize() == w->maximumSize();
        if (fixed || qobject_cast<QDialog*>(w)) {
            // CustomizeWindowHint turns off the default title-bar hints, so only with it set does
            // a missing maximise hint actually remove the button.
            QVERIFY2(flags.testFlag(Qt::CustomizeWindowHint), qPrintable(name));
            QVERIFY2(!flags.testFlag(Qt::WindowMaximizeButtonHint), qPrintable(name));
        }
        if (qobject_cast<QDialog*>(w))
            QVERIFY2(!flags.testFlag(Qt::WindowMinimizeButtonHint), qPrintable(name));
    }
}

void TestEveryWindow::statusLineKeepsBothEndsOfAPath_data() {
    everyTextIsWhole_data();
}

void TestEveryWindow::statusLineKeepsBothEndsOfAPath() {
    QFETCH(QString, mode);
    ScriptedPrompter prompter(false);
    ShopFolder shop;
    QVERIFY(shop.ready());
    AppState.screenMode = mode;
    registerEveryWindow();
    // Three paths go after the same opening: one short, one long with spaces, and one long
    // absolute path with no space at which to break.
    const QString start = QStringLiteral("No printer installed - printed to ");
    const QString shortPath = QStringLiteral("PRINTS/Report 2024-06-01 150300.pdf");
    const QString spaced =
        QStringLiteral("PRINTS/Bowlers Card Information - Strike Zone Pro Shop of the Twin Cities "
                       "2024-06-01 150300.pdf");
    const QString solid = shop.file(
        QStringLiteral("PRINTS/Bowlers_Card_Information_-_Strike_Zone_Pro_Shop_of_the_Twin_Cities_"
                       "2024-06-01_150300.pdf"));
    for (const char* name : {"frmMAIN", "frmHAND", "frmBALL"}) {
        QWidget* w = Screens::screen(QString::fromLatin1(name));
        if (w->layout())
            w->layout()->activate();
        auto* line = dynamic_cast<StatusLabel*>(w->findChild<QLabel*>(QStringLiteral("lblSTATUS")));
        QVERIFY2(line, name);
        for (const QString& path : {shortPath, spaced, solid}) {
            line->setText(start + path);
            // The label's text keeps the whole message even when the rows shown are shortened.
            QCOMPARE(line->text(), start + path);
            const QStringList rows = line->shownRows();
            const QFontMetrics fm(line->font());
            const QRect room = line->visibleRect();
            // The rows fit the visible height, or a single line when the room is lower than one
            // line.
            QVERIFY2(rows.size() * fm.lineSpacing() <= std::max(room.height(), fm.lineSpacing()),
                     qPrintable(QStringLiteral("%1: %2 rows").arg(name).arg(rows.size())));
            for (const QString& row : rows)
                QVERIFY2(fm.horizontalAdvance(row) <= room.width(), qPrintable(name + row));
            // Both ends readable: how the message starts and the file it names.
            const QString shown = rows.join(QLatin1Char(' '));
            QVERIFY2(shown.startsWith(QStringLiteral("No printer")), qPrintable(shown));
            QVERIFY2(shown.endsWith(QStringLiteral("150300.pdf")), qPrintable(shown));
        }
        line->setText(start + shortPath);
        // A message that fits is shown as one row, unchanged.
        QCOMPARE(line->shownRows(), QStringList{start + shortPath});
    }
}

void TestEveryWindow::promptLinesReachTheBottom_data() {
    everyTextIsWhole_data();
}

// The prompt line is the last thing on a record screen: nothing of the
// window shows below it.
void TestEveryWindow::promptLinesReachTheBottom() {
    QFETCH(QString, mode);
    ScriptedPrompter prompter(false);
    ShopFolder shop;
    QVERIFY(shop.ready());
    AppState.screenMode = mode;
    registerEveryWindow();
    for (const char* name : {"frmBOWLER", "frmHAND", "frmBALL"}) {
        QWidget* w = Screens::screen(QString::fromLatin1(name));
        // The layout is activated before the prompt line's geometry is read.
        w->layout()->activate();
        auto* line = w->findChild<QLabel*>(QStringLiteral("lblSTATUS"));
        QVERIFY2(line, name);
        // The prompt line's bottom must reach the last pixel row of its parent; the message
        // reports any gap.
        QVERIFY2(
            line->geometry().bottom() >= line->parentWidget()->height() - 1,
            qPrintable(QStringLiteral("%1: %2 px below the prompt line")
                           .arg(name)
                           .arg(line->parentWidget()->height() - 1 - line->geometry().bottom())));
    }
}

// An unchecked check box or option button on a navy screen still shows its box.
void TestEveryWindow::emptyBoxesShowOnNavy() {
    ScriptedPrompter prompter(false);
    ShopFolder shop;
    QVERIFY(shop.ready());
    AppState.screenMode = QStringLiteral("640x480");
    registerEveryWindow();
    QWidget* bowler = Screens::screen(QStringLiteral("frmBOWLER"));
    int checked = 0;
    for (QAbstractButton* b : bowler->findChildren<QAbstractButton*>()) {
        if ((!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b)) ||
            !b->isVisibleTo(bowler))
            continue;
        b->setChecked(false);
        // The button is grabbed after it is unchecked, so only the empty indicator is drawn.
        const QImage shot = b->grab().toImage();
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QRect box = b->style()->subElementRect(qobject_cast<QCheckBox*>(b)
                                                         ? QStyle::SE_CheckBoxIndicator
                                                         : QStyle::SE_RadioButtonIndicator,
                                                     &opt, b);
        // Counts the pixels inside the indicator rect with lightness above 160. At least one box
        // width of them, e.g. 13 for a 13-pixel box, shows that the outline stands out on navy.
        int light = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (shot.rect().contains(x, y) && QColor(shot.pixel(x, y)).lightness() > 160)
                    ++light;
        QVERIFY2(light >= box.width(), qPrintable(b->objectName()));
        ++checked;
    }
    // At least three boxes must have been checked, so the loop cannot pass on an empty set.
    QVERIFY(checked >= 3);
}

void TestEveryWindow::everyFieldTakesWhatItsColumnKeeps_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::newRow("bowler") << "frmBOWLER"
                            << "BPBOWLER";
    QTest::newRow("card") << "frmHAND"
                          << "BPHAND";
    QTest::newRow("ball") << "frmBALL"
                          << "BPBALL";
    QTest::newRow("pro shop") << "frmSHOP"
                              << "BPSHOP";
}

// Typed or pasted, a text field or pick list of a record screen never holds
// more than its column stores, so what the screen shows is what a save keeps.
void TestEveryWindow::everyFieldTakesWhatItsColumnKeeps() {
    QFETCH(QString, window);
    QFETCH(QString, table);
    ScriptedPrompter prompter(false);
    ShopFolder shop;
    QVERIFY(shop.ready());
    registerEveryWindow();
    QWidget* w = Screens::screen(window);
    QVERIFY(w);
    // 80 'W' characters are both typed and pasted; any field that ends up longer than its column
    // is listed.
    const QString typed(80, QLatin1Char('W'));
    QStringList tooLong;
    int checked = 0;
    for (QLineEdit* edit : w->findChildren<QLineEdit*>()) {
        QString name = edit->objectName();
        // The line edit inside an editable combo box is named after its combo, so a cbo field
        // finds its column.
        if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
            combo && combo->lineEdit() == edit)
            name = combo->objectName();
        if (!name.startsWith(QLatin1String("txt")) && !name.startsWith(QLatin1String("cbo")))
            continue;
        // The column is the name after its three-letter prefix, up to any '(': txtBP_SNAME gives
        // BP_SNAME.
        const int size = textColumnSize(table, name.mid(3).section(QLatin1Char('('), 0, 0));
        // Fields with a column size of 0 and read-only fields are skipped.
        if (size == 0 || edit->isReadOnly())
            continue;
        ++checked;
        // Disabled fields are enabled for the check and restored afterwards, so the typing reaches
        // them.
        const bool enabled = edit->isEnabled();
        edit->setEnabled(true);
        edit->setFocus();
        // Everything is selected first, so typing replaces the current text instead of adding to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        if (edit->text().size() > size)
            tooLong << QStringLiteral("%1 typed: %2 of %3")
                           .arg(name)
                           .arg(edit->text().size())
                           .arg(size);
        // Pasting goes through the clipboard, a separate path from typed keys, so it is checked on
        // its own.
        QApplication::clipboard()->setText(typed);
        edit->selectAll();
        edit->paste();
        if (edit->text().size() > size)
            tooLong << QStringLiteral("%1 pasted: %2 of %3")
                           .arg(name)
                           .arg(edit->text().size())
                           .arg(size);
        edit->setEnabled(enabled);
    }
    // At least eight fields must be checked, so a renaming that hides fields from the loop fails
    // here.
    QVERIFY(checked >= 8);
    QVERIFY2(tooLong.isEmpty(), qPrintable(tooLong.join(QLatin1Char('\n'))));
}

void TestEveryWindow::everyWindowWholeOnTheScreen_data() {
    everyTextIsWhole_data();
}

// On a 1024 by 768 screen, in every screen mode: each window opens with its
// frame wholly on the screen (a centred one in the middle), and a control the
// design keeps outside its window (the hidden default button) stays outside
// it, still taking Enter.
void TestEveryWindow::everyWindowWholeOnTheScreen() {
    QFETCH(QString, mode);
    ScriptedPrompter prompter(false);
    ShopFolder shop;
    QVERIFY(shop.ready());
    AppState.screenMode = mode;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The size comes from the screen configuration that main writes for the offscreen platform.
    QCOMPARE(screen.size(), QSize(1024, 768));
    QStringList found;
    int outside = 0;
    for (const QString& name : registerEveryWindow()) {
        QWidget* w = Screens::screen(name);
        QVERIFY2(w, qPrintable(name));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect frame = w->frameGeometry();
        if (!screen.contains(frame))
            found << QStringLiteral("%1: frame %2,%3 %4x%5 off the screen")
                         .arg(name)
                         .arg(frame.x())
                         .arg(frame.y())
                         .arg(frame.width())
                         .arg(frame.height());
        // The preview, placed by no design rule, opens in the middle, a
        // little above it (room is kept for the taskbar).
        if (name == QLatin1String("frmMDIPREV") &&
            (std::abs(frame.center().x() - screen.center().x()) > 2 || frame.top() <= 0 ||
             screen.bottom() - frame.bottom() <= frame.top()))
            found << QStringLiteral("%1: not centred").arg(name);
        const QRectF design = designGeometry(w);
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Only children with a design geometry and a parent are compared against the window's
            // design rectangle.
            if (!hasDesignGeometry(c) || c->parentWidget() == nullptr)
                continue;
            const QRectF d = designGeometry(c);
            // A design rect that overlaps the window's design size in any part counts as inside
            // and is skipped.
            if (d.right() > 0 && d.bottom() > 0 && d.left() < design.width() &&
                d.top() < design.height())
                continue;
            ++outside;
            // A control placed outside by design must also be outside on the actual screen.
            if (QRect(c->mapTo(w, QPoint(0, 0)), c->size()).intersects(w->rect()))
                found << QStringLiteral("%1 %2: inside the window").arg(name, c->objectName());
        }
        w->hide();
    }
    // At least five controls placed outside by design must exist across all windows.
    QVERIFY(outside >= 5);
    QVERIFY2(found.isEmpty(), qPrintable(QLatin1Char('\n') + found.join(QLatin1Char('\n'))));

    // The bowler screen's hidden button still takes Enter: on to the next field.
    QWidget* bowler = Screens::screen(QStringLiteral("frmBOWLER"));
    bowler->show();
    QVERIFY(QTest::qWaitForWindowActive(bowler));
    auto* last = bowler->findChild<QLineEdit*>(QStringLiteral("txtBP_PLNAME"));
    last->setFocus();
    // Return in the last-name field moves focus to the first-name field, which shows the hidden
    // button handles Enter.
    QTest::keyClick(last, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtBP_PFNAME"));
    bowler->hide();
}

// The windows are measured on a screen of the largest screen mode's size.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    // One screen of 1024 by 768 at 96 dpi with a device pixel ratio of 1.
    writeAllBytes(config, R"({"screens": [{"name": "1024x768", "x": 0, "y": 0, "width": 1024,
        "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // The configuration is applied only when the offscreen platform is already chosen. On any
    // other platform the real screen is used, and the size check expects it to be 1024 by 768.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    // AA_Use96Dpi fixes the logical dpi at 96, so font measurements do not depend on the host.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestEveryWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_everywindow.moc"

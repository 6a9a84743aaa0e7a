/*
 * Sets up and tears down the shared state of record-screen tests and drives widgets as a user
 * would. initScreenTest installs the scripted prompter before anything else, resets the app state,
 * then sets up a fixed clock, a shop folder and, when asked, the main window. It then arms a
 * 20-second timer that closes any modal still open. cleanupScreenTest undoes all of this and then
 * checks that no modal was left.
 */
#include "support/RecordScreenTest.h"

#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/Screens.h"
#include "core/Shutdown.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

void RecordScreenTest::initScreenTest(const QDateTime& now, bool mainWindow) {
    // First of all: whatever the set-up asks is answered here, never by a
    // desktop box nobody will close.
    m_prompter = std::make_unique<ScriptedPrompter>();
    resetAppState();
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
    m_shutdowns = 0;
    // Shutdown requests only increment the counter, so a test can check them without the program
    // quitting.
    setShutdownHandler([this] { ++m_shutdowns; });
    m_clock = std::make_unique<FixedClock>(now);
    m_shop = std::make_unique<ShopFolder>();
    // On failure QVERIFY returns at once, so no main window is made and the modal timer is not
    // started.
    QVERIFY(m_shop->ready());
    if (mainWindow)
        m_main = std::make_unique<MainWindowFixture>();
    // Nothing may stay open if a step never ran.
    m_stuckModals.setSingleShot(true);
    // Keeps closing until no modal is active, including any that come up as earlier ones close.
    m_stuckModals.callOnTimeout([] {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    m_stuckModals.start(20000);
}

void RecordScreenTest::cleanupScreenTest() {
    m_stuckModals.stop();
    // Read before teardown, which may close windows, and checked only at the end, so a failure
    // still leaves everything reset.
    const bool modalLeft = QApplication::activeModalWidget() != nullptr;
    QLocale::setDefault(QLocale::c());
    Screens::reset();
    m_main.reset();
    m_shop.reset();
    m_clock.reset();
    setShutdownHandler(nullptr);
    m_prompter.reset();
    QVERIFY(!modalLeft);
}

void RecordScreenTest::activate(QWidget* w) {
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

void RecordScreenTest::typeIntoField(QWidget* field, const QString& text, bool leave,
                                     Qt::FocusReason reason) {
    QVERIFY(field);
    field->setFocus(reason);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        if (edit->inputMask().isEmpty())
            edit->selectAll(); // as tabbing into it does
        else
            edit->setCursorPosition(0);
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
        // The combo must be editable, or lineEdit() has nothing to select.
        combo->lineEdit()->selectAll();
    }
    // Keys go to whatever has focus now, not to field, so typing follows a field that hands focus
    // to a child or moves it on.
    for (const QChar ch : text) {
        // keyClick takes ASCII only; other letters go as key events with their text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                                Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
    }
    if (leave)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

void RecordScreenTest::typeInto(QWidget* screen, const QString& name, const QString& text,
                                bool leave) {
    QLineEdit* e = screen->findChild<QLineEdit*>(name);
    QVERIFY(e);
    e->setFocus(Qt::TabFocusReason);
    // Confirms that focus really landed here, since the keys that follow go to the focus widget.
    QCOMPARE(QApplication::focusWidget(), e);
    typeIntoField(e, text, leave);
}

// Each label becomes a hidden field through buildFields, on a widget carrying the given object
// name.
StandIn::StandIn(const QString& name, const QStringList& labels) {
    QList<FieldSpec> fields;
    for (const QString& l : labels)
        fields.append({.name = l, .kind = FieldKind::Hidden});
    setObjectName(name);
    buildFields(this, fields);
}

QString StandIn::label(const QString& name) const {
    return findChild<QLabel*>(name)->text();
}

#include "support/RecordScreenTest.h"

#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/Screens.h"
#include "core/Shutdown.h"
#include "data/frmDAT.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

void RecordScreenTest::initScreenTest(const QDateTime& now, bool mainWindow) {
    // First of all: whatever the set-up asks is answered here, never by a
    // desktop box nobody will close.
    m_prompter = std::make_unique<ScriptedPrompter>();
    resetAppState();
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
    m_shutdowns = 0;
    setShutdownHandler([this] { ++m_shutdowns; });
    m_clock = std::make_unique<FixedClock>(now);
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    if (mainWindow)
        m_main = std::make_unique<MainWindowFixture>();
    // Nothing may stay open if a step never ran.
    m_stuckModals.setSingleShot(true);
    m_stuckModals.callOnTimeout([] {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    m_stuckModals.start(20000);
}

void RecordScreenTest::cleanupScreenTest() {
    m_stuckModals.stop();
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
        combo->lineEdit()->selectAll();
    }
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
    QCOMPARE(QApplication::focusWidget(), e);
    typeIntoField(e, text, leave);
}

QString storedValue(const QString& table, const RowKeys& keys, const QString& column) {
    QStringList where;
    for (const auto& key : keys)
        where << key.first + QStringLiteral(" = ?");
    QSqlQuery q(frmDAT::instance().Data3.database());
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                  .arg(column, table, where.join(QStringLiteral(" AND "))));
    for (const auto& key : keys)
        q.addBindValue(key.second);
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    const QVariant v = q.value(0);
    q.finish();
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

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

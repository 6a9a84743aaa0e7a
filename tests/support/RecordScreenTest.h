#pragma once

#include "support/StoredValue.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>

// What the tests of a record screen share: the strict prompter installed
// before anything can ask (a test run by hand never waits on a desktop box),
// a fixed clock, a fresh shop folder, the main window, and a count of the
// shutdowns asked for.
class RecordScreenTest {
protected:
    // For a test's init(): `now` is the clock's start.
    void initScreenTest(const QDateTime& now, bool mainWindow = true);
    // For a test's cleanup(): no window of a step that never ran stays open.
    void cleanupScreenTest();

    // Offscreen, nothing activates a window again after a modal closes.
    static void activate(QWidget* w);
    // Types into a field as the user does: focus, the text (masked fields
    // from their first position), then Tab on when `leave`.
    static void typeIntoField(QWidget* field, const QString& text, bool leave = true,
                              Qt::FocusReason reason = Qt::TabFocusReason);
    // The same for the text field of that name on `screen`.
    static void typeInto(QWidget* screen, const QString& name, const QString& text,
                         bool leave = true);

    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<MainWindowFixture> m_main;
    int m_shutdowns = 0;

private:
    QTimer m_stuckModals;
};

// A window another part of the program owns, reduced to the hidden labels it
// is handed.
class StandIn : public QWidget {
public:
    StandIn(const QString& name, const QStringList& labels);
    QString label(const QString& name) const;
};

// The question a save asks when another station changed the record meanwhile
// ("bowler", "card" or "ball"): its text and the captions of its three choices.
inline void compareStoredChangeQuestion(const SaveQuestion& q, const QString& record) {
    QCOMPARE(
        q.message,
        QStringLiteral("This %1 was changed at another station after you opened it.").arg(record));
    QCOMPARE(q.saveCaption, QStringLiteral("&Overwrite"));
    QCOMPARE(q.saveNewCaption, QStringLiteral("&Load Theirs"));
    QCOMPARE(q.cancelCaption, QStringLiteral("&Cancel"));
}

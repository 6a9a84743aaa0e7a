/*
 * Tests the modal questions the program asks through the Prompter layer: the three-button save
 * question on frmOPTION, the question about a record changed elsewhere, Yes/No and other message
 * boxes, and the ScriptedPrompter that answers without a window. Desktop tests install a
 * DesktopPrompter and register a whenModal callback for the dialog's object name before asking.
 * The callback reads and presses controls once the dialog is up, and the prompter is uninstalled
 * before it goes out of scope. init resets AppState before every slot, since save answers are also
 * kept in AppState.saveChoice. A ScriptedPrompter takes effect when it is created and records what
 * was asked.
 */
#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Twips.h"
#include "core/frmOPTION.h"
#include "screens/ScreenParts.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// The three-way save question and the scripted prompter that answers it.
class TestQuestion : public QObject {
    Q_OBJECT
private slots:
    // Runs before each slot so a saveChoice or screenMode left by one slot cannot reach the next.
    void init() { resetAppState(); }
    void modes_data();
    void modes();
    void buttonsAnswer_data();
    void buttonsAnswer();
    void escAndCloseBoxCancel();
    void storedChangeQuestion();
    void ballCaptionsOnlyForThatShowing();
    void yesNoQuestionsTakeOnlyYesOrNo_data();
    void yesNoQuestionsTakeOnlyYesOrNo();
    void otherBoxesKeepTheirWayOut();
    void scriptedAnswer();
    void strictPrompterFlagsUnexpectedQuestions();
};

namespace {
// Shows the dialog modally and hands it to `step` once it is up.
QString showAndAnswer(const SaveQuestion& q, std::function<void(frmOPTION*)> step) {
    DesktopPrompter desktop;
    Prompter::install(&desktop);
    // The callback must be registered before askSaveChoice, which blocks in the dialog's event
    // loop until a button or key ends it.
    whenModal(QStringLiteral("frmOPTION"),
              [step](QWidget* w) { step(static_cast<frmOPTION*>(w)); });
    const QString answer = askSaveChoice(q);
    // Uninstalled before desktop, a local, is destroyed.
    Prompter::install(nullptr);
    return answer;
}
} // namespace

void TestQuestion::modes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<double>("saveLeft");
    QTest::addColumn<double>("cancelLeft");
    // Mode S shows Save, Save as New Card and Cancel, with Save 120 twips and Cancel 2955 twips
    // from the left.
    QTest::newRow("S: save, save as new, cancel")
        << "S" << QStringList{"&Save", "Save as New Card", "&Cancel"} << 120.0 << 2955.0;
    // Mode N hides Save as New Card and pulls the two remaining buttons in to 840 and 2235.
    QTest::newRow("N: save and cancel, moved in")
        << "N" << QStringList{"&Save", "&Cancel"} << 840.0 << 2235.0;
    // Mode O shows only Ok; the hidden Save and Cancel keep the mode S positions.
    QTest::newRow("O: only Ok") << "O" << QStringList{"&Ok"} << 120.0 << 2955.0;
}

void TestQuestion::modes() {
    QFETCH(QString, mode);
    QFETCH(QStringList, visible);
    QFETCH(double, saveLeft);
    QFETCH(double, cancelLeft);
    QStringList shown;
    QString title, message;
    double save = 0, cancel = 0;
    const QString answer = showAndAnswer(
        {.message = "Save this new card information?", .mode = mode}, [&](frmOPTION* d) {
            // All four buttons are polled, so a button that should be hidden but shows turns up as
            // an extra caption.
            for (QPushButton* b : {d->cmdSAVE, d->cmdSAVENEW, d->cmdCANCEL, d->cmdOK})
                if (b->isVisible())
                    shown << b->text();
            title = d->windowTitle();
            message = d->lblCMSG->text();
            save = designGeometry(d->cmdSAVE).left();
            cancel = designGeometry(d->cmdCANCEL).left();
            // The mode letter is echoed in lblOPTTYPE. In mode O Cancel is hidden, so Ok is
            // pressed instead, and it still answers CANCEL.
            QCOMPARE(d->lblOPTTYPE->text(), mode);
            (mode == "O" ? d->cmdOK : d->cmdCANCEL)->click();
        });
    QCOMPARE(shown, visible);
    // The title is Question whatever the mode.
    QCOMPARE(title, QStringLiteral("Question"));
    QCOMPARE(message, QStringLiteral("Save this new card information?"));
    QCOMPARE(save, saveLeft);
    QCOMPARE(cancel, cancelLeft);
    // The answer is both returned and stored in AppState.saveChoice.
    QCOMPARE(answer, QStringLiteral("CANCEL"));
    QCOMPARE(AppState.saveChoice, QStringLiteral("CANCEL"));
}

void TestQuestion::buttonsAnswer_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("answer");
    QTest::newRow("save") << "cmdSAVE"
                          << "SAVE";
    QTest::newRow("save as new") << "cmdSAVENEW"
                                 << "SAVENEW";
    QTest::newRow("cancel") << "cmdCANCEL"
                            << "CANCEL";
}

void TestQuestion::buttonsAnswer() {
    QFETCH(QString, button);
    QFETCH(QString, answer);
    AppState.saveChoice = "SAVE"; // a stale answer never survives a new question
    const QString got = showAndAnswer({.message = "Changes?"}, [&](frmOPTION* d) {
        // The button is looked up by object name, so the row values must match frmOPTION's button
        // names.
        d->findChild<QPushButton*>(button)->click();
    });
    QCOMPARE(got, answer);
    // The stored answer replaces the stale SAVE set above.
    QCOMPARE(AppState.saveChoice, answer);
}

void TestQuestion::escAndCloseBoxCancel() {
    // A stale SAVE must not come back from Esc or the close box.
    AppState.saveChoice = "SAVE";
    QCOMPARE(showAndAnswer({.message = "Changes?"},
                           [](frmOPTION* d) { QTest::keyClick(d, Qt::Key_Escape); }),
             QStringLiteral("CANCEL"));
    QCOMPARE(showAndAnswer({.message = "Changes?"}, [](frmOPTION* d) { d->close(); }),
             QStringLiteral("CANCEL"));
    // Enter presses Save, the default button.
    QCOMPARE(showAndAnswer({.message = "Changes?"},
                           [](frmOPTION* d) { QTest::keyClick(d->cmdSAVE, Qt::Key_Return); }),
             QStringLiteral("SAVE"));
}

void TestQuestion::storedChangeQuestion() {
    // Every caption shows whole; Enter, Esc and the close box keep the edits.
    for (const QString& mode : {QStringLiteral("640x480"), QStringLiteral("1024x768")}) {
        // Both screen modes are tried, since the captions and the message must fit at either size.
        AppState.screenMode = mode;
        QStringList captions;
        QString message;
        DesktopPrompter desktop;
        Prompter::install(&desktop);
        whenModal("frmOPTION", [&](QWidget* w) {
            auto* d = static_cast<frmOPTION*>(w);
            message = d->lblCMSG->text();
            // heightForWidth at the label's own width must not exceed its height, so the wrapped
            // message is never cut off.
            QVERIFY(d->lblCMSG->heightForWidth(d->lblCMSG->width()) <= d->lblCMSG->height());
            for (QPushButton* b : {d->cmdSAVE, d->cmdSAVENEW, d->cmdCANCEL}) {
                QVERIFY(b->isVisible());
                captions << b->text();
                // A button narrower than its size hint would clip its caption; the caption names
                // the failing button.
                QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->text()));
            }
            // Unlike the save question, Cancel is both the default and the focused button here, so
            // Enter gives Cancel.
            QVERIFY(d->cmdCANCEL->isDefault());
            QCOMPARE(d->focusWidget(), d->cmdCANCEL);
            QTest::keyClick(d->cmdCANCEL, Qt::Key_Return);
        });
        // Cancel, Esc and the close box give Cancel; the Save button, captioned Overwrite, gives
        // Overwrite; the save-as-new button, captioned Load Theirs, gives LoadTheirs.
        QCOMPARE(askAboutStoredChange("bowler"), StoredChangeAnswer::Cancel);
        whenModal("frmOPTION", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(askAboutStoredChange("card"), StoredChangeAnswer::Cancel);
        whenModal("frmOPTION", [](QWidget* w) { w->close(); });
        QCOMPARE(askAboutStoredChange("ball"), StoredChangeAnswer::Cancel);
        whenModal("frmOPTION", [](QWidget* w) { static_cast<frmOPTION*>(w)->cmdSAVE->click(); });
        QCOMPARE(askAboutStoredChange("ball"), StoredChangeAnswer::Overwrite);
        whenModal("frmOPTION", [](QWidget* w) { static_cast<frmOPTION*>(w)->cmdSAVENEW->click(); });
        QCOMPARE(askAboutStoredChange("ball"), StoredChangeAnswer::LoadTheirs);
        Prompter::install(nullptr);
        // The kind word passed in goes into the message; only the first showing's message is
        // captured, hence bowler.
        QCOMPARE(message,
                 QStringLiteral("This bowler was changed at another station after you opened it."));
        // The three buttons are relabelled for this question.
        QCOMPARE(captions, (QStringList{"&Overwrite", "&Load Theirs", "&Cancel"}));
    }
}

void TestQuestion::ballCaptionsOnlyForThatShowing() {
    QStringList first, second;
    // Custom captions passed with a question apply to that showing only.
    showAndAnswer({.message = "Save this new ball information?",
                   .mode = "N",
                   .saveCaption = "&Save Ball",
                   .saveNewCaption = "Save as &New Ball"},
                  [&](frmOPTION* d) {
                      first << d->cmdSAVE->text() << d->cmdSAVENEW->text();
                      d->cmdSAVE->click();
                  });
    showAndAnswer({.message = "Changes?"}, [&](frmOPTION* d) {
        second << d->cmdSAVE->text() << d->cmdSAVENEW->text();
        d->cmdCANCEL->click();
    });
    QCOMPARE(first, (QStringList{"&Save Ball", "Save as &New Ball"}));
    // The next question without captions shows the default captions again.
    QCOMPARE(second, (QStringList{"&Save", "Save as New Card"}));
}

void TestQuestion::yesNoQuestionsTakeOnlyYesOrNo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    // noPreselected picks askYesNoDefaultNo, whose default button must be No; otherwise askYesNo
    // is used.
    QTest::addColumn<bool>("noPreselected");
    QTest::addColumn<bool>("yes"); // the button that answers in the end
    const auto row = [](const char* tag, const char* text, const char* title, bool noFirst,
                        bool yes) {
        QTest::newRow(tag) << QString::fromUtf8(text) << QString::fromUtf8(title) << noFirst << yes;
    };
    row("delete bowler", "Are you sure you want to delete this bowler?", "Bowler #12", false, true);
    row("print bowler", "Print this bowler information?", "Bowler #12", false, false);
    row("card offer",
        "New Bowler Saved!  Would you like to enter the \rbowler's card "
        "information at this time?",
        "Bowler #12", false, true);
    row("delete card", "Are you sure you want to delete this card?", "Card #3", false, false);
    row("print card", "Print this card in thousands?", "Card #3", false, true);
    row("conversion table", "Would you like to print a conversion table with this card?", "Card #3",
        false, false);
    row("delete ball", "Are you sure you want to delete this ball?", "Ball: STORM", false, true);
    // Only this row and the replace-pdf row take the default-No path.
    row("restore", "All current data will be over-written, proceed anyway?", "Warning", true,
        false);
    row("replace pdf", "Report.pdf already exists.  Do you want to replace it?", "Save as PDF",
        true, true);
    row("replace csv", "The folder already holds bowlers.csv.  Replace them?", "Export", false,
        false);
}

// Esc and the close box leave a Yes/No question up (a beep at most): only
// Yes or No answer it.
void TestQuestion::yesNoQuestionsTakeOnlyYesOrNo() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(bool, noPreselected);
    QFETCH(bool, yes);
    DesktopPrompter desktop;
    Prompter::install(&desktop);
    QStringList seen;
    whenModal(QString::fromLatin1(kPromptWindowName), [&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        seen << box->windowTitle() << box->text();
        // Esc goes both to the focused button and to the box, then close is tried; none of them
        // may end the question.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        QTest::keyClick(box, Qt::Key_Escape);
        // close returns false because the box refuses the close.
        QVERIFY(!box->close());
        QVERIFY(box->isVisible());
        // No button has been clicked yet, so the box is still waiting.
        QVERIFY(!box->clickedButton());
        if (noPreselected)
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        // Only a real button ends it, here with the row's choice.
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    const bool answer = noPreselected ? askYesNoDefaultNo(text, title, PromptIcon::Critical)
                                      : askYesNo(text, title);
    Prompter::install(nullptr);
    // Title and text are seen exactly once, so the box was shown once.
    QCOMPARE(seen, (QStringList{title, text}));
    QCOMPARE(answer, yes);
}

// A notice still closes with Esc, and a question with a Cancel button takes
// Esc as Cancel.
void TestQuestion::otherBoxesKeepTheirWayOut() {
    DesktopPrompter desktop;
    Prompter::install(&desktop);
    const QString box = QString::fromLatin1(kPromptWindowName);
    // An Ok-only notice takes Esc as Ok.
    whenModal(box, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(desktop.ask("Card #1 Saved!", "Msg", PromptButtons::Ok, PromptIcon::Information),
             PromptAnswer::Ok);
    // With a Cancel button present, Esc gives Cancel.
    whenModal(box, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(desktop.ask("Keep?", "Msg", PromptButtons::YesNoCancel, PromptIcon::Question),
             PromptAnswer::Cancel);
    // Closing an Ok/Cancel box also gives Cancel.
    whenModal(box, [](QWidget* w) { w->close(); });
    QCOMPARE(desktop.ask("Go on?", "Msg", PromptButtons::OkCancel, PromptIcon::Question),
             PromptAnswer::Cancel);
    Prompter::install(nullptr);
}

void TestQuestion::scriptedAnswer() {
    // The scripted prompter is in effect from construction; no install call is made.
    ScriptedPrompter prompter;
    // saveChoices supplies the answer to the next save question.
    prompter.saveChoices << "SAVENEW";
    QCOMPARE(askSaveChoice({.message = "Changes have been made to this card?"}),
             QStringLiteral("SAVENEW"));
    QCOMPARE(AppState.saveChoice, QStringLiteral("SAVENEW"));
    QCOMPARE(prompter.saveQuestions.size(), 1);
    // The recorded question has mode S, the default when none is given.
    QCOMPARE(prompter.saveQuestions[0].mode, QStringLiteral("S"));
    // texts() lists the messages that were asked.
    QCOMPARE(prompter.texts(), QStringList{"Changes have been made to this card?"});
}

void TestQuestion::strictPrompterFlagsUnexpectedQuestions() {
    ScriptedPrompter prompter;
    QStringList unexpected;
    // onUnexpected receives the title, a colon and space, and the text of each question that has
    // no scripted answer.
    prompter.onUnexpected = [&](const QString& q) { unexpected << q; };
    showMessage("Card #1 Saved!", "Msg"); // a notice needs no answer
    // In strict mode an unanswered Yes/No question gives false.
    QVERIFY(!askYesNo("Are you sure you want to delete this card?", "Card #1"));
    // An unanswered save question gives CANCEL and is reported under the title Question.
    QCOMPARE(askSaveChoice({.message = "Changes?"}), QStringLiteral("CANCEL"));
    QCOMPARE(askSaveChoice({.message = "No selected bowlers within range.", .mode = "O"}),
             QStringLiteral("CANCEL")); // a notice in mode "O" needs none either
    QCOMPARE(unexpected, (QStringList{"Card #1: Are you sure you want to delete this card?",
                                      "Question: Changes?"}));
    // Answered questions are not unexpected.
    unexpected.clear();
    // answers supplies the next Yes/No reply.
    prompter.answers << PromptAnswer::Yes;
    QVERIFY(askYesNo("Delete?", "Card #1"));
    QVERIFY(unexpected.isEmpty());
    // Without strict mode an unanswered question gets Yes, as before.
    ScriptedPrompter lenient(false);
    // The strict prompter's reply was used up above, so this Yes shows that lenient, the newer
    // prompter, is the one in effect.
    QVERIFY(askYesNo("Delete?", "Card #1"));
}

QTEST_MAIN(TestQuestion)
#include "tst_question.moc"

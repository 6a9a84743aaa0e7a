#pragma once

#include <QDialog>
#include <QList>
#include <QVariantList>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The help browser over the help database: the main topics, the sub-topics of
// one screen and the text of one topic, all in the same place of the window.
class frmHELP : public QDialog {
    Q_OBJECT
public:
    explicit frmHELP(QWidget* parent = nullptr);

    // The three views; the view shown is kept in lblTYPE ("M", "S", "D").
    void ShowMainTopics();
    void ShowSubTopics(const QString& programKey);
    void ShowTopicText();

    // The navigation button ("Sub Topics" / "Main Topics").
    void topicsCommand();
    // Enter or a double-click in the list.
    void listCommand();

    // The program key a list row belongs to.
    QString rowProgram(int row) const;

    QListWidget* lstHELP = nullptr;
    QPlainTextEdit* txtHELPTEXT = nullptr;
    QPushButton* cmdTOPICS = nullptr;
    QPushButton* cmdEXIT = nullptr;
    QLabel* lblTYPE = nullptr;
    QLabel* lblHELPPROG = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HelpRow {
        QString title; // as stored
        QString program;
        QString topicClass;
        QString detail;
    };
    // Reads the rows of a help query into m_rows; false (after telling the
    // user) when the help database cannot be read.
    bool readTopics(const QString& sql, const QVariantList& binds);
    // Puts m_rows into the list and selects the first row of `selectProgram`,
    // or else row `selectRow`, or else the first row.
    void fillList(const QString& selectProgram, int selectRow);
    void showList();

    QList<HelpRow> m_rows;
};

// Opens the help window modally on the main topics (class "M") or on the
// sub-topics of a screen (class "S" with the screen's program key); returns
// when it is closed. Windows of layers below this one open the registered
// "frmHELP" through the screen registry instead, with the same two values in
// its hidden labels lblTYPE and lblHELPPROG.
void ShowHelp(const QString& topicClass, const QString& programKey);

#pragma once

#include <QDialog>

struct SaveQuestion;
class QLabel;
class QPushButton;

// "Question": the three-way save question of the card and ball screens, and a
// plain notice in mode "O". Made for one question and then discarded.
class frmOPTION : public QDialog {
    Q_OBJECT
public:
    explicit frmOPTION(QWidget* parent = nullptr);

    void setQuestion(const SaveQuestion& question);
    // "SAVE", "SAVENEW" or "CANCEL".
    QString choice() const { return m_choice; }

    QLabel* lblCMSG = nullptr;
    QLabel* lblOPTTYPE = nullptr;
    QPushButton* cmdSAVE = nullptr;
    QPushButton* cmdSAVENEW = nullptr;
    QPushButton* cmdCANCEL = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void answer(const QString& choice);
    QString m_choice = QStringLiteral("CANCEL");
    bool m_cancelByDefault = false;
};

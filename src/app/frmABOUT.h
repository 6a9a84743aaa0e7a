#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: logo, title, version and the web page link.
class frmABOUT : public QDialog {
    Q_OBJECT
public:
    // An empty address hides the web page line.
    explicit frmABOUT(QWidget* parent = nullptr, const QString& webAddress = configuredAddress());

    // The address the build was configured with (ORBPRO_WEB_ADDRESS).
    static QString configuredAddress();
    // Opens the address in the user's browser; a failure does not matter here.
    void openWebPage();

    QLabel* imgLOGO = nullptr;
    QLabel* lblcapTITLE = nullptr;
    QLabel* lblcapPROGVER = nullptr;
    QLabel* lblcapWEB = nullptr;
    QLabel* lblWEBPAGE = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_address;
};

// The product logo, drawn at the given size in pixels.
QPixmap productLogo(int sizePx);

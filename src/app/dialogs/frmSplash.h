#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

struct SplashIntervals {
    int closeMs = 5000;          // from load
    int okButtonCloseMs = 7000;  // from OK_Button()
};

// The status window: a black splash into which the map-program connection check writes its
// progress. It closes itself by its timer and is destroyed when it closes.
class frmSplash final : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr, SplashIntervals intervals = {});

    // Shows the OK button and re-arms the close timer with the longer interval.
    void OK_Button();

    QLabel* const Status;
    QPushButton* const Command1;
    QTimer* const Timer1;
    QLabel* const lblVersion;
    QLabel* const lblPlatform;
    QLabel* const lblProductName;
    QLabel* const lblCompanyProduct;
    QLabel* const imgLogo;

private:
    SplashIntervals intervals_;
};

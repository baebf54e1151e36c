#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about window: title, version, what the program does, a disclaimer, and the
// platform's own system information.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Shows the operating system, kernel and Qt version in a message box. Reads no
    // registry and starts no program.
    void StartSysInfo();
    static QString systemInformationText();

    QLabel* const lblTitle;
    QLabel* const lblVersion;
    QLabel* const lblDescription;
    QLabel* const lblDisclaimer;
    QPushButton* const cmdOK;
    QPushButton* const cmdSysInfo;
};

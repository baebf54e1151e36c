#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class SerialSettings;

// "TNC Comm Parameter Settings": the port and speed of the TNC and of the modem. The
// option buttons show the stored values on opening; "Ok" stores the chosen ones, "Cancel"
// and closing the window store nothing.
class CommView : public QDialog {
    Q_OBJECT
public:
    explicit CommView(SerialSettings& settings, QWidget* parent = nullptr);

    // The groups, indexed like the stored values: ports 1..4, speeds by speed / 1200.
    QButtonGroup* CommPortRdo() const { return commPortRdo_; }
    QButtonGroup* BaudRateRdo() const { return baudRateRdo_; }
    QButtonGroup* ModemCommPortRdo() const { return modemCommPortRdo_; }
    QButtonGroup* ModemBaudRateRdo() const { return modemBaudRateRdo_; }

private:
    QGroupBox* makeFrame(const QString& title, const QString& prefix, QButtonGroup*& ports,
                         QButtonGroup*& speeds);
    void storeAndClose();

    SerialSettings& settings_;
    QButtonGroup* commPortRdo_ = nullptr;
    QButtonGroup* baudRateRdo_ = nullptr;
    QButtonGroup* modemCommPortRdo_ = nullptr;
    QButtonGroup* modemBaudRateRdo_ = nullptr;
};

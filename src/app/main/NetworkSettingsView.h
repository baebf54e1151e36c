#pragma once

#include <QDialog>

#include <optional>

class NetworkSettings;
class QLabel;
class QLineEdit;

// "Network Settings": the KISS TCP server and the APRS-IS server, login and filter. The
// fields show the stored values on opening; "Ok" checks them (a callsign in the form the
// servers accept, ports from 1 to 65535, a numeric passcode, a filter of printable
// characters), stores them and closes, or names what is wrong and stays open; "Cancel"
// and closing the window store nothing. Changes take effect at the next connection.
// With the map's home point, an example range filter of 100 km around it is offered.
class NetworkSettingsView : public QDialog {
    Q_OBJECT
public:
    struct Home {
        double latitude = 0;
        double longitude = 0;
    };

    explicit NetworkSettingsView(NetworkSettings& settings, std::optional<Home> home = {},
                                 QWidget* parent = nullptr);

    QLineEdit* field(const char* name) const;
    // What is wrong with the fields as they are; empty when they can be stored.
    QString problem() const;

private:
    QLineEdit* addField(class QFormLayout* form, const QString& label, const char* name,
                        const QString& value);
    void storeAndClose();

    NetworkSettings& settings_;
    QLabel* problemLabel_ = nullptr;
};

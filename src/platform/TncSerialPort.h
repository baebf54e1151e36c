#pragma once
// The TNC link on a QSerialPort: opens the device of the stored port number at the stored
// speed (no parity, 8 data bits, 1 stop bit, no flow control), only reads, and hands every
// line the TNC prints on as one line. A device that vanishes while open makes QSerialPort
// report read errors endlessly, so the port is closed on the first error.

#include "links/LinkCondition.h"
#include "links/SerialSettings.h"
#include "links/TncLineCutter.h"
#include "platform/RadioLink.h"

#include <QSerialPort>
#include <QString>

#include <string>

class TncSerialPort : public RadioLink {
    Q_OBJECT
public:
    explicit TncSerialPort(SerialSettings& settings, QObject* parent = nullptr);

    // Opens the port with the settings stored now. Returns an empty text when the port is
    // open, otherwise the message for the user (the device and the system's reason); the
    // link then stays off.
    QString switchOn() override;
    void switchOff() override;
    // Lost after the port failed while open (a vanished device), until switched on or off.
    LinkCondition condition() const override;
    QString droppedSummary() const override;
    // Its counter of over-long lines.
    const TncLineCutter& lineCutter() const { return cutter_; }

    // The open port's line settings read back from the port, e.g. "9600,N,8,1".
    QString openedLineSettings() const;
    const QSerialPort& port() const { return port_; }

private:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);

    SerialSettings& settings_;
    QSerialPort port_;
    TncLineCutter cutter_;
    bool lost_ = false;
};

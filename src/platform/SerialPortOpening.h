#pragma once
// Opening a serial port for a receive-only link: the device at the given speed, no parity,
// 8 data bits, 1 stop bit, no flow control. Settings given before opening are only
// remembered by Qt, so they are set on the open port, where they reach the device.

#include <QSerialPort>
#include <QString>

struct SerialOpening {
    enum Outcome { Open, CannotOpen, CannotSet } outcome = Open;
    QString reason;  // the system's, when not open
};

// On failure the port is closed again.
SerialOpening openForReading(QSerialPort& port, const QString& device, int speed);

/*
 * Closes the port if it is open, opens the named device for reading, then applies the line
 * settings, and tells a failed opening from a refused setting.
 */
#include "platform/SerialPortOpening.h"

SerialOpening openForReading(QSerialPort& port, const QString& device, int speed)
{
    if (port.isOpen())
        port.close();
    port.setPortName(device);
    if (!port.open(QIODevice::ReadOnly))
        return {SerialOpening::CannotOpen, port.errorString()};
    const bool configured = port.setBaudRate(speed) && port.setParity(QSerialPort::NoParity) &&
                            port.setDataBits(QSerialPort::Data8) &&
                            port.setStopBits(QSerialPort::OneStop) &&
                            port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        // Copied before close(), which may clear the port's error text.
        const QString reason = port.errorString();
        port.close();
        return {SerialOpening::CannotSet, reason};
    }
    return {};
}

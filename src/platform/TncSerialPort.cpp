/*
 * Runs a receive-only serial link: switchOn() opens the port from the stored settings, arriving
 * bytes pass through the line cutter, and its lines leave as lineReceived. A read or resource
 * error closes the port and marks the link lost. condition() combines the on state with lost_, so
 * lost_ is updated before setState() is called.
 */
#include "platform/TncSerialPort.h"

#include "platform/SerialPortOpening.h"

#include <QByteArray>

TncSerialPort::TncSerialPort(SerialSettings& settings, QObject* parent)
    : RadioLink(parent),
      settings_(settings)
{
    setObjectName(QStringLiteral("MSComm1"));
    connect(&port_, &QSerialPort::readyRead, this, &TncSerialPort::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &TncSerialPort::onErrorOccurred);
}

LinkCondition TncSerialPort::condition() const
{
    if (isSwitchedOn())
        return LinkCondition::On;
    return lost_ ? LinkCondition::Lost : LinkCondition::Off;
}

QString TncSerialPort::switchOn()
{
    lost_ = false;
    const std::int16_t portNumber = settings_.getSerialPort();
    const QString device = QString::fromStdString(settings_.deviceForPort(portNumber));
    const int speed = QString::fromStdString(settings_.getSerialSpeed()).toInt();
    const SerialOpening opening = openForReading(port_, device, speed);
    if (opening.outcome == SerialOpening::CannotOpen) {
        setState(false);
        // Device and reason go into one arg() call, so a "%" followed by a digit in the device
        // name is not taken for a placeholder.
        return QStringLiteral("The TNC port COM%1 (%2) cannot be opened: %3")
            .arg(portNumber)
            .arg(device, opening.reason);
    }
    if (opening.outcome == SerialOpening::CannotSet) {
        setState(false);
        return QStringLiteral("The TNC port COM%1 (%2) cannot be set to %3: %4")
            .arg(portNumber)
            .arg(device, QString::fromStdString(settings_.tncLineSettings()), opening.reason);
    }
    setState(true);
    return {};
}

void TncSerialPort::switchOff()
{
    lost_ = false;
    setState(false);
    port_.close();
}

QString TncSerialPort::openedLineSettings() const
{
    if (!port_.isOpen())
        return {};
    const QChar parity = port_.parity() == QSerialPort::NoParity ? u'N' : u'?';
    // One and a half stop bits are also shown as 2.
    const int stopBits = port_.stopBits() == QSerialPort::OneStop ? 1 : 2;
    return QStringLiteral("%1,%2,%3,%4")
        .arg(port_.baudRate())
        .arg(parity)
        .arg(static_cast<int>(port_.dataBits()))
        .arg(stopBits);
}

void TncSerialPort::onReadyRead()
{
    // A read may end in mid-line or hold several lines, so the bytes go to the cutter instead of
    // being sent on directly.
    const QByteArray bytes = port_.readAll();
    cutter_.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   [this](const std::string& line) { emit lineReceived(line); });
}

void TncSerialPort::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // A failed opening also raises an error, but the port is not open then and switchOn() returns
    // the message itself.
    if (error == QSerialPort::NoError || !port_.isOpen())
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    // Built before close(), which may clear the error text.
    const QString text =
        QStringLiteral("TNC: %1 was lost: %2").arg(port_.portName(), port_.errorString());
    port_.close();
    lost_ = true;
    setState(false);
    emit statusMessage(text);
}

QString TncSerialPort::droppedSummary() const
{
    return tr("Over-long TNC lines dropped: %1").arg(cutter_.overlongLines());
}

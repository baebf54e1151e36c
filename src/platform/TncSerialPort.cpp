#include "platform/TncSerialPort.h"

#include <QByteArray>

TncSerialPort::TncSerialPort(SerialSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings)
{
    setObjectName(QStringLiteral("MSComm1"));
    connect(&port_, &QSerialPort::readyRead, this, &TncSerialPort::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &TncSerialPort::onErrorOccurred);
    state_.onChanged = [this](bool on) { emit switchedOnChanged(on); };
}

LinkCondition TncSerialPort::condition() const
{
    if (state_.isOn())
        return LinkCondition::On;
    return lost_ ? LinkCondition::Lost : LinkCondition::Off;
}

QString TncSerialPort::switchOn()
{
    lost_ = false;
    if (port_.isOpen())
        port_.close();
    const std::int16_t portNumber = settings_.getSerialPort();
    const QString device = QString::fromStdString(settings_.deviceForPort(portNumber));
    const int speed = QString::fromStdString(settings_.getSerialSpeed()).toInt();
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadOnly)) {
        const QString reason = port_.errorString();
        state_.set(false);
        return QStringLiteral("The TNC port COM%1 (%2) cannot be opened: %3")
            .arg(portNumber)
            .arg(device, reason);
    }
    // Settings on an open port reach the device; before opening Qt only remembers them.
    const bool configured = port_.setBaudRate(speed) && port_.setParity(QSerialPort::NoParity) &&
                            port_.setDataBits(QSerialPort::Data8) &&
                            port_.setStopBits(QSerialPort::OneStop) &&
                            port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        const QString reason = port_.errorString();
        port_.close();
        state_.set(false);
        return QStringLiteral("The TNC port COM%1 (%2) cannot be set to %3: %4")
            .arg(portNumber)
            .arg(device, QString::fromStdString(settings_.tncLineSettings()), reason);
    }
    state_.set(true);
    return {};
}

void TncSerialPort::switchOff()
{
    lost_ = false;
    state_.set(false);
    port_.close();
}

QString TncSerialPort::openedLineSettings() const
{
    if (!port_.isOpen())
        return {};
    const QChar parity = port_.parity() == QSerialPort::NoParity ? u'N' : u'?';
    const int stopBits = port_.stopBits() == QSerialPort::OneStop ? 1 : 2;
    return QStringLiteral("%1,%2,%3,%4")
        .arg(port_.baudRate())
        .arg(parity)
        .arg(static_cast<int>(port_.dataBits()))
        .arg(stopBits);
}

void TncSerialPort::onReadyRead()
{
    const QByteArray bytes = port_.readAll();
    cutter_.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   [this](const std::string& line) { emit lineReceived(line); });
}

void TncSerialPort::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || !port_.isOpen())
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    const QString text =
        QStringLiteral("TNC: %1 was lost: %2").arg(port_.portName(), port_.errorString());
    port_.close();
    lost_ = true;
    state_.set(false);
    emit statusMessage(text);
}

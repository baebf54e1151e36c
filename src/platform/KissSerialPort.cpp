/*
 * Receives KISS frames from a serial device and hands them on as text lines. While switched on,
 * readyRead feeds each chunk to the decoder, and a read or resource error closes the port and
 * starts the one-shot retry timer. Both switchOn() and the timer go through open(), and the on/off
 * state decides whether lines are emitted and retries continue.
 */
#include "platform/KissSerialPort.h"

#include "links/NetworkSettings.h"
#include "links/SerialSettings.h"
#include "platform/SerialPortOpening.h"

#include <QByteArray>

KissSerialPort::KissSerialPort(const NetworkSettings& network, const SerialSettings& serial,
                               QObject* parent)
    : RadioLink(parent),
      network_(network),
      serial_(serial)
{
    setObjectName(QStringLiteral("MSCommKISS"));
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &KissSerialPort::retry);
    connect(&port_, &QSerialPort::readyRead, this, &KissSerialPort::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &KissSerialPort::onErrorOccurred);
}

KissSerialPort::~KissSerialPort()
{
    // The port member outlives this body, so its signals are cut before its own destruction could
    // call back into a half-destroyed object.
    port_.disconnect(this);
}

QString KissSerialPort::open()
{
    // Read at every opening, so a retry picks up a changed device or speed; it is also set on
    // failure, for the callers' messages.
    device_ = QString::fromStdString(network_.kissDevice(serial_));
    const int speed = QString::fromStdString(serial_.getSerialSpeed()).toInt();
    const SerialOpening opening = openForReading(port_, device_, speed);
    if (opening.outcome != SerialOpening::Open)
        return opening.reason;
    // A modem's pseudo-terminal keeps what it heard while nobody had it open: those frames
    // are old, not live.
    port_.clear(QSerialPort::Input);
    // A frame cut off by the previous closing must not be joined to the new bytes.
    stream_.reset();
    return {};
}

QString KissSerialPort::switchOn()
{
    retry_.stop();
    backoff_.reset();
    if (const QString reason = open(); !reason.isEmpty()) {
        setState(false);
        return QStringLiteral("The KISS port %1 cannot be opened: %2").arg(device_, reason);
    }
    setState(true);
    emit statusMessage(QStringLiteral("KISS serial: %1 open at %2")
                           .arg(device_, QString::fromStdString(serial_.tncLineSettings())));
    return {};
}

void KissSerialPort::switchOff()
{
    // The state goes off first, so that an error raised while closing schedules no retry.
    setState(false);
    retry_.stop();
    port_.close();
}

LinkCondition KissSerialPort::condition() const
{
    if (!isSwitchedOn())
        return LinkCondition::Off;
    return port_.isOpen() ? LinkCondition::On : LinkCondition::Lost;
}

void KissSerialPort::retry()
{
    if (!isSwitchedOn())
        return;
    if (const QString reason = open(); !reason.isEmpty()) {
        scheduleRetry(QStringLiteral("%1 cannot be opened: %2").arg(device_, reason));
        return;
    }
    backoff_.reset();
    emit statusMessage(QStringLiteral("KISS serial: %1 is back").arg(device_));
}

void KissSerialPort::scheduleRetry(const QString& what)
{
    const int attempt = backoff_.retries() + 1;
    const int delayMs = backoff_.nextDelayMs();
    // Dividing by 1000.0 keeps fractions: 1500 ms is shown as 1.5 s.
    emit statusMessage(QStringLiteral("KISS serial: %1; attempt %2 in %3 s")
                           .arg(what)
                           .arg(attempt)
                           .arg(delayMs / 1000.0));
    retry_.start(delayMs);
}

void KissSerialPort::onReadyRead()
{
    const QByteArray bytes = port_.readAll();
    stream_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [this](const std::string& line) {
                     // A receiver of an earlier line may have switched the link off in the middle
                     // of this chunk.
                     if (isSwitchedOn())
                         emit lineReceived(line);
                     else
                         stream_.reset();
                 });
}

void KissSerialPort::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // A failed opening is reported through the result of open(), so errors on a closed port are
    // ignored here.
    if (!port_.isOpen() || (error != QSerialPort::ReadError && error != QSerialPort::ResourceError))
        return;
    // A vanished device reports read errors endlessly until the port is closed.
    const QString reason = port_.errorString();
    port_.close();
    if (isSwitchedOn())
        scheduleRetry(QStringLiteral("%1 was lost: %2").arg(device_, reason));
}

QString KissSerialPort::droppedSummary() const
{
    return QString::fromStdString(stream_.droppedText());
}

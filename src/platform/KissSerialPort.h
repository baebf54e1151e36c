#pragma once
// A TNC in KISS mode on a serial port (or a software modem's KISS pseudo-terminal): opened
// with the TNC link's speed on a device of its own, only read, frames turned into monitor
// lines. A device that vanishes while open (an unplugged USB adapter) is opened again
// after 1 s, 2 s, 4 s, ... up to a minute until it is back, or until switched off.

#include "links/KissStream.h"
#include "links/ReconnectBackoff.h"
#include "platform/RadioLink.h"

#include <QSerialPort>
#include <QTimer>

class NetworkSettings;
class SerialSettings;

class KissSerialPort : public RadioLink {
    Q_OBJECT
public:
    KissSerialPort(const NetworkSettings& network, const SerialSettings& serial,
                   QObject* parent = nullptr);
    ~KissSerialPort() override;

    QString switchOn() override;
    void switchOff() override;
    // Lost while switched on and waiting to reopen a vanished device.
    LinkCondition condition() const override;

    void setBackoff(const ReconnectBackoff& backoff) { backoff_ = backoff; }
    const QSerialPort& port() const { return port_; }
    const KissStream& stream() const { return stream_; }
    QString droppedSummary() const override;

private:
    // Empty when open, else the system's reason.
    QString open();
    void retry();
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void scheduleRetry(const QString& what);

    const NetworkSettings& network_;
    const SerialSettings& serial_;
    QSerialPort port_;
    QTimer retry_;
    ReconnectBackoff backoff_;
    KissStream stream_;
    QString device_;
};

/*
 * Turns the bytes of a TCP connection into monitor lines. The base class connects, watches and
 * retries; this class supplies the address and feeds each chunk to one decoder, which is reset at
 * every new connection.
 */
#include "platform/KissTcpLink.h"

#include "links/NetworkSettings.h"

KissTcpLink::KissTcpLink(const NetworkSettings& settings, QObject* parent)
    : ReconnectingTcpLink(QStringLiteral("KISS"), parent),
      settings_(settings)
{
    setObjectName(QStringLiteral("wsKISS"));
}

ReconnectingTcpLink::Address KissTcpLink::address() const
{
    return {QString::fromStdString(settings_.kissHost()), settings_.kissPort()};
}

void KissTcpLink::connectionStarted()
{
    stream_.reset();
}

void KissTcpLink::bytesReceived(std::string_view bytes)
{
    // A handler that switches the link off resets the stream: the frames after it are dropped.
    stream_.feed(bytes, [this](const std::string& line) {
        // One decoded line is enough to count the connection as good.
        if (isSwitchedOn()) {
            packetDelivered();
            emit lineReceived(line);
        } else {
            stream_.reset();
        }
    });
}

QString KissTcpLink::droppedSummary() const
{
    return QString::fromStdString(stream_.droppedText());
}

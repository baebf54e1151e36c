#include "platform/ReconnectingTcpLink.h"

#include <QByteArray>

ReconnectingTcpLink::ReconnectingTcpLink(QString name, QObject* parent)
    : RadioLink(parent),
      name_(std::move(name))
{
    // Bounded, each turn of the event loop handles at most this much, and TCP holds the
    // server back; unbounded, a burst would be decoded for seconds without drawing.
    socket_.setReadBufferSize(readChunkBytes);
    retry_.setSingleShot(true);
    silence_.setSingleShot(true);
    connectTimeout_.setSingleShot(true);
    proven_.setSingleShot(true);
    connect(&socket_, &QTcpSocket::connected, this, &ReconnectingTcpLink::onConnected);
    connect(&socket_, &QTcpSocket::readyRead, this, &ReconnectingTcpLink::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &ReconnectingTcpLink::onErrorOccurred);
    // A refused connection emits only errorOccurred; a closed one both.
    connect(&socket_, &QTcpSocket::disconnected, this,
            [this] { onLost(QStringLiteral("connection closed by the server"), true); });
    connect(&retry_, &QTimer::timeout, this, &ReconnectingTcpLink::connectNow);
    connect(&silence_, &QTimer::timeout, this,
            [this] { onLost(QStringLiteral("no data for %1 s").arg(silenceLimitMs_ / 1000.0)); });
    // The system's own limit is about two minutes: the waits would not even begin.
    connect(&connectTimeout_, &QTimer::timeout, this, [this] {
        onLost(QStringLiteral("no answer within %1 s").arg(connectTimeoutMs_ / 1000.0));
    });
    connect(&proven_, &QTimer::timeout, this, [this] { backoff_.reset(); });
}

ReconnectingTcpLink::~ReconnectingTcpLink()
{
    // The socket closes itself as it goes and would report that as a loss, after the
    // protocol on top is gone.
    socket_.disconnect(this);
}

QString ReconnectingTcpLink::switchOn()
{
    if (const QString problem = settingsProblem(); !problem.isEmpty()) {
        setState(false);
        return problem;
    }
    backoff_.reset();
    setState(true);
    connectNow();
    return {};
}

void ReconnectingTcpLink::switchOff()
{
    setState(false);
    retry_.stop();
    silence_.stop();
    connectTimeout_.stop();
    proven_.stop();
    socket_.abort();
}

LinkCondition ReconnectingTcpLink::condition() const
{
    if (!isSwitchedOn())
        return LinkCondition::Off;
    return socket_.state() == QAbstractSocket::ConnectedState ? LinkCondition::On
                                                              : LinkCondition::Lost;
}

QString ReconnectingTcpLink::addressText() const
{
    return QStringLiteral("%1:%2").arg(current_.host).arg(current_.port);
}

void ReconnectingTcpLink::connectNow()
{
    if (!isSwitchedOn())
        return;
    retry_.stop();
    silence_.stop();
    proven_.stop();
    // Whatever the socket still held is over; its end is no loss to report.
    socket_.blockSignals(true);
    socket_.abort();
    socket_.blockSignals(false);
    current_ = address();
    const QString attempt = backoff_.retries() == 0
                                ? QString()
                                : QStringLiteral(" (attempt %1)").arg(backoff_.retries() + 1);
    emit statusMessage(QStringLiteral("%1: connecting to %2%3").arg(name_, addressText(), attempt));
    if (connectTimeoutMs_ > 0)
        connectTimeout_.start(connectTimeoutMs_);
    socket_.connectToHost(current_.host, current_.port);
}

void ReconnectingTcpLink::onConnected()
{
    connectTimeout_.stop();
    connectionStarted();
    // The protocol may have switched the link off (settings it cannot send): then it is not
    // connected, whatever the socket did.
    if (!isSwitchedOn())
        return;
    emit statusMessage(QStringLiteral("%1: connected to %2").arg(name_, addressText()));
    if (silenceLimitMs_ > 0)
        silence_.start(silenceLimitMs_);
    if (provenAfterMs_ > 0)
        proven_.start(provenAfterMs_);
}

void ReconnectingTcpLink::packetDelivered()
{
    proven_.stop();
    backoff_.reset();
}

void ReconnectingTcpLink::send(std::string_view bytes)
{
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void ReconnectingTcpLink::onReadyRead()
{
    if (!isSwitchedOn()) {
        socket_.abort();
        return;
    }
    const QByteArray bytes = socket_.readAll();
    if (bytes.isEmpty())
        return;
    if (silenceLimitMs_ > 0)
        silence_.start(silenceLimitMs_);
    bytesReceived(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void ReconnectingTcpLink::onErrorOccurred(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        onLost(QStringLiteral("connection refused"));
        break;
    case QAbstractSocket::RemoteHostClosedError:
        onLost(QStringLiteral("connection closed by the server"), true);
        break;
    case QAbstractSocket::SocketTimeoutError:
        onLost(QStringLiteral("no answer within %1 s").arg(connectTimeoutMs_ / 1000.0));
        break;
    case QAbstractSocket::HostNotFoundError:
        onLost(QStringLiteral("host not found"));
        break;
    default:
        onLost(QStringLiteral("connection lost: %1").arg(socket_.errorString()));
        break;
    }
}

void ReconnectingTcpLink::onLost(const QString& what, bool closedByServer)
{
    // One loss is reported once, though the socket signals both an error and the disconnection.
    if (!isSwitchedOn() || retry_.isActive())
        return;
    silence_.stop();
    connectTimeout_.stop();
    proven_.stop();
    // A server that closes says why in its last line, if at all: a refused login, a full port.
    // It comes first, so that it shows also where the status bar cuts a long message short.
    QString loss = what;
    if (const QString words = closedByServer ? serverLastWords() : QString(); !words.isEmpty())
        loss = QStringLiteral("the server said \"%1\" and closed the connection").arg(words);
    const int delayMs = backoff_.nextDelayMs();
    emit statusMessage(QStringLiteral("%1: %2 (%3); trying again in %4 s")
                           .arg(name_, loss, addressText())
                           .arg(delayMs / 1000.0));
    retry_.start(delayMs);
    socket_.abort();
}

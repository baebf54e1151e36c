/*
 * Runs one TCP connection to the engine, driven by the socket's signals. Switching on starts the
 * attempt and a timer; a connection stops the timer and sends the monitoring request, while an
 * error or the timeout ends in a status text. Received bytes go through the stream, which turns
 * them into lines for lineReceived. The switch is kept apart from the socket's state, so a lost
 * connection leaves the link on but Lost.
 */
#include "platform/AgwpeSocket.h"

#include <QByteArray>

AgwpeSocket::AgwpeSocket(QObject* parent) : RadioLink(parent)
{
    setObjectName(QStringLiteral("wsAGWPE"));
    // Unbounded, Qt reads all the kernel holds at each notification: after a burst of some
    // megabytes the window would decode for seconds without drawing or taking input. Bounded,
    // each turn of the event loop handles at most this much, and TCP holds the engine back.
    socket_.setReadBufferSize(readChunkBytes);
    connect(&socket_, &QTcpSocket::connected, this, &AgwpeSocket::onConnected);
    connect(&socket_, &QTcpSocket::readyRead, this, &AgwpeSocket::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &AgwpeSocket::onErrorOccurred);
    connectTimeout_.setSingleShot(true);
    connect(&connectTimeout_, &QTimer::timeout, this, [this] {
        // The link stays switched on, so condition() reads Lost after this.
        socket_.abort();
        // Dividing by 1000.0 keeps fractions: a limit of 2500 ms reads 2.5 s, where integer
        // division would give 2.
        if (isSwitchedOn())
            emit statusMessage(QStringLiteral("AGWPE: no answer within %1 s (%2)")
                                   .arg(connectTimeoutMs_ / 1000.0)
                                   .arg(addressText()));
    });
}

// Takes effect at the next switch-on; a connection already open or under way is left alone.
void AgwpeSocket::setEngineAddress(const QString& host, quint16 port)
{
    host_ = host;
    port_ = port;
}

// The new state is set first, so a handler that runs during the steps below already sees it.
// Whatever was open is then dropped, which makes switching on while already on a fresh attempt.
void AgwpeSocket::setSwitchedOn(bool on)
{
    setState(on);
    connectTimeout_.stop();
    socket_.abort();
    stream_.reset();
    if (on) {
        // A limit of zero or less starts no timer, leaving the attempt to the socket's own limits.
        if (connectTimeoutMs_ > 0)
            connectTimeout_.start(connectTimeoutMs_);
        socket_.connectToHost(host_, port_);
    }
}

LinkCondition AgwpeSocket::condition() const
{
    if (!isSwitchedOn())
        return LinkCondition::Off;
    // An attempt still under way counts as On, since only the unconnected state is Lost.
    return socket_.state() == QAbstractSocket::UnconnectedState ? LinkCondition::Lost
                                                                : LinkCondition::On;
}

QString AgwpeSocket::switchOn()
{
    setSwitchedOn(true);
    return {};
}

void AgwpeSocket::switchOff()
{
    setSwitchedOn(false);
}

void AgwpeSocket::onConnected()
{
    connectTimeout_.stop();
    // Part of a frame left from an earlier connection would otherwise be joined to the first bytes
    // of this one and shift every frame boundary after it.
    stream_.reset();
    const std::string request = agwpeMonitoringRequest();
    socket_.write(request.data(), static_cast<qint64>(request.size()));
    emit statusMessage(QStringLiteral("AGWPE: connected to %1").arg(addressText()));
}

void AgwpeSocket::onReadyRead()
{
    if (!isSwitchedOn()) {
        socket_.abort();
        return;
    }
    const QByteArray bytes = socket_.readAll();
    // A handler that switches the link off resets the stream: the frames after it are dropped.
    stream_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [this](const std::string& line) {
                     if (isSwitchedOn())
                         emit lineReceived(line);
                 });
}

void AgwpeSocket::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // Without this the timer would report the same failed attempt a second time.
    connectTimeout_.stop();
    if (!isSwitchedOn())
        return;
    QString what;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        what = QStringLiteral("connection refused");
        break;
    case QAbstractSocket::RemoteHostClosedError:
        what = QStringLiteral("connection closed by the engine");
        break;
    default:
        what = QStringLiteral("connection lost: %1").arg(socket_.errorString());
        break;
    }
    // Both texts go in through one arg call, so a %1 or %2 inside the error text is not taken for
    // a placeholder.
    emit statusMessage(QStringLiteral("AGWPE: %1 (%2)").arg(what, addressText()));
}

QString AgwpeSocket::addressText() const
{
    return QStringLiteral("%1:%2").arg(host_).arg(port_);
}

QString AgwpeSocket::droppedSummary() const
{
    return tr("AGWPE frames skipped for size: %1").arg(stream_.framer().oversizedFrames());
}

#pragma once
// The AGWPE client on a QTcpSocket (AGWPE TCP/IP API tutorial): connects to the engine,
// asks for monitored frames with one "m" request per connection, and hands every
// monitored packet on as one line. A refused, lost or closed connection is reported as a
// status text and leaves the link switched on; the user switches it off and on to retry. An
// engine that does not answer the connection within 10 s counts as refused.

#include "links/AgwpeStream.h"
#include "links/LinkCondition.h"
#include "platform/RadioLink.h"

#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <string>

class AgwpeSocket : public RadioLink {
    Q_OBJECT
public:
    static constexpr quint16 defaultPort = 8000;
    // The most bytes read and handled in one turn of the event loop: a few hundred frames.
    static constexpr qint64 readChunkBytes = 64 * 1024;

    explicit AgwpeSocket(QObject* parent = nullptr);

    // The engine to connect to; 127.0.0.1:8000 unless a test points elsewhere.
    void setEngineAddress(const QString& host, quint16 port);
    // A connection attempt not answered within this long is given up and reported.
    static constexpr int defaultConnectTimeoutMs = 10 * 1000;
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    // On: connects (the check mark is set at once, before the engine answers). Off: closes.
    void setSwitchedOn(bool on);
    // Never fails: a refused connection is only reported.
    QString switchOn() override;
    void switchOff() override;
    // Lost while switched on but not connected: the engine refused or dropped the connection.
    LinkCondition condition() const override;
    QString droppedSummary() const override;
    // Its counters: frames skipped for size, texts that could not be rewritten.
    const AgwpeStream& stream() const { return stream_; }

    const QTcpSocket& socket() const { return socket_; }

private:
    void onConnected();
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    QString addressText() const;

    QTcpSocket socket_;
    QTimer connectTimeout_;
    int connectTimeoutMs_ = defaultConnectTimeoutMs;
    AgwpeStream stream_;
    QString host_ = QStringLiteral("127.0.0.1");
    quint16 port_ = defaultPort;
};

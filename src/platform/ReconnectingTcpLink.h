#pragma once
// A network link that keeps itself connected while it is switched on: a refused, lost or
// silent connection, or one not answered within 10 s, is tried again after 1 s, then 2 s,
// 4 s, ... up to a minute, each attempt shown as a status text. A connection counts as good,
// and the waits start again from 1 s, only once it has lasted a minute or delivered a
// packet: a server that accepts and closes at once (a refused login, a full server) is not
// asked every second. Switching off stops the retries. What is sent and how the bytes are
// read is up to the protocol on top.

#include "links/ReconnectBackoff.h"
#include "platform/RadioLink.h"

#include <QTcpSocket>
#include <QTimer>

#include <string_view>

class ReconnectingTcpLink : public RadioLink {
    Q_OBJECT
public:
    // The most bytes read and handled in one turn of the event loop.
    static constexpr qint64 readChunkBytes = 64 * 1024;

    ReconnectingTcpLink(QString name, QObject* parent = nullptr);
    ~ReconnectingTcpLink() override;

    QString switchOn() override;
    void switchOff() override;
    // Lost while switched on and not connected (between attempts, or while one is under way).
    LinkCondition condition() const override;

    // Waits between attempts; tests shorten them.
    void setBackoff(const ReconnectBackoff& backoff) { backoff_ = backoff; }
    // A connection that delivers nothing for this long counts as lost; 0: never.
    void setSilenceLimitMs(int ms) { silenceLimitMs_ = ms; }
    // A connection attempt not answered within this long fails; tests shorten it.
    static constexpr int defaultConnectTimeoutMs = 10 * 1000;
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
    // A connection that has lasted this long is a good one.
    static constexpr int defaultProvenAfterMs = 60 * 1000;
    void setProvenAfterMs(int ms) { provenAfterMs_ = ms; }

    const QTcpSocket& socket() const { return socket_; }
    // The server of the attempt in progress, "host:port".
    QString addressText() const;

protected:
    struct Address {
        QString host;
        quint16 port = 0;
    };
    // Read at each attempt, so changed settings take effect at the next one.
    virtual Address address() const = 0;
    // Why the link cannot be switched on with the settings as they are; empty when it can.
    virtual QString settingsProblem() const { return {}; }
    // A connection came up; the protocol's stream starts afresh.
    virtual void connectionStarted() = 0;
    virtual void bytesReceived(std::string_view bytes) = 0;
    // What the server said last on this connection (its reason when it closes), for the
    // status text of the loss; empty when nothing.
    virtual QString serverLastWords() const { return {}; }

    void send(std::string_view bytes);
    // The protocol handed on a packet: the connection is a good one.
    void packetDelivered();
    const QString& name() const { return name_; }

private:
    void connectNow();
    void onConnected();
    void onReadyRead();
    void onLost(const QString& what, bool closedByServer = false);
    void onErrorOccurred(QAbstractSocket::SocketError error);

    QString name_;
    QTcpSocket socket_;
    QTimer retry_;
    QTimer silence_;
    QTimer connectTimeout_;
    QTimer proven_;
    ReconnectBackoff backoff_;
    int silenceLimitMs_ = 0;
    int connectTimeoutMs_ = defaultConnectTimeoutMs;
    int provenAfterMs_ = defaultProvenAfterMs;
    Address current_;
};

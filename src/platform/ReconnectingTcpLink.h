#pragma once
// A network link that keeps itself connected while it is switched on: a refused, lost or
// silent connection is tried again after 1 s, then 2 s, 4 s, ... up to a minute, each
// attempt shown as a status text. Switching off stops the retries. What is sent and how
// the bytes are read is up to the protocol on top.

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

    void send(std::string_view bytes);
    const QString& name() const { return name_; }

private:
    void connectNow();
    void onConnected();
    void onReadyRead();
    void onLost(const QString& what);
    void onErrorOccurred(QAbstractSocket::SocketError error);

    QString name_;
    QTcpSocket socket_;
    QTimer retry_;
    QTimer silence_;
    ReconnectBackoff backoff_;
    int silenceLimitMs_ = 0;
    Address current_;
    bool dataSeen_ = false;
};
